// The sound-event layer's own event system: projects read from their files,
// samples decoded on first use and kept, events and music cues played as
// mixer voices, streamed samples on channels, categories scaling the voices'
// volumes, and callbacks for ended voices run inside update().
#include "qf/LogBuffer.h"
#include "qf/sound/kit/Event.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/KitMemory.h"
#include "qf/sound/kit/Mixer.h"
#include "qf/sound/kit/MusicSystem.h"
#include "qf/sound/kit/Output.h"
#include "qf/sound/kit/ProjectFile.h"
#include "qf/sound/kit/System.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <unordered_map>

namespace qf::sound::kit {

namespace {

log::LogBuffer s_KitInfo("Sound/Kit/info", nullptr, true, false);
log::LogBuffer s_KitWarn("Sound/Kit/warn", nullptr, true, false);

constexpr int kDefaultSampleRate = 48000;
// Largest sample or project file read into memory.
constexpr std::streamoff kMaxFileBytes = 64 << 20;

// Opens at the end so that tellg() gives the size at once. An empty file, one above 64 MiB or a
// short read returns false, and after a short read `out` has already been resized, so callers must
// ignore it on failure.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFileBytes)
        return false;
    out.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Keeps the trailing slash so a file name can be appended directly: "audio/main.prj" gives
// "audio/", while "main.prj" gives an empty string and the names are then taken as they stand.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class MixingEventSystem;

// A named volume and mute that hold no voices themselves. A setter stores its value, then has the
// system push new gains to the voices affected. Mute is kept apart from the volume, so unmuting
// brings the former level back.
class MixCategory final : public EventCategory {
public:
    MixCategory(MixingEventSystem& system, std::string name, float volume)
        : m_System(system), m_Name(std::move(name)), m_Volume(volume)
    {
    }
    Result setVolume(float volume) override;
    Result getVolume(float* volume) override
    {
        if (!volume)
            return kErrInvalidParam;
        *volume = m_Volume;
        return kOK;
    }
    Result setMute(bool mute) override;
    Result getMute(bool* mute) override
    {
        if (!mute)
            return kErrInvalidParam;
        *mute = m_Mute;
        return kOK;
    }

    MixingEventSystem& m_System;
    std::string m_Name;
    float m_Volume;
    bool m_Mute = false;
};

// One loaded project file. Event entries and music cues hold raw pointers into m_Data, so its
// vectors must not change once load() has registered them, and the project must live as long as
// those entries.
class MixProject final : public EventProject {
public:
    Result getName(const char** name) override
    {
        if (!name)
            return kErrInvalidParam;
        *name = m_Data.m_Name.c_str();
        return kOK;
    }

    std::string m_Folder;
    ProjectData m_Data;
    // The project's categories as the system holds them, by index.
    std::vector<MixCategory*> m_Categories;
};

// The event as authored, found by path.
struct EventEntry {
    // These point into a project that the system owns. m_Event refers to an element of that
    // project's m_Data.
    MixProject* m_Project = nullptr;
    const ProjectEvent* m_Event = nullptr;
    MixCategory* m_Category = nullptr;
    // Index of the file the next start() plays. It belongs to the entry rather than to an event,
    // so separate events of the same path take turns through one list of files.
    size_t m_NextFile = 0;
};

// One playable instance of an event entry. getEvent() makes it, start() gives it a mixer voice,
// and update() takes the voice away again when it has ended. After release() the object waits in
// the free list, so a caller must drop its pointer at that point.
class MixEvent final : public Event {
public:
    MixEvent(MixingEventSystem& system, EventEntry& entry) : m_System(system), m_Entry(entry) {}

    Result start() override;
    Result stop(bool immediate) override;
    Result getState(unsigned* state) override;
    Result getPaused(bool* paused) override;
    Result setPaused(bool paused) override;
    Result setVolume(float volume) override;
    Result setMute(bool mute) override;
    Result set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation) override;
    Result getInfo(EventInfo* info) override;
    Result setCallback(EventCallback callback, void* userData) override
    {
        m_Callback = callback;
        m_UserData = userData;
        return kOK;
    }
    Result release(bool freeEventData, bool waitUntilReady) override;

    float Gain() const;
    void ApplyGain();

    MixingEventSystem& m_System;
    // A reference into the system's unordered_map. Rehashing does not move the map's elements and
    // entries are not erased, so loading further projects leaves it valid.
    EventEntry& m_Entry;
    // Its place among the system's live events.
    size_t m_Slot = 0;
    // Set from start() until update() handles the end, or until a restart or release. It therefore
    // stays set for a while after stop(), which is how the end still finds its event.
    Mixer::VoiceId m_Voice = Mixer::kNoVoice;
    float m_Volume = 1.0f;
    bool m_Mute = false;
    bool m_Paused = false;
    // Zero until the first successful decode in start(), -1 for a looping event, otherwise the
    // milliseconds of the file last started.
    int m_LengthMs = 0;
    Vector m_Position;
    Vector m_Velocity;
    Vector m_Orientation;
    EventCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

// Sample data for low-level playback, in one of two forms: a stream keeps the encoded file in
// m_Bytes and opens it anew for each channel, while a decoded sound keeps m_Sample, which its
// voices share, and drops the bytes.
class MixSound final : public Sound {
public:
    MixSound(MixingEventSystem& system) : m_System(system) {}
    Result getLength(unsigned* lengthMs) override
    {
        if (!lengthMs)
            return kErrInvalidParam;
        *lengthMs = m_LengthMs;
        return kOK;
    }
    Result release() override;

    MixingEventSystem& m_System;
    bool m_Stream = false;
    std::vector<uint8_t> m_Bytes;
    std::shared_ptr<const DecodedSample> m_Sample;
    unsigned m_LengthMs = 0;
};

// One playback of a MixSound. The object outlives its voice: once playback ends, m_Voice is
// kNoVoice and calls that need a voice return kErrInvalidHandle, but the pointer stays valid until
// the sound is released or the system closes.
class MixChannel final : public Channel {
public:
    MixChannel(MixingEventSystem& system, MixSound* sound, Mixer::VoiceId voice)
        : m_System(system), m_Sound(sound), m_Voice(voice)
    {
    }
    Result setPaused(bool paused) override;
    Result getPaused(bool* paused) override;
    Result stop() override;
    Result setVolume(float volume) override;
    Result setPriority(int priority) override
    {
        if (m_Voice == Mixer::kNoVoice)
            return kErrInvalidHandle;
        m_Priority = priority;
        return kOK;
    }
    Result isPlaying(bool* playing) override;
    Result setCallback(ChannelCallback callback) override
    {
        if (m_Voice == Mixer::kNoVoice)
            return kErrInvalidHandle;
        m_Callback = callback;
        return kOK;
    }
    // Unlike setCallback(), this and getUserData() need no voice. The end callback runs after
    // m_Voice has been cleared, and it can still fetch its user data from the channel.
    Result setUserData(void* userData) override
    {
        m_UserData = userData;
        return kOK;
    }
    Result getUserData(void** userData) override
    {
        if (!userData)
            return kErrInvalidParam;
        *userData = m_UserData;
        return kOK;
    }

    void ApplyGain();

    MixingEventSystem& m_System;
    MixSound* m_Sound;
    Mixer::VoiceId m_Voice;
    float m_Volume = 1.0f;
    int m_Priority = 128;
    ChannelCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

class MixPrompt;

// Holds the cues of the loaded projects in one list and owns the prompts made from them. A cue's
// id is its index in m_Cues, and since cues are only appended, an id stays valid when more
// projects load.
class MixMusicSystem final : public MusicSystem {
public:
    explicit MixMusicSystem(MixingEventSystem& system) : m_System(system) {}
    Result reset() override;
    Result setPaused(bool paused) override;
    Result getPaused(bool* paused) override
    {
        if (!paused)
            return kErrInvalidParam;
        *paused = m_Paused;
        return kOK;
    }
    Result getCues(const char* filter, std::vector<MusicEntry>* entries) override;
    Result prepareCue(int cueId, MusicPrompt** prompt) override;

    struct Cue {
        MixProject* m_Project = nullptr;
        const ProjectCue* m_Cue = nullptr;
    };

    MixingEventSystem& m_System;
    // Remembered here as well as passed to the voices, so that a prompt begun while the music is
    // paused starts out paused.
    bool m_Paused = false;
    std::vector<Cue> m_Cues;
    std::vector<std::unique_ptr<MixPrompt>> m_Prompts;
};

// A playable handle on one cue, streamed from its file. Its voice is not in m_EventVoices, so
// update() runs no callback for it, and isActive() has to ask the mixer whether it still plays.
class MixPrompt final : public MusicPrompt {
public:
    MixPrompt(MixMusicSystem& music, const MixMusicSystem::Cue& cue) : m_Music(music), m_Cue(cue) {}
    Result begin() override;
    Result end() override;
    Result isActive(bool* active) override;
    Result release() override;

    MixMusicSystem& m_Music;
    MixMusicSystem::Cue m_Cue;
    Mixer::VoiceId m_Voice = Mixer::kNoVoice;
};

// The low-level face of the event system: it holds the output format until init() uses it, and
// makes sounds and channels that live in the event system's lists.
class MixSystem final : public System {
public:
    explicit MixSystem(MixingEventSystem& system) : m_System(system) {}
    Result setSpeakerMode(int speakerMode) override
    {
        if (speakerMode != kSpeakerModeMono && speakerMode != kSpeakerModeStereo)
            return kErrInvalidParam;
        m_SpeakerMode = speakerMode;
        return kOK;
    }
    Result getSpeakerMode(int* speakerMode) override
    {
        if (!speakerMode)
            return kErrInvalidParam;
        *speakerMode = m_SpeakerMode;
        return kOK;
    }
    Result setSoftwareFormat(int sampleRate, int format, int outputChannels, int inputChannels,
                             int resampler) override;
    Result getSoftwareFormat(int* sampleRate) override
    {
        if (!sampleRate)
            return kErrInvalidParam;
        *sampleRate = m_SampleRate;
        return kOK;
    }
    Result createSound(const char* path, unsigned mode, Sound** sound) override;
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel) override;

    MixingEventSystem& m_System;
    int m_SpeakerMode = kSpeakerModeStereo;
    int m_SampleRate = kDefaultSampleRate;
};

// Owns everything the other classes refer to. The order of use is the software format first, then
// init(), which creates the mixer, then load(), getEvent() and playback, with update() called
// regularly so that ended voices are handled. A null m_Mixer is what marks the system as
// uninitialized.
class MixingEventSystem final : public EventSystem {
public:
    // m_System and m_Music receive a reference to an object still under construction, which works
    // because their constructors merely store it.
    explicit MixingEventSystem(std::unique_ptr<Output> output)
        : m_Output(std::move(output)), m_System(*this), m_Music(*this)
    {
        m_Master = std::make_unique<MixCategory>(*this, "master", 1.0f);
    }
    ~MixingEventSystem() override { Close(); }

    Result init(int maxChannels, unsigned initFlags, ExtraDriverData* extraDriverData,
                unsigned eventFlags) override;
    // Available before init(), unlike the music system, because setSoftwareFormat() has to be
    // called through it before the mixer exists.
    Result getSystemObject(System** system) override
    {
        if (!system)
            return kErrInvalidParam;
        *system = &m_System;
        return kOK;
    }
    Result getMusicSystem(MusicSystem** musicSystem) override
    {
        if (!musicSystem)
            return kErrInvalidParam;
        if (!m_Mixer)
            return kErrUninitialized;
        *musicSystem = &m_Music;
        return kOK;
    }
    Result load(const char* path, void* loadInfo, EventProject** project) override;
    Result getEvent(const char* name, int mode, Event** event) override;
    Result getCategory(const char* name, EventCategory** category) override;
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up) override;
    Result update() override;
    Result release() override
    {
        // The object must come from `new`, as in CreateMixingEventSystem(), and the caller may not
        // use its pointer afterwards.
        delete this;
        return kOK;
    }

    void Close()
    {
        // The output goes first because Start() was given the mixer that is destroyed at the end
        // of this function. Events, channels and prompts are dropped without stopping their voices
        // one by one, and no end callbacks run for them.
        if (m_Output)
            m_Output->Stop();
        m_Events.clear();
        m_FreeEvents.clear();
        m_EventVoices.clear();
        m_Channels.clear();
        m_Sounds.clear();
        m_Music.m_Prompts.clear();
        m_Mixer.reset();
    }

    // Recomputes gains after a category changed. The master reaches all events and channels,
    // another category just the events filed under it. For example, a change to "music" skips the
    // channels, which have no category, and updates the prompts through ApplyMusicGain().
    void ApplyCategory(const MixCategory& category)
    {
        for (auto& event : m_Events) {
            if (&category == m_Master.get() || event->m_Entry.m_Category == &category)
                event->ApplyGain();
        }
        if (&category == m_Master.get()) {
            for (auto& channel : m_Channels)
                channel->ApplyGain();
        }
        ApplyMusicGain();
    }

    float MasterGain() const { return m_Master->m_Mute ? 0.0f : m_Master->m_Volume; }
    MixCategory* FindCategory(const std::string& name)
    {
        if (name == "master")
            return m_Master.get();
        auto found = m_Categories.find(name);
        return found == m_Categories.end() ? nullptr : found->second.get();
    }
    // Prompts are scaled by the master and by the category named "music", if a project brought
    // one. With master at 0.8 and music at 0.5 the gain is 0.4; muting either gives 0.
    float MusicGain()
    {
        const MixCategory* music = FindCategory("music");
        float gain = MasterGain();
        if (music && music != m_Master.get())
            gain *= music->m_Mute ? 0.0f : music->m_Volume;
        return gain;
    }
    void ApplyMusicGain()
    {
        // getCategory() works before init(), so a volume can change while there is no mixer.
        // Nothing is lost, since gains are computed anew when a voice starts.
        if (!m_Mixer)
            return;
        for (auto& prompt : m_Music.m_Prompts) {
            if (prompt->m_Voice != Mixer::kNoVoice)
                m_Mixer->SetVolume(prompt->m_Voice, MusicGain());
        }
    }

    // A decoded sample of a project's file, kept for later events.
    std::shared_ptr<const DecodedSample> SampleOf(const std::string& path)
    {
        // Looks the path up before touching the disk. A null result counts as found too, so a file
        // that failed once is neither read nor reported again.
        auto found = m_Samples.find(path);
        if (found != m_Samples.end())
            return found->second;
        std::vector<uint8_t> bytes;
        auto decoded = std::make_shared<DecodedSample>();
        if (!ReadWholeFile(path, bytes) || DecodeSample(bytes.data(), bytes.size(), *decoded) != kOK) {
            s_KitWarn.GetStream() << "sample could not be decoded: " << path << std::endl;
            decoded.reset();
        }
        // Stored even when null, to remember the failure. The map and the voices share the sample,
        // and its entries are not removed while the system lives.
        m_Samples[path] = decoded;
        return decoded;
    }

    std::unique_ptr<Output> m_Output;
    std::unique_ptr<Mixer> m_Mixer;
    MixSystem m_System;
    MixMusicSystem m_Music;
    std::unique_ptr<MixCategory> m_Master;
    std::map<std::string, std::unique_ptr<MixCategory>> m_Categories;
    std::vector<std::unique_ptr<MixProject>> m_Projects;
    // Keyed by event path. Live events hold references to these values, so an entry must not be
    // erased or replaced while an event uses it.
    std::unordered_map<std::string, EventEntry> m_EventEntries;
    // Events come and go with every sound played: kept in vectors (a live
    // event knows its slot; a voice is found among the few that play) so that
    // neither costs a node of a map each time.
    std::vector<std::unique_ptr<MixEvent>> m_Events;
    // Released events, still constructed and with their old values. MakeEvent() destroys the old
    // object just before building a new one in its place.
    std::vector<std::unique_ptr<MixEvent>> m_FreeEvents;
    // Pairs each event's current voice with the event. start() adds a pair; a restart, a release
    // or the end seen in update() removes it.
    std::vector<std::pair<Mixer::VoiceId, MixEvent*>> m_EventVoices;
    // The ends of one update, its room kept for the next.
    std::vector<Mixer::VoiceId> m_EndedVoices;

    void BindVoice(Mixer::VoiceId voice, MixEvent* event) { m_EventVoices.emplace_back(voice, event); }
    // The event that played `voice`, no longer bound to it; null when none.
    MixEvent* UnbindVoice(Mixer::VoiceId voice)
    {
        // From the newest: one-shots started lately end before the loops
        // that play on from long ago.
        for (size_t i = m_EventVoices.size(); i-- > 0;) {
            if (m_EventVoices[i].first != voice)
                continue;
            MixEvent* event = m_EventVoices[i].second;
            // Fills the gap with the last pair instead of shifting the rest: removing A from A, B,
            // C leaves C, B. The list is thus only roughly in order of age, which affects the
            // search time but not the result.
            m_EventVoices[i] = m_EventVoices.back();
            m_EventVoices.pop_back();
            return event;
        }
        return nullptr;
    }
    // A new event of `entry`, in a released one's storage when there is one:
    // sounds played every frame then cost no allocation of their events.
    MixEvent* MakeEvent(EventEntry& entry)
    {
        std::unique_ptr<MixEvent> made;
        if (m_FreeEvents.empty()) {
            made = std::make_unique<MixEvent>(*this, entry);
        } else {
            made = std::move(m_FreeEvents.back());
            m_FreeEvents.pop_back();
            MixEvent* storage = made.get();
            // MixEvent has reference members and so cannot be assigned a new entry. Destroying and
            // rebuilding it in place rebinds them and also resets volume, pause, callback and
            // voice to their defaults.
            storage->~MixEvent();
            ::new (static_cast<void*>(storage)) MixEvent(*this, entry);
        }
        // The slot is the index the event is about to take, so it has to be read before the
        // push_back.
        made->m_Slot = m_Events.size();
        m_Events.push_back(std::move(made));
        return m_Events.back().get();
    }
    // The event is gone for its caller; its storage waits for the next one.
    void RemoveEvent(MixEvent* event)
    {
        // Removes without shifting by swapping with the last event. Releasing B from A, B, C, D
        // puts D in slot 1 and B at the end, D's m_Slot becomes 1, and B moves to the free list.
        // When the event is already last, the swap changes nothing.
        const size_t slot = event->m_Slot;
        std::swap(m_Events[slot], m_Events.back());
        m_Events[slot]->m_Slot = slot;
        m_FreeEvents.push_back(std::move(m_Events.back()));
        m_Events.pop_back();
    }
    std::vector<std::unique_ptr<MixSound>> m_Sounds;
    std::vector<std::unique_ptr<MixChannel>> m_Channels;
    std::unordered_map<std::string, std::shared_ptr<const DecodedSample>> m_Samples;
    Vector m_ListenerPosition;
    Vector m_ListenerVelocity;
    Vector m_ListenerForward { 0.0f, 0.0f, -1.0f };
    Vector m_ListenerUp { 0.0f, 1.0f, 0.0f };
};

// ---- categories --------------------------------------------------------------

Result MixCategory::setVolume(float volume)
{
    // Written as a negated comparison so that NaN is refused along with negative values, as any
    // comparison with NaN is false. There is no upper limit, so values above 1 pass.
    if (!(volume >= 0.0f))
        return kErrInvalidParam;
    m_Volume = volume;
    m_System.ApplyCategory(*this);
    return kOK;
}

Result MixCategory::setMute(bool mute)
{
    m_Mute = mute;
    m_System.ApplyCategory(*this);
    return kOK;
}

// ---- events ------------------------------------------------------------------

float MixEvent::Gain() const
{
    if (m_Mute)
        return 0.0f;
    const MixCategory* category = m_Entry.m_Category;
    // Event volume, authored volume and master are multiplied, then the category. With 0.5, 0.8, a
    // master of 1.0 and a category at 0.5 the gain is 0.2.
    float gain = m_Volume * m_Entry.m_Event->m_Volume * m_System.MasterGain();
    // An event filed directly under the master would otherwise have the master volume applied
    // twice.
    if (category && category != m_System.m_Master.get())
        gain *= category->m_Mute ? 0.0f : category->m_Volume;
    return gain;
}

void MixEvent::ApplyGain()
{
    if (m_Voice != Mixer::kNoVoice && m_System.m_Mixer)
        m_System.m_Mixer->SetVolume(m_Voice, Gain());
}

// Picks the entry's next file, has it decoded or taken from the cache, and plays it on a new voice
// that is then bound to this event. On failure the event is left without a voice, even if it was
// playing before the call.
Result MixEvent::start()
{
    Mixer& mixer = *m_System.m_Mixer;
    if (m_Voice != Mixer::kNoVoice) {
        // Starting a playing event starts it again from the beginning.
        mixer.Stop(m_Voice);
        // Unbinding drops the old voice's link to this event, so when update() sees that voice
        // end, it does not report the restarted event as finished.
        m_System.UnbindVoice(m_Voice);
        m_Voice = Mixer::kNoVoice;
    }
    const std::vector<std::string>& files = m_Entry.m_Event->m_Files;
    // Files are played in turn: with three files the starts use 0, 1, 2, then 0 again. The list
    // must not be empty, as its size is the divisor.
    const std::string& file = files[m_Entry.m_NextFile % files.size()];
    // Advanced before decoding, so a file that cannot be decoded fails this start but the next one
    // moves on to another file, if there is one.
    m_Entry.m_NextFile = (m_Entry.m_NextFile + 1) % files.size();
    std::shared_ptr<const DecodedSample> sample = m_System.SampleOf(m_Entry.m_Project->m_Folder + file);
    if (!sample)
        return kErrFormat;
    // Multiplying before dividing keeps the milliseconds: 72000 frames at 48000 Hz give 1500. A
    // loop has no end and reports -1.
    m_LengthMs = m_Entry.m_Event->m_Loop ? -1 : int(sample->GetFrameCount() * 1000 / sample->m_SampleRate);
    // A new start always plays unpaused, so a pause set before start() does not carry over.
    m_Paused = false;
    m_Voice = mixer.Play(sample, m_Entry.m_Event->m_Loop, Gain(), false);
    if (m_Voice == Mixer::kNoVoice)
        return kErrChannelAlloc;
    m_System.BindVoice(m_Voice, this);
    return kOK;
}

Result MixEvent::stop(bool immediate)
{
    (void)immediate; // the authored fade-out is not modelled: both stop at once
    // m_Voice and its binding are left in place on purpose, because update() needs them to find
    // the event whose callback it should run.
    if (m_Voice != Mixer::kNoVoice)
        m_System.m_Mixer->Stop(m_Voice); // reported as ended: the callback runs in update()
    return kOK;
}

Result MixEvent::getState(unsigned* state)
{
    // The mixer is asked as well, because m_Voice stays set after the voice has ended until the
    // next update().
    if (!state)
        return kErrInvalidParam;
    *state = (m_Voice != Mixer::kNoVoice && m_System.m_Mixer->IsPlaying(m_Voice)) ? kEventStatePlaying : 0;
    return kOK;
}

Result MixEvent::getPaused(bool* paused)
{
    if (!paused)
        return kErrInvalidParam;
    *paused = m_Paused;
    return kOK;
}

Result MixEvent::setPaused(bool paused)
{
    m_Paused = paused;
    if (m_Voice != Mixer::kNoVoice)
        m_System.m_Mixer->SetPaused(m_Voice, paused);
    return kOK;
}

Result MixEvent::setVolume(float volume)
{
    if (!(volume >= 0.0f))
        return kErrInvalidParam;
    m_Volume = volume;
    ApplyGain();
    return kOK;
}

Result MixEvent::setMute(bool mute)
{
    m_Mute = mute;
    ApplyGain();
    return kOK;
}

Result MixEvent::set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation)
{
    // Kept for the listener's sake; the mixer does not place voices yet.
    if (position)
        m_Position = *position;
    if (velocity)
        m_Velocity = *velocity;
    if (orientation)
        m_Orientation = *orientation;
    return kOK;
}

Result MixEvent::getInfo(EventInfo* info)
{
    if (!info)
        return kErrInvalidParam;
    info->name = m_Entry.m_Event->m_Path.c_str();
    if (m_Entry.m_Event->m_Loop) {
        info->lengthMs = -1;
    } else if (m_LengthMs > 0) {
        // After a start the length is that of the file last started, which matters when an event
        // has several files of different lengths.
        info->lengthMs = m_LengthMs;
    } else {
        const std::vector<std::string>& files = m_Entry.m_Event->m_Files;
        // Before any start, the file that would play next is measured. This may read and decode it
        // here, but the sample is then cached for start(). A file that fails to decode gives a
        // length of 0.
        std::shared_ptr<const DecodedSample> sample =
            m_System.SampleOf(m_Entry.m_Project->m_Folder + files[m_Entry.m_NextFile % files.size()]);
        info->lengthMs = sample ? int(sample->GetFrameCount() * 1000 / sample->m_SampleRate) : 0;
    }
    return kOK;
}

Result MixEvent::release(bool freeEventData, bool waitUntilReady)
{
    (void)freeEventData;
    (void)waitUntilReady;
    if (m_Voice != Mixer::kNoVoice) {
        m_System.m_Mixer->Stop(m_Voice);
        // With the binding gone, the end of this voice finds no event, so releasing a playing
        // event does not run its finished callback.
        m_System.UnbindVoice(m_Voice);
    }
    // Moves this event to the free list, where a later getEvent() may rebuild it for another
    // entry. Nothing of it may be used after this line.
    m_System.RemoveEvent(this); // deletes this
    return kOK;
}

// ---- low-level samples and channels ------------------------------------------

Result MixSound::release()
{
    // Taken into a local because the erase at the end destroys this sound, after which its members
    // can no longer be read.
    MixingEventSystem& system = m_System;
    auto& channels = system.m_Channels;
    for (auto it = channels.begin(); it != channels.end();) {
        if ((*it)->m_Sound == this) {
            // The sound's channels go with it: their voices are stopped and the channel objects
            // destroyed, so the caller's channel pointers become invalid and their end callbacks
            // do not run.
            if ((*it)->m_Voice != Mixer::kNoVoice)
                system.m_Mixer->Stop((*it)->m_Voice);
            it = channels.erase(it);
        } else {
            ++it;
        }
    }
    auto& sounds = system.m_Sounds;
    sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                [this](const std::unique_ptr<MixSound>& sound) { return sound.get() == this; }),
                 sounds.end());
    return kOK;
}

void MixChannel::ApplyGain()
{
    // Channels belong to no category, so the master is all that scales them besides their own
    // volume.
    if (m_Voice != Mixer::kNoVoice)
        m_System.m_Mixer->SetVolume(m_Voice, m_Volume * m_System.MasterGain());
}

Result MixChannel::setPaused(bool paused)
{
    // A voice that ended since the last update() still has its id here. A false return from the
    // mixer is treated the same as having no voice.
    if (m_Voice == Mixer::kNoVoice || !m_System.m_Mixer->SetPaused(m_Voice, paused))
        return kErrInvalidHandle;
    return kOK;
}

Result MixChannel::getPaused(bool* paused)
{
    if (!paused)
        return kErrInvalidParam;
    if (m_Voice == Mixer::kNoVoice || !m_System.m_Mixer->GetPaused(m_Voice, *paused))
        return kErrInvalidHandle;
    return kOK;
}

Result MixChannel::stop()
{
    // As with events, the id is kept so that update() can match the ended voice to this channel
    // and run its callback.
    if (m_Voice == Mixer::kNoVoice || !m_System.m_Mixer->Stop(m_Voice))
        return kErrInvalidHandle;
    return kOK;
}

Result MixChannel::setVolume(float volume)
{
    if (!(volume >= 0.0f))
        return kErrInvalidParam;
    if (m_Voice == Mixer::kNoVoice)
        return kErrInvalidHandle;
    m_Volume = volume;
    ApplyGain();
    return kOK;
}

Result MixChannel::isPlaying(bool* playing)
{
    if (!playing)
        return kErrInvalidParam;
    *playing = m_Voice != Mixer::kNoVoice && m_System.m_Mixer->IsPlaying(m_Voice);
    return kOK;
}

Result MixSystem::setSoftwareFormat(int sampleRate, int format, int outputChannels, int inputChannels,
                                    int resampler)
{
    (void)outputChannels;
    (void)inputChannels;
    (void)resampler;
    // Only before init, as the output opens at this rate.
    if (m_System.m_Mixer)
        return kErrInitialized;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || format != kSoundFormatPCM16)
        return kErrInvalidParam;
    m_SampleRate = sampleRate;
    return kOK;
}

Result MixSystem::createSound(const char* path, unsigned mode, Sound** sound)
{
    if (!path || !sound)
        return kErrInvalidParam;
    *sound = nullptr;
    if (!m_System.m_Mixer)
        return kErrUninitialized;
    auto made = std::make_unique<MixSound>(m_System);
    // An empty or oversized file also ends up as kErrFileNotFound, since ReadWholeFile() does not
    // tell its failures apart.
    if (!ReadWholeFile(path, made->m_Bytes))
        return kErrFileNotFound;
    if (mode & kModeCreateStream) {
        // Opened once here to refuse a file the decoder cannot read; each
        // channel streams its own copy.
        std::unique_ptr<SampleStream> probe = SampleStream::Open(made->m_Bytes);
        if (!probe)
            return kErrFormat;
        made->m_Stream = true;
        made->m_LengthMs = unsigned(probe->GetFrameCount() * 1000 / probe->GetSampleRate());
    } else {
        auto decoded = std::make_shared<DecodedSample>();
        if (DecodeSample(made->m_Bytes.data(), made->m_Bytes.size(), *decoded) != kOK)
            return kErrFormat;
        made->m_LengthMs = unsigned(decoded->GetFrameCount() * 1000 / decoded->m_SampleRate);
        made->m_Sample = std::move(decoded);
        made->m_Bytes.clear();
    }
    *sound = made.get();
    // The system owns the sound from here on. The pointer given to the caller stays valid when the
    // vector grows, as the vector moves the unique_ptrs and not the sounds.
    m_System.m_Sounds.push_back(std::move(made));
    return kOK;
}

Result MixSystem::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    // No fixed channel can be asked for: kChannelFree is the one accepted index, and each
    // successful call adds a new channel.
    if (!sound || !channel || channelIndex != kChannelFree)
        return kErrInvalidParam;
    *channel = nullptr;
    if (!m_System.m_Mixer)
        return kErrUninitialized;
    // The cast is unchecked, so the sound must come from this system's createSound().
    MixSound* mixSound = static_cast<MixSound*>(sound);
    Mixer& mixer = *m_System.m_Mixer;
    const float gain = m_System.MasterGain();
    const Mixer::VoiceId voice = mixSound->m_Stream
                                     ? mixer.PlayStream(SampleStream::Open(mixSound->m_Bytes), false, gain, paused)
                                     : mixer.Play(mixSound->m_Sample, false, gain, paused);
    if (voice == Mixer::kNoVoice)
        return kErrChannelAlloc;
    m_System.m_Channels.push_back(std::make_unique<MixChannel>(m_System, mixSound, voice));
    *channel = m_System.m_Channels.back().get();
    return kOK;
}

// ---- music cues --------------------------------------------------------------

Result MixMusicSystem::reset()
{
    // Ends the prompts but keeps the objects, so callers' pointers stay valid and a prompt can
    // begin again. The paused flag is not changed either.
    for (auto& prompt : m_Prompts)
        prompt->end();
    return kOK;
}

Result MixMusicSystem::setPaused(bool paused)
{
    m_Paused = paused;
    for (auto& prompt : m_Prompts) {
        if (prompt->m_Voice != Mixer::kNoVoice)
            m_System.m_Mixer->SetPaused(prompt->m_Voice, paused);
    }
    return kOK;
}

Result MixMusicSystem::getCues(const char* filter, std::vector<MusicEntry>* entries)
{
    if (!entries)
        return kErrInvalidParam;
    entries->clear();
    // The id handed out is the position in the full list, not in the filtered one: if the filter
    // matches just the third cue, its id is 2, as prepareCue() expects.
    for (size_t i = 0; i < m_Cues.size(); ++i) {
        const std::string& name = m_Cues[i].m_Cue->m_Name;
        if (filter == nullptr || name == filter)
            entries->push_back(MusicEntry { int(i), name.c_str() });
    }
    return kOK;
}

Result MixMusicSystem::prepareCue(int cueId, MusicPrompt** prompt)
{
    if (!prompt)
        return kErrInvalidParam;
    *prompt = nullptr;
    if (cueId < 0 || size_t(cueId) >= m_Cues.size())
        return kErrInvalidParam;
    // The prompt takes its own copy of the cue, so later growth of m_Cues does not affect it.
    // Nothing plays until begin().
    m_Prompts.push_back(std::make_unique<MixPrompt>(*this, m_Cues[size_t(cueId)]));
    *prompt = m_Prompts.back().get();
    return kOK;
}

Result MixPrompt::begin()
{
    Mixer& mixer = *m_Music.m_System.m_Mixer;
    // Beginning a prompt that already plays leaves it running from where it is, unlike
    // MixEvent::start(), which restarts.
    if (m_Voice != Mixer::kNoVoice && mixer.IsPlaying(m_Voice))
        return kOK;
    // The encoded file is read again for each begin() and handed over to the stream; music does
    // not go through the sample cache.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(m_Cue.m_Project->m_Folder + m_Cue.m_Cue->m_File, bytes))
        return kErrFileNotFound;
    m_Voice = mixer.PlayStream(SampleStream::Open(std::move(bytes)), m_Cue.m_Cue->m_Loop,
                               m_Music.m_System.MusicGain(), m_Music.m_Paused);
    return m_Voice == Mixer::kNoVoice ? kErrFormat : kOK;
}

Result MixPrompt::end()
{
    if (m_Voice != Mixer::kNoVoice) {
        m_Music.m_System.m_Mixer->Stop(m_Voice);
        // Cleared at once rather than in update(), since a prompt has no callback waiting for the
        // end of its voice.
        m_Voice = Mixer::kNoVoice;
    }
    return kOK;
}

Result MixPrompt::isActive(bool* active)
{
    if (!active)
        return kErrInvalidParam;
    *active = m_Voice != Mixer::kNoVoice && m_Music.m_System.m_Mixer->IsPlaying(m_Voice);
    return kOK;
}

Result MixPrompt::release()
{
    // Has to come before the erase, which destroys this prompt and with it the voice id needed to
    // stop the music.
    end();
    auto& prompts = m_Music.m_Prompts;
    prompts.erase(std::remove_if(prompts.begin(), prompts.end(),
                                 [this](const std::unique_ptr<MixPrompt>& prompt) { return prompt.get() == this; }),
                  prompts.end());
    return kOK;
}

// ---- the system ----------------------------------------------------------------

Result MixingEventSystem::init(int maxChannels, unsigned initFlags, ExtraDriverData* extraDriverData,
                               unsigned eventFlags)
{
    (void)initFlags;
    (void)extraDriverData; // no audio session here: other audio always mixes
    (void)eventFlags;
    if (m_Mixer)
        return kErrInitialized;
    if (maxChannels < 1 || maxChannels > 4096)
        return kErrInvalidParam;
    // Created before the output starts, as Start() takes the mixer, and at the rate that
    // setSoftwareFormat() may have set.
    m_Mixer = std::make_unique<Mixer>(m_System.m_SampleRate, maxChannels);
    if (m_Output && m_Output->Start(*m_Mixer) != kOK) {
        s_KitWarn.GetStream() << m_Output->GetName() << " output did not start; mixing silently" << std::endl;
        // A device that does not start is no reason to fail init(): the silent output takes its
        // place and the call still returns kOK.
        m_Output = CreateSilentOutput();
        m_Output->Start(*m_Mixer);
    }
    s_KitInfo.GetStream() << "event system started: " << maxChannels << " channels at " << m_Mixer->GetSampleRate()
                       << " Hz, " << (m_Output ? m_Output->GetName() : "no") << " output" << std::endl;
    return kOK;
}

// Reads a project and registers its parts: categories first, because the events look theirs up by
// index, then events and cues. A file that cannot be read or parsed returns before anything is
// registered.
Result MixingEventSystem::load(const char* path, void* loadInfo, EventProject** project)
{
    (void)loadInfo;
    if (!path || !project)
        return kErrInvalidParam;
    *project = nullptr;
    if (!m_Mixer)
        return kErrUninitialized;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return kErrFileNotFound;
    auto made = std::make_unique<MixProject>();
    if (ReadProjectFile(bytes.data(), bytes.size(), made->m_Data) != kOK) {
        s_KitWarn.GetStream() << "event project damaged: " << path << std::endl;
        return kErrFormat;
    }
    made->m_Folder = FolderOf(path);
    for (const ProjectCategory& category : made->m_Data.m_Categories) {
        // Categories are shared by name across projects. One that already exists keeps its current
        // volume, and the volume authored in the later project is not applied.
        MixCategory* held = FindCategory(category.m_Name);
        if (held == nullptr) {
            auto added = std::make_unique<MixCategory>(*this, category.m_Name, category.m_Volume);
            held = added.get();
            m_Categories[category.m_Name] = std::move(added);
        }
        // Pushed for each authored category, whether new or already held, so that the positions
        // match the indices the project's events use.
        made->m_Categories.push_back(held);
    }
    for (const ProjectEvent& event : made->m_Data.m_Events) {
        // The first project that names a path keeps it.
        m_EventEntries.emplace(event.m_Path,
                               EventEntry { made.get(), &event, made->m_Categories[event.m_Category], 0 });
    }
    for (const ProjectCue& cue : made->m_Data.m_Cues)
        m_Music.m_Cues.push_back(MixMusicSystem::Cue { made.get(), &cue });
    // "read", not "loaded": the sound manager tells the load under the path
    // it keys the project by, and one load reads the file once.
    s_KitInfo.GetStream() << "event project read: " << path << " (" << made->m_Data.m_Events.size() << " events, "
                       << made->m_Data.m_Cues.size() << " music cues)" << std::endl;
    *project = made.get();
    // Moving the unique_ptr leaves the project at the same address, so the pointers stored in the
    // entries and cues above remain valid.
    m_Projects.push_back(std::move(made));
    return kOK;
}

Result MixingEventSystem::getEvent(const char* name, int mode, Event** event)
{
    (void)mode;
    if (!name || !event)
        return kErrInvalidParam;
    *event = nullptr;
    if (!m_Mixer)
        return kErrUninitialized;
    // Each successful call makes a separate event, even for the same path, so a sound can overlap
    // itself. Such events share the entry, including its turn through the files.
    auto found = m_EventEntries.find(name);
    if (found == m_EventEntries.end())
        return kErrEventNotFound;
    *event = MakeEvent(found->second);
    return kOK;
}

Result MixingEventSystem::getCategory(const char* name, EventCategory** category)
{
    if (!name || !category)
        return kErrInvalidParam;
    *category = FindCategory(name);
    return *category ? kOK : kErrEventNotFound;
}

Result MixingEventSystem::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                                  const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    // A null pointer leaves the former value, so a caller can update the position alone.
    if (position)
        m_ListenerPosition = *position;
    if (velocity)
        m_ListenerVelocity = *velocity;
    if (forward)
        m_ListenerForward = *forward;
    if (up)
        m_ListenerUp = *up;
    return kOK;
}

Result MixingEventSystem::update()
{
    if (!m_Mixer)
        return kErrUninitialized;
    if (m_Output)
        m_Output->Update();
    // Ends are gathered by the mixer and handled here, so callbacks run inside the caller's
    // update() call.
    m_Mixer->TakeEnded(m_EndedVoices);
    for (Mixer::VoiceId voice : m_EndedVoices) {
        // The binding is looked up afresh for each voice, so a callback may start or release
        // events during the loop. If it releases an event whose voice comes later in the list,
        // that voice finds no event and is passed over.
        if (MixEvent* ended = UnbindVoice(voice)) {
            // Cleared before the callback, so that a start() made from inside it does not try to
            // stop the voice that has just ended.
            ended->m_Voice = Mixer::kNoVoice;
            // The callback may release the event: nothing of it is touched after.
            if (ended->m_Callback)
                ended->m_Callback(ended, kEventCallbackFinished, nullptr, nullptr, ended->m_UserData);
            continue;
        }
        // Not an event's voice, so it may be a channel's. A voice that matches neither, such as a
        // prompt's or one unbound earlier, is dropped without notice.
        for (size_t i = 0; i < m_Channels.size(); ++i) {
            MixChannel* channel = m_Channels[i].get();
            if (channel->m_Voice != voice)
                continue;
            channel->m_Voice = Mixer::kNoVoice;
            if (channel->m_Callback)
                channel->m_Callback(channel, kChannelCallbackEnd, nullptr, nullptr);
            // Leaves the search right after the callback, which may have released the sound and so
            // erased channels from this very list.
            break;
        }
    }
    return kOK;
}

} // namespace

EventSystem* CreateMixingEventSystem(std::unique_ptr<Output> output)
{
    // Returned as a raw pointer that the caller owns and ends with release().
    return new MixingEventSystem(std::move(output));
}

EventSystem* CreateMixingEventSystem()
{
    // A window means someone listens: the device. Headless, nobody does.
    std::unique_ptr<Output> output = SDL_WasInit(SDL_INIT_VIDEO) ? CreateSdlOutput() : nullptr;
    // Covers both the headless case and a CreateSdlOutput() that returns null, so the system made
    // here has an output in either case.
    if (!output)
        output = CreateSilentOutput();
    return new MixingEventSystem(std::move(output));
}

} // namespace qf::sound::kit
