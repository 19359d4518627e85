// The scripted sound-event layer's classes.
#include "ScriptedSoundKit.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace zt {

using namespace qf::sound::kit;

// Plays the part of a sound-event library in memory, so tests can drive sound code and inspect
// what it did. Constructing a ScriptedSoundKit installs a factory, and the ScriptedEventSystem it
// makes owns the handle objects given to callers: events, samples, channels, prompts. What those
// handles do is written to state records owned by the kit, which stay readable after a handle is
// released. Most calls pass through Answer, which logs them and may return a scripted failure.
// Finished events and ended channels are reported through callbacks only from update, so a test
// scripts the ending first and then lets update run.
struct ScriptedSoundKit::Script {
    // Lengths in milliseconds by event name; getEvent refuses a name that has no entry here.
    std::map<std::string, int> m_EventLengths;
    // A cue's position in this list is its id for getCues and prepareCue, so the order must not
    // change once ids are handed out.
    std::vector<std::string> m_Cues;
    // Keyed by the call's name without its argument; the pair holds the result to return and how
    // many more times to return it.
    std::map<std::string, std::pair<Result, int>> m_Failures;
    // Event names waiting for the next successful update, which empties the set.
    std::set<std::string> m_FinishEvents;
    std::set<std::string> m_EndChannels;
};

namespace {

// The kit constructed last, or null once that one is destroyed. An event system compares it with
// its own kit before touching the live count in its destructor.
ScriptedSoundKit* s_Kit = nullptr;

// Declared early because the handles below refer to it; the methods that need its members are
// defined after the class.
class ScriptedEventSystem;

// Holds no volume or mute of its own: both live in the kit's map under the name, so all objects
// for one category see the same values.
class ScriptedCategory final : public EventCategory {
public:
    ScriptedCategory(ScriptedSoundKit& kit, std::string name) : m_Kit(kit), m_Name(std::move(name)) {}
    Result setVolume(float volume) override
    {
        // Asked before any state changes, here and in the other setters, so a scripted failure is
        // logged but leaves the old value. The condition relies on kOK converting to false.
        if (Result r = m_Kit.Answer("EventCategory::setVolume", m_Name))
            return r;
        m_Kit.m_Categories[m_Name].m_Volume = volume;
        return kOK;
    }
    // Doesn't go through Answer, so reading is neither logged nor able to fail by script.
    Result getVolume(float* volume) override
    {
        *volume = m_Kit.m_Categories[m_Name].m_Volume;
        return kOK;
    }
    Result setMute(bool mute) override
    {
        if (Result r = m_Kit.Answer("EventCategory::setMute", m_Name))
            return r;
        m_Kit.m_Categories[m_Name].m_Mute = mute;
        return kOK;
    }
    Result getMute(bool* mute) override
    {
        *mute = m_Kit.m_Categories[m_Name].m_Mute;
        return kOK;
    }

    ScriptedSoundKit& m_Kit;
    std::string m_Name;
};

class ScriptedProject final : public EventProject {
public:
    Result getName(const char** name) override
    {
        *name = "scripted";
        return kOK;
    }
};

// One instance of an event. Its record belongs to the kit and outlives this object, which its own
// release destroys.
class ScriptedEvent final : public Event {
public:
    ScriptedEvent(ScriptedSoundKit& kit, ScriptedSoundKit::EventState& state, int lengthMs)
        : m_Kit(kit), m_State(state), m_LengthMs(lengthMs)
    {
    }
    Result start() override
    {
        if (Result r = m_Kit.Answer("Event::start", m_State.m_Name))
            return r;
        m_State.m_Playing = true;
        m_State.m_Paused = false;
        // Counts successful starts, including a start of an event that is already playing.
        ++m_State.m_Starts;
        return kOK;
    }
    Result stop(bool immediate) override
    {
        // The two ways of stopping are logged and failed under separate names, so a script for
        // "Event::stop" doesn't touch an immediate stop.
        if (Result r = m_Kit.Answer(immediate ? "Event::stop immediate" : "Event::stop", m_State.m_Name))
            return r;
        // Stopping an idle event sets nothing, so it leads to no finished callback.
        if (m_State.m_Playing)
            m_Stopped = true; // finished, reported in the next update
        m_State.m_Playing = false;
        return kOK;
    }
    Result getState(unsigned* state) override
    {
        // Pausing doesn't show in the state: a paused event still reports kEventStatePlaying.
        if (Result r = m_Kit.Answer("Event::getState", m_State.m_Name))
            return r;
        *state = m_State.m_Playing ? kEventStatePlaying : 0;
        return kOK;
    }
    Result getPaused(bool* paused) override
    {
        if (Result r = m_Kit.Answer("Event::getPaused", m_State.m_Name))
            return r;
        *paused = m_State.m_Paused;
        return kOK;
    }
    Result setPaused(bool paused) override
    {
        if (Result r = m_Kit.Answer("Event::setPaused", m_State.m_Name))
            return r;
        m_State.m_Paused = paused;
        return kOK;
    }
    Result setVolume(float volume) override
    {
        if (Result r = m_Kit.Answer("Event::setVolume", m_State.m_Name))
            return r;
        m_State.m_Volume = volume;
        return kOK;
    }
    Result setMute(bool mute) override
    {
        if (Result r = m_Kit.Answer("Event::setMute", m_State.m_Name))
            return r;
        m_State.m_Mute = mute;
        return kOK;
    }
    Result set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation) override
    {
        (void)velocity;
        (void)orientation;
        if (Result r = m_Kit.Answer("Event::set3DAttributes", m_State.m_Name))
            return r;
        // A null position keeps the last one recorded. Velocity and orientation are accepted but
        // not recorded.
        if (position)
            m_State.m_Position = *position;
        return kOK;
    }
    Result getInfo(EventInfo* info) override
    {
        if (Result r = m_Kit.Answer("Event::getInfo", m_State.m_Name))
            return r;
        // Points into the kit's record rather than this object, so the text remains valid after
        // the event is released, as long as the kit keeps the record.
        info->name = m_State.m_Name.c_str();
        info->lengthMs = m_LengthMs;
        return kOK;
    }
    Result setCallback(EventCallback callback, void* userData) override
    {
        // Logged under a different name when the callback is removed. The answer is dropped, so a
        // scripted failure is used up here without the caller seeing it.
        m_Kit.Answer(callback ? "Event::setCallback" : "Event::setCallback none", m_State.m_Name);
        m_Callback = callback;
        m_UserData = userData;
        return kOK;
    }
    Result release(bool freeEventData, bool waitUntilReady) override;

    ScriptedSoundKit& m_Kit;
    ScriptedSoundKit::EventState& m_State;
    int m_LengthMs;
    // Set by stop and cleared by the update that reports the event as finished.
    bool m_Stopped = false;
    EventCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    // Filled in by getEvent straight after construction; release follows it to the list that owns
    // this event, so it must be set by then.
    ScriptedEventSystem* m_System = nullptr;
};

class ScriptedSample final : public Sound {
public:
    ScriptedSample(ScriptedEventSystem& system, std::string path) : m_System(system), m_Path(std::move(path)) {}
    // Every sample claims to last one second, whatever its path.
    Result getLength(unsigned* lengthMs) override
    {
        *lengthMs = 1000;
        return kOK;
    }
    Result release() override;

    ScriptedEventSystem& m_System;
    std::string m_Path;
};

class ScriptedChannel final : public Channel {
public:
    ScriptedChannel(ScriptedSoundKit& kit, ScriptedSoundKit::ChannelState& state) : m_Kit(kit), m_State(state) {}
    // Common gate for the channel calls that need a playing channel. The call is logged first, a
    // scripted failure comes next, and only then does a channel that has stopped or ended answer
    // kErrInvalidHandle.
    Result Live(const char* call)
    {
        if (Result r = m_Kit.Answer(call, m_State.m_Path))
            return r;
        return m_State.m_Playing ? kOK : kErrInvalidHandle;
    }
    Result setPaused(bool paused) override
    {
        if (Result r = Live(paused ? "Channel::setPaused true" : "Channel::setPaused false"))
            return r;
        m_State.m_Paused = paused;
        return kOK;
    }
    Result getPaused(bool* paused) override
    {
        if (Result r = Live("Channel::getPaused"))
            return r;
        *paused = m_State.m_Paused;
        return kOK;
    }
    Result stop() override
    {
        if (Result r = Live("Channel::stop"))
            return r;
        // Ends the channel without an end callback, since update reports only channels that were
        // still playing when it ended them.
        m_State.m_Playing = false;
        return kOK;
    }
    Result setVolume(float volume) override
    {
        if (Result r = Live("Channel::setVolume"))
            return r;
        m_State.m_Volume = volume;
        return kOK;
    }
    Result setPriority(int priority) override
    {
        if (Result r = Live("Channel::setPriority"))
            return r;
        m_State.m_Priority = priority;
        return kOK;
    }
    // Bypasses Live, so an ended channel answers kOK with false instead of an invalid handle. A
    // paused channel still counts as playing.
    Result isPlaying(bool* playing) override
    {
        *playing = m_State.m_Playing;
        return kOK;
    }
    Result setCallback(ChannelCallback callback) override
    {
        m_Callback = callback;
        return kOK;
    }
    // Update doesn't pass this pointer to the channel callback; the callback has to fetch it with
    // getUserData.
    Result setUserData(void* userData) override
    {
        m_UserData = userData;
        return kOK;
    }
    Result getUserData(void** userData) override
    {
        *userData = m_UserData;
        return kOK;
    }

    ScriptedSoundKit& m_Kit;
    ScriptedSoundKit::ChannelState& m_State;
    ChannelCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    // Set by playSound. Releasing the sample uses it to find the channels that must go too.
    ScriptedSample* m_Sample = nullptr;
};

class ScriptedPrompt final : public MusicPrompt {
public:
    ScriptedPrompt(ScriptedSoundKit& kit, ScriptedSoundKit::PromptState& state, ScriptedEventSystem& system)
        : m_Kit(kit), m_State(state), m_System(system)
    {
    }
    Result begin() override
    {
        if (Result r = m_Kit.Answer("MusicPrompt::begin", m_State.m_Cue))
            return r;
        m_State.m_Begun = true;
        return kOK;
    }
    Result end() override
    {
        if (Result r = m_Kit.Answer("MusicPrompt::end", m_State.m_Cue))
            return r;
        m_State.m_Ended = true;
        return kOK;
    }
    // Derived from two flags: true from a successful begin until a successful end.
    Result isActive(bool* active) override
    {
        *active = m_State.m_Begun && !m_State.m_Ended;
        return kOK;
    }
    Result release() override;

    ScriptedSoundKit& m_Kit;
    ScriptedSoundKit::PromptState& m_State;
    ScriptedEventSystem& m_System;
};

class ScriptedMusicSystem final : public MusicSystem {
public:
    ScriptedMusicSystem(ScriptedSoundKit& kit, ScriptedEventSystem& system) : m_Kit(kit), m_System(system) {}
    // Only logged; the pause flag and existing prompts stay as they are.
    Result reset() override { return m_Kit.Answer("MusicSystem::reset"); }
    Result setPaused(bool paused) override
    {
        if (Result r = m_Kit.Answer(paused ? "MusicSystem::setPaused true" : "MusicSystem::setPaused false"))
            return r;
        m_Kit.m_MusicPaused = paused;
        return kOK;
    }
    Result getPaused(bool* paused) override
    {
        *paused = m_Kit.m_MusicPaused;
        return kOK;
    }
    Result getCues(const char* filter, std::vector<MusicEntry>* entries) override
    {
        if (Result r = m_Kit.Answer("MusicSystem::getCues", filter ? filter : ""))
            return r;
        entries->clear();
        const std::vector<std::string>& cues = m_Kit.m_Script->m_Cues;
        for (size_t i = 0; i < cues.size(); ++i) {
            // A null filter lists every cue, otherwise the name must match exactly. The id is the
            // position in the full list, so with cues "calm" and "fight" the filter "fight" yields
            // id 1, not 0.
            if (filter == nullptr || cues[i] == filter)
                entries->push_back(MusicEntry { int(i), cues[i].c_str() });
        }
        return kOK;
    }
    Result prepareCue(int cueId, MusicPrompt** prompt) override;

    ScriptedSoundKit& m_Kit;
    ScriptedEventSystem& m_System;
};

class ScriptedSystem final : public System {
public:
    ScriptedSystem(ScriptedSoundKit& kit, ScriptedEventSystem& system) : m_Kit(kit), m_System(system) {}
    Result setSpeakerMode(int speakerMode) override
    {
        if (Result r = m_Kit.Answer("System::setSpeakerMode", std::to_string(speakerMode)))
            return r;
        m_Kit.m_SpeakerMode = speakerMode;
        return kOK;
    }
    Result getSpeakerMode(int* speakerMode) override
    {
        *speakerMode = m_Kit.m_SpeakerMode;
        return kOK;
    }
    Result setSoftwareFormat(int sampleRate, int format, int outputChannels, int inputChannels,
                             int resampler) override
    {
        // All five numbers go into the log in parameter order, separated by spaces, as in
        // "System::setSoftwareFormat 44100 2 2 0 1". Only the rate is stored, so the log is where
        // a test can check the rest.
        if (Result r = m_Kit.Answer("System::setSoftwareFormat",
                                    std::to_string(sampleRate) + " " + std::to_string(format) + " " +
                                        std::to_string(outputChannels) + " " + std::to_string(inputChannels) +
                                        " " + std::to_string(resampler)))
            return r;
        m_Kit.m_SoftwareRate = sampleRate;
        return kOK;
    }
    Result getSoftwareFormat(int* sampleRate) override
    {
        *sampleRate = m_Kit.m_SoftwareRate;
        return kOK;
    }
    Result createSound(const char* path, unsigned mode, Sound** sound) override;
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel) override;

    ScriptedSoundKit& m_Kit;
    ScriptedEventSystem& m_System;
};

// Owner of every handle it gives out. Callers hold raw pointers that last until the handle's own
// release, or that of this system if it comes first.
class ScriptedEventSystem final : public EventSystem {
public:
    // The two members receive a reference to an object still under construction, so their
    // constructors may store it but must not use it.
    explicit ScriptedEventSystem(ScriptedSoundKit& kit) : m_Kit(kit), m_System(kit, *this), m_Music(kit, *this)
    {
        ++m_Kit.m_LiveSystems;
    }
    ~ScriptedEventSystem() override
    {
        // Skipped when the kit is no longer the current one, so that a system deleted after its
        // kit doesn't write to it.
        if (s_Kit == &m_Kit)
            --m_Kit.m_LiveSystems;
    }

    Result init(int maxChannels, unsigned initFlags, ExtraDriverData* extraDriverData,
                unsigned eventFlags) override
    {
        (void)eventFlags;
        if (Result r = m_Kit.Answer("EventSystem::init", std::to_string(maxChannels)))
            return r;
        m_Kit.m_InitChannels = maxChannels;
        m_Kit.m_InitFlags = initFlags;
        // Without extra data the kit keeps whatever it had before.
        if (extraDriverData)
            m_Kit.m_ExtraDriverData = *extraDriverData;
        return kOK;
    }
    Result getSystemObject(System** system) override
    {
        if (Result r = m_Kit.Answer("EventSystem::getSystemObject"))
            return r;
        *system = &m_System;
        return kOK;
    }
    Result getMusicSystem(MusicSystem** musicSystem) override
    {
        if (Result r = m_Kit.Answer("EventSystem::getMusicSystem"))
            return r;
        *musicSystem = &m_Music;
        return kOK;
    }
    Result load(const char* path, void* loadInfo, EventProject** project) override
    {
        (void)loadInfo;
        if (Result r = m_Kit.Answer("EventSystem::load", path))
            return r;
        // The file has to exist on disk, though its contents are never read. The call is already
        // logged at this point, while m_LoadedProjects lists successful loads only.
        if (!std::ifstream(path))
            return kErrFileNotFound;
        m_Kit.m_LoadedProjects.push_back(path);
        m_Projects.push_back(std::make_unique<ScriptedProject>());
        *project = m_Projects.back().get();
        return kOK;
    }
    Result getEvent(const char* name, int mode, Event** event) override
    {
        (void)mode;
        if (Result r = m_Kit.Answer("EventSystem::getEvent", name))
            return r;
        auto found = m_Kit.m_Script->m_EventLengths.find(name);
        if (found == m_Kit.m_Script->m_EventLengths.end())
            return kErrEventNotFound;
        // Each request makes a fresh record and handle, even for a name asked for before, so two
        // instances of one event play and stop independently.
        m_Kit.m_Events.push_back(std::make_unique<ScriptedSoundKit::EventState>());
        m_Kit.m_Events.back()->m_Name = name;
        // The reference stays good as the kit's list grows, because the list holds pointers and
        // the record itself doesn't move. The length is copied, so a later AddEvent won't alter
        // this instance.
        auto made = std::make_unique<ScriptedEvent>(m_Kit, *m_Kit.m_Events.back(), found->second);
        made->m_System = this;
        *event = made.get();
        m_Events.push_back(std::move(made));
        return kOK;
    }
    Result getCategory(const char* name, EventCategory** category) override
    {
        if (Result r = m_Kit.Answer("EventSystem::getCategory", name))
            return r;
        // "master" exists without being added; other categories need AddCategory first.
        if (std::string(name) != "master" && m_Kit.m_Categories.find(name) == m_Kit.m_Categories.end())
            return kErrEventNotFound;
        // Creates the default record when "master" is first asked for and changes nothing for a
        // category already present.
        m_Kit.m_Categories[name];
        m_CategoryObjects.push_back(std::make_unique<ScriptedCategory>(m_Kit, name));
        *category = m_CategoryObjects.back().get();
        return kOK;
    }
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up) override
    {
        (void)listener;
        (void)position;
        (void)velocity;
        if (Result r = m_Kit.Answer("EventSystem::set3DListenerAttributes"))
            return r;
        // Both vectors are read unconditionally, so neither may be null. The listener's position
        // and velocity aren't recorded.
        m_Kit.m_ListenerForward = *forward;
        m_Kit.m_ListenerUp = *up;
        return kOK;
    }
    Result update() override
    {
        // A failing update delivers nothing, isn't counted, and leaves the scripted endings in
        // place for the next one.
        if (Result r = m_Kit.Answer("EventSystem::update"))
            return r;
        ++m_Kit.m_Updates;
        ScriptedSoundKit::Script& script = *m_Kit.m_Script;
        // Collected first: a callback may release events or channels.
        std::vector<ScriptedEvent*> finished;
        for (auto& event : m_Events) {
            // Matches by name, so every playing instance of a scripted event finishes together.
            const bool scripted = event->m_State.m_Playing && script.m_FinishEvents.count(event->m_State.m_Name);
            if (scripted || event->m_Stopped) {
                // Cleared before the callbacks run, so a callback that asks sees the event as no
                // longer playing.
                event->m_State.m_Playing = false;
                event->m_Stopped = false;
                finished.push_back(event.get());
            }
        }
        // Emptied even if a name matched nothing, so an ending scripted for an event that isn't
        // playing yet is lost. Clearing before the callbacks keeps names they add for the next
        // update.
        script.m_FinishEvents.clear();
        std::vector<ScriptedChannel*> ended;
        for (auto& channel : m_Channels) {
            if (channel->m_State.m_Playing && script.m_EndChannels.count(channel->m_State.m_Path)) {
                // By the time the end callback runs, calls gated by Live already return
                // kErrInvalidHandle on this channel.
                channel->m_State.m_Playing = false;
                ended.push_back(channel.get());
            }
        }
        script.m_EndChannels.clear();
        for (ScriptedEvent* event : finished) {
            // An earlier callback may have released this event, so it is looked up by address
            // before it is dereferenced.
            if (IsLive(event) && event->m_Callback)
                event->m_Callback(event, kEventCallbackFinished, nullptr, nullptr, event->m_UserData);
        }
        for (ScriptedChannel* channel : ended) {
            // The same check for channels, which disappear when a callback releases their sample.
            if (IsLive(channel) && channel->m_Callback)
                channel->m_Callback(channel, kChannelCallbackEnd, nullptr, nullptr);
        }
        return kOK;
    }
    Result release() override
    {
        // Writes to the kit, so the system has to be released while the kit still exists.
        m_Kit.Answer("EventSystem::release");
        // Requires an object made with new, as the kit's factory does. Handles still held are
        // destroyed without their own release running, so their records don't get m_Released set.
        // Nothing after this may touch a member.
        delete this;
        return kOK;
    }

    bool IsLive(ScriptedEvent* event) const
    {
        return std::any_of(m_Events.begin(), m_Events.end(), [event](const auto& held) { return held.get() == event; });
    }
    bool IsLive(ScriptedChannel* channel) const
    {
        return std::any_of(m_Channels.begin(), m_Channels.end(),
                           [channel](const auto& held) { return held.get() == channel; });
    }

    ScriptedSoundKit& m_Kit;
    // Here the name means the low-level sound object; in the handle classes m_System leads back to
    // this event system.
    ScriptedSystem m_System;
    ScriptedMusicSystem m_Music;
    std::vector<std::unique_ptr<ScriptedProject>> m_Projects;
    std::vector<std::unique_ptr<ScriptedCategory>> m_CategoryObjects;
    std::vector<std::unique_ptr<ScriptedEvent>> m_Events;
    std::vector<std::unique_ptr<ScriptedSample>> m_Samples;
    std::vector<std::unique_ptr<ScriptedChannel>> m_Channels;
    std::vector<std::unique_ptr<ScriptedPrompt>> m_Prompts;
};

// Destroys the item with its entry, and does nothing if it isn't in the list. A method that passes
// `this` must not use any member afterwards.
template <class T>
void EraseHeld(std::vector<std::unique_ptr<T>>& held, T* item)
{
    held.erase(std::remove_if(held.begin(), held.end(), [item](const auto& h) { return h.get() == item; }),
               held.end());
}

Result ScriptedEvent::release(bool freeEventData, bool waitUntilReady)
{
    (void)freeEventData;
    (void)waitUntilReady;
    // The answer is ignored, so release succeeds even when a failure is scripted for it.
    m_Kit.Answer("Event::release", m_State.m_Name);
    // Recorded before the erase below, which destroys this object; the kit's record remains for
    // the test to read.
    m_State.m_Released = true;
    m_State.m_Playing = false;
    EraseHeld(m_System->m_Events, this);
    return kOK;
}

Result ScriptedSample::release()
{
    m_System.m_Kit.Answer("Sound::release", m_Path);
    // Channels playing this sample are marked stopped in the kit's records before they are
    // destroyed, because FindChannel can still return those records. They get no end callback.
    for (auto& channel : m_System.m_Channels) {
        if (channel->m_Sample == this)
            channel->m_State.m_Playing = false;
    }
    m_System.m_Channels.erase(std::remove_if(m_System.m_Channels.begin(), m_System.m_Channels.end(),
                                             [this](const auto& channel) { return channel->m_Sample == this; }),
                              m_System.m_Channels.end());
    // Has to come last, since the steps above compare against `this`.
    EraseHeld(m_System.m_Samples, this);
    return kOK;
}

Result ScriptedPrompt::release()
{
    m_Kit.Answer("MusicPrompt::release", m_State.m_Cue);
    m_State.m_Released = true;
    EraseHeld(m_System.m_Prompts, this);
    return kOK;
}

Result ScriptedMusicSystem::prepareCue(int cueId, MusicPrompt** prompt)
{
    const std::vector<std::string>& cues = m_Kit.m_Script->m_Cues;
    // An id outside the list becomes an empty name, so the attempt is still logged, without an
    // argument, and then refused as kErrInvalidParam unless a scripted failure comes first.
    const std::string name = cueId >= 0 && size_t(cueId) < cues.size() ? cues[size_t(cueId)] : std::string();
    if (Result r = m_Kit.Answer("MusicSystem::prepareCue", name))
        return r;
    if (name.empty())
        return kErrInvalidParam;
    m_Kit.m_Prompts.push_back(std::make_unique<ScriptedSoundKit::PromptState>());
    m_Kit.m_Prompts.back()->m_Cue = name;
    m_System.m_Prompts.push_back(std::make_unique<ScriptedPrompt>(m_Kit, *m_Kit.m_Prompts.back(), m_System));
    *prompt = m_System.m_Prompts.back().get();
    return kOK;
}

Result ScriptedSystem::createSound(const char* path, unsigned mode, Sound** sound)
{
    // The log line holds the path and then the mode. Unlike load, the file isn't looked for, so
    // any path will do.
    if (Result r = m_Kit.Answer("System::createSound", std::string(path) + " " + std::to_string(mode)))
        return r;
    m_System.m_Samples.push_back(std::make_unique<ScriptedSample>(m_System, path));
    *sound = m_System.m_Samples.back().get();
    return kOK;
}

Result ScriptedSystem::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    (void)channelIndex;
    // The sound must come from createSound of this kit and must not be null: the cast is unchecked
    // and the path is read at once.
    ScriptedSample* sample = static_cast<ScriptedSample*>(sound);
    if (Result r = m_Kit.Answer("System::playSound", sample->m_Path))
        return r;
    // Each play adds a new channel and record. The requested index is ignored, and playing a
    // sample again doesn't cut off the earlier channel.
    m_Kit.m_Channels.push_back(std::make_unique<ScriptedSoundKit::ChannelState>());
    m_Kit.m_Channels.back()->m_Path = sample->m_Path;
    m_Kit.m_Channels.back()->m_Paused = paused;
    auto made = std::make_unique<ScriptedChannel>(m_Kit, *m_Kit.m_Channels.back());
    made->m_Sample = sample;
    *channel = made.get();
    m_System.m_Channels.push_back(std::move(made));
    return kOK;
}

} // namespace

ScriptedSoundKit::ScriptedSoundKit() : m_Script(std::make_unique<Script>())
{
    s_Kit = this;
    // The factory captures this kit, so it must not be called after the kit is gone. Whoever
    // receives the system ends it with release.
    SetEventSystemFactory([this]() -> EventSystem* { return new ScriptedEventSystem(*this); });
}

ScriptedSoundKit::~ScriptedSoundKit()
{
    // Drops the factory that points at this kit before its members go away.
    SetEventSystemFactory({});
    if (s_Kit == this)
        s_Kit = nullptr;
}

void ScriptedSoundKit::AddEvent(const std::string& name, int lengthMs)
{
    // Adding a name again replaces its length for events requested from then on.
    m_Script->m_EventLengths[name] = lengthMs;
}

void ScriptedSoundKit::AddCategory(const std::string& name)
{
    // Creates the default record if there is none; adding a category twice keeps its current
    // volume and mute.
    m_Categories[name];
}

void ScriptedSoundKit::AddCue(const std::string& name)
{
    m_Script->m_Cues.push_back(name);
}

void ScriptedSoundKit::Fail(const std::string& call, Result result, int count)
{
    // The name must be exactly what the method passes to Answer, including endings such as
    // "Channel::setPaused true". A second script for the same call replaces the first, and a count
    // of zero or less cancels it.
    m_Script->m_Failures[call] = { result, count };
}

void ScriptedSoundKit::FinishEvent(const std::string& name)
{
    m_Script->m_FinishEvents.insert(name);
}

void ScriptedSoundKit::EndChannel(const std::string& path)
{
    m_Script->m_EndChannels.insert(path);
}

int ScriptedSoundKit::CountCalls(const std::string& line) const
{
    // Matches whole log lines, argument included: "Event::start Door" is counted, while
    // "Event::start" alone doesn't find it. Calls that failed by script are counted too.
    return int(std::count(m_Calls.begin(), m_Calls.end(), line));
}

ScriptedSoundKit::ChannelState* ScriptedSoundKit::FindChannel(const std::string& path)
{
    // Searched from the newest, so a path played several times gives its latest channel. Ended
    // channels are found as well; null means the path was never played.
    for (auto it = m_Channels.rbegin(); it != m_Channels.rend(); ++it) {
        if ((*it)->m_Path == path)
            return it->get();
    }
    return nullptr;
}

ScriptedSoundKit::EventState* ScriptedSoundKit::FindEvent(const std::string& name)
{
    // Also newest first, and released events are still found.
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it) {
        if ((*it)->m_Name == name)
            return it->get();
    }
    return nullptr;
}

Result ScriptedSoundKit::Answer(const std::string& call, const std::string& argument)
{
    // Logged before the failure lookup, so refused calls appear too. The argument follows after a
    // space, or is left out when empty.
    m_Calls.push_back(argument.empty() ? call : call + " " + argument);
    auto failure = m_Script->m_Failures.find(call);
    if (failure == m_Script->m_Failures.end() || failure->second.second <= 0)
        return kOK;
    // With a count of 2 the first two calls fail, taking it to 1 and then 0, and the third
    // succeeds. The lookup ignores the argument, so calls on different events or channels use up
    // the same count.
    --failure->second.second;
    return failure->second.first;
}

} // namespace zt
