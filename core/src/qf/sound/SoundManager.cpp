// The engine sound manager over the sound-event layer: start-up, projects,
// sounds and one-shots, categories, the listener and the frame's update.
// Music playback lives in SoundManagerMusic.cpp.
#include "qf/sound/SoundManager.h"

#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/sound/KitVector.h"
#include "qf/sound/Sound.h"
#include "qf/sound/kit/Event.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/MusicSystem.h"
#include "qf/sound/kit/System.h"

namespace qf::sound {

namespace {

log::LogBuffer s_ManagerInfo("Sound/SoundManager/info", nullptr, true, false);
log::LogBuffer s_ManagerError("Sound/SoundManager/error", nullptr, true, false);

} // namespace

SoundManager* SoundManager::GetSoundManager()
{
    // Never destroyed: the layer's threads and callbacks may outlive the
    // statics' order at exit.
    static SoundManager* s_Instance = new SoundManager();
    return s_Instance;
}

SoundManager::SoundManager() = default;

SoundManager::~SoundManager()
{
    // First: no finished callback may touch the one-shot map from here on.
    m_ShuttingDown = true;
    ReleaseHardwareMusic();
    if (m_Delegate) {
        // The flag is set only when Initialize really registered, so a manager that was never
        // started, or started without a platform, removes nothing.
        if (Platform* platform = Platform::GetPlatform())
            platform->RemovePlatformDelegate(this);
        m_Delegate = false;
    }
    // The music above and the one-shots here are let go before Shutdown, because their stop calls
    // need a layer that still exists. After Shutdown the sounds would count as released and the
    // stops would do nothing.
    StopAllOneShotSounds();
    if (m_EventSystem)
        Shutdown();
}

void SoundManager::OnActivate()
{
    m_PlatformSignal.Set(1);
}

void SoundManager::OnMusicPlayerStateChange()
{
    m_PlatformSignal.Set(1);
}

bool SoundManager::CheckFMODResult(const char* where, kit::Result result)
{
    if (result == kit::kOK)
        return true;
    s_ManagerError.GetStream() << where << ": " << kit::ResultText(result) << " (" << result << ")" << std::endl;
    return false;
}

bool SoundManager::Initialize(int flags, int maxChannels)
{
    // A second call changes nothing: the new flags and channel count are ignored until Shutdown
    // has run.
    if (m_EventSystem)
        return true;
    // Every failing step ends here. Shutdown copes with a half-made layer, since it tests the
    // event system and only clears the other handles, so a later Initialize starts from nothing.
    auto fail = [this](const char* where, kit::Result result) {
        CheckFMODResult(where, result);
        Shutdown();
        return false;
    };
    kit::Result result = kit::EventSystem_Create(&m_EventSystem);
    // A null system reported as OK is turned into a memory error; otherwise CheckFMODResult would
    // take it for success and log nothing.
    if (result != kit::kOK || m_EventSystem == nullptr)
        return fail("EventSystem_Create", result != kit::kOK ? result : kit::kErrMemory);
    result = m_EventSystem->getSystemObject(&m_System);
    if (result != kit::kOK)
        return fail("EventSystem::getSystemObject", result);
    result = m_System->setSpeakerMode(kit::kSpeakerModeStereo);
    if (result != kit::kOK)
        return fail("System::setSpeakerMode", result);
    if (flags & kFlagSoftwareFormat24k) {
        result = m_System->setSoftwareFormat(24000, kit::kSoundFormatPCM16, 0, 2, kit::kResamplerLinear);
        if (result != kit::kOK)
            return fail("System::setSoftwareFormat", result);
    }
    kit::ExtraDriverData driverData;
    driverData.audioCategory = (flags & kFlagSoloCategory) ? 2 : 1;
    driverData.forceSpeakerOutput = false;
    driverData.forceMixWithOthers = false;
    unsigned initFlags = kit::kInitRightHanded3D | kit::kInitVirtualVoices;
    if (flags & kFlagProfile)
        initFlags |= kit::kInitProfile;
    result = m_EventSystem->init(maxChannels, initFlags, &driverData, 0);
    if (result != kit::kOK)
        return fail("EventSystem::init", result);
    result = m_EventSystem->getSystemObject(&m_System);
    if (result != kit::kOK)
        return fail("EventSystem::getSystemObject", result);
    result = m_EventSystem->getMusicSystem(&m_MusicSystem);
    if (result != kit::kOK)
        return fail("EventSystem::getMusicSystem", result);
    m_Flags = flags;
    // The number held does not matter, only the ownership: sounds keep weak references to this
    // token, and the manager holds the strong one, so dropping it in Shutdown expires them all.
    m_LayerLife = std::make_shared<const int>(0);
    // The layer was initialised in stereo above and changes to mono only now. A failure here still
    // undoes the whole start, the token included.
    if (flags & kFlagMono) {
        result = m_System->setSpeakerMode(kit::kSpeakerModeMono);
        if (result != kit::kOK)
            return fail("System::setSpeakerMode", result);
    }
    // The registration outlives Shutdown and ends in the destructor, so starting the layer again
    // must not add this delegate twice.
    if (!m_Delegate) {
        if (Platform* platform = Platform::GetPlatform()) {
            platform->AddPlatformDelegate(this);
            m_Delegate = true;
        }
    }
    Platform* platform = Platform::GetPlatform();
    // State 0 means that the user's music plays. CheckForUserMusic reads the state again, pauses
    // the game's music and marks it suspended; if it is already suspended, there is nothing to do.
    m_UserMusicPlaying = platform && platform->GetMusicPlayerState() == 0;
    if (m_UserMusicPlaying && !m_MusicSuspended)
        CheckForUserMusic();
    s_ManagerInfo.GetStream() << "sound started: flags " << flags << ", " << maxChannels << " channels" << std::endl;
    return true;
}

void SoundManager::Shutdown()
{
    // The layer frees everything it made: forget, never call, what it held.
    // Sounds still held elsewhere see the layer's end and call nothing.
    m_OneShotSounds.clear();
    // The token goes before the layer is released, so that a sound touched while the events are
    // being freed already finds its layer gone.
    m_LayerLife.reset();
    if (m_EventSystem)
        m_EventSystem->release();
    // The null event system is what marks the manager as not running. The system and music system
    // were obtained from it, so their pointers must not outlive it.
    m_EventSystem = nullptr;
    m_System = nullptr;
    m_MusicSystem = nullptr;
    m_EventProjects.clear();
    m_MusicPrompt = nullptr;
    m_HardwareSample = nullptr;
    m_HardwareChannel = nullptr;
    m_HardwareState = kHardwareIdle;
}

CString SoundManager::NativePathOf(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    if (vfs == nullptr)
        return CString();
    std::shared_ptr<IFileSystem> fileSystem;
    const CString native = vfs->GetFileSystemPath(Path::Normalize(path), fileSystem);
    // The path counts only when a file system was found for it and it is absolute. A result like
    // data/x, without the leading slash, becomes empty, which callers treat as not found.
    return fileSystem && !native.empty() && native[0] == '/' ? native : CString();
}

bool SoundManager::LoadEventProject(const CString& path)
{
    if (!m_EventSystem)
        return false;
    // Projects are keyed by normalised path, so different spellings of one file share one entry
    // and one load.
    const std::string key = Path::Normalize(path).c_str();
    auto found = m_EventProjects.find(key);
    if (found != m_EventProjects.end()) {
        // Three requests for one project give a count of 3 but a single load. Shutdown drops the
        // entry whatever its count.
        ++found->second.m_RefCount;
        return true;
    }
    const CString native = NativePathOf(CString(key.c_str()));
    if (native.empty()) {
        s_ManagerError.GetStream() << "event project not found: " << key << std::endl;
        return false;
    }
    kit::EventProject* project = nullptr;
    if (!CheckFMODResult("EventSystem::load", m_EventSystem->load(native.c_str(), nullptr, &project)) ||
        project == nullptr)
        return false;
    // The entry is made only after a successful load, so a failed project keeps a count of 0 and
    // the next request tries again.
    m_EventProjects[key] = EventProjectRefCount { 1, project };
    s_ManagerInfo.GetStream() << "event project loaded: " << key << std::endl;
    return true;
}

int SoundManager::GetEventProjectRefCount(const CString& path) const
{
    auto found = m_EventProjects.find(Path::Normalize(path).c_str());
    return found == m_EventProjects.end() ? 0 : found->second.m_RefCount;
}

std::shared_ptr<Sound> SoundManager::CreateSound(const char* eventName)
{
    if (!m_EventSystem || eventName == nullptr)
        return {};
    kit::Event* event = nullptr;
    // An unknown event is not logged here; the empty pointer is the only sign the caller gets.
    if (m_EventSystem->getEvent(eventName, 0, &event) != kit::kOK || event == nullptr)
        return {};
    return std::make_shared<Sound>(event, std::weak_ptr<const void>(m_LayerLife));
}

void SoundManager::PlaySound(const char* eventName, float volume, const Vector3& position, const Vector3& velocity,
                             const Vector3& orientation)
{
    std::shared_ptr<Sound> sound = CreateSound(eventName);
    if (!sound)
        return;
    // The handler and the map entry must both be in place before Play, so that a finish reported
    // during that call finds its entry to mark.
    sound->SetCompletionHandler([this](Sound* finished) { FireAndForgetCallback(finished); });
    AddStrongReference(sound);
    sound->SetVolume(volume);
    sound->Set3DAttributes(position, velocity, orientation);
    // A sound that never started never finishes: kept, it would stay in the
    // map for good (every voice busy would grow it with each call).
    if (!sound->Play()) {
        // The local pointer still owns the sound, so erasing the entry does not destroy it here;
        // it goes when the function returns.
        m_OneShotSounds.erase(sound.get());
        return;
    }
    // The first effect of a run says that effects reach the mixer; one line
    // for each would bury the log.
    if (!m_EffectLogged) {
        m_EffectLogged = true;
        s_ManagerInfo.GetStream() << "first sound effect started: " << eventName << std::endl;
    }
}

void SoundManager::AddStrongReference(const std::shared_ptr<Sound>& sound)
{
    m_OneShotSounds[sound.get()] = FireAndForgetSound { sound, false };
}

void SoundManager::FireAndForgetCallback(Sound* sound)
{
    if (m_ShuttingDown)
        return;
    auto found = m_OneShotSounds.find(sound);
    // The entry is only marked, not erased: this runs inside the sound's own completion handler,
    // and dropping the last owner would destroy the sound under it. Update erases it later. A
    // sound no longer in the map is ignored.
    if (found != m_OneShotSounds.end())
        found->second.m_Finished = true;
}

void SoundManager::StopAllOneShotSounds()
{
    // Moved out first: a stop may report the finish at once.
    std::unordered_map<Sound*, FireAndForgetSound> sounds;
    sounds.swap(m_OneShotSounds);
    for (auto& entry : sounds)
        entry.second.m_Sound->Stop(false);
}

void SoundManager::Update(const Timestep& timestep)
{
    // The signal is polled without waiting, and first, so that a change in the user's music takes
    // effect before this frame's layer update and fade.
    if (m_PlatformSignal.Poll(1, 0))
        CheckForUserMusic();
    if (m_EventSystem)
        CheckFMODResult("EventSystem::update", m_EventSystem->update());
    // The fade level falls by the seconds passed, so from 1 it reaches 0 in one second, or about
    // 63 updates of 16 ms.
    UpdateHardwareMusic(float(timestep.GetMilliseconds()) * 0.001f);
    // The sweep comes after the layer update, so sounds marked finished during that update go in
    // the same frame. Erasing returns the next iterator, which keeps the walk valid.
    for (auto it = m_OneShotSounds.begin(); it != m_OneShotSounds.end();) {
        if (it->second.m_Finished)
            it = m_OneShotSounds.erase(it);
        else
            ++it;
    }
}

bool SoundManager::SetVolume(const char* category, float volume)
{
    if (!m_EventSystem || category == nullptr)
        return false;
    // The streamed track's volume is set on its channel, scaled by the fade: 0.8 at a fade level
    // of 0.5 gives 0.4. The value is stored before the category lookup, so a missing category does
    // not lose it, but a call before Initialize does.
    if (std::string(category) == "music") {
        m_MusicVolume = volume;
        if (m_HardwareChannel)
            m_HardwareChannel->setVolume(volume * m_FadeLevel);
    }
    kit::EventCategory* found = nullptr;
    if (m_EventSystem->getCategory(category, &found) != kit::kOK || found == nullptr)
        return false;
    return CheckFMODResult("EventCategory::setVolume", found->setVolume(volume));
}

bool SoundManager::SetMute(bool mute)
{
    if (!m_EventSystem)
        return false;
    kit::EventCategory* master = nullptr;
    if (m_EventSystem->getCategory("master", &master) != kit::kOK || master == nullptr)
        return false;
    return CheckFMODResult("EventCategory::setMute", master->setMute(mute));
}

bool SoundManager::IsMuted() const
{
    if (!m_EventSystem)
        return false;
    kit::EventCategory* master = nullptr;
    bool mute = false;
    // False can also mean that the category is missing or could not be asked, not only that sound
    // is on.
    if (m_EventSystem->getCategory("master", &master) != kit::kOK || master == nullptr ||
        master->getMute(&mute) != kit::kOK)
        return false;
    return mute;
}

bool SoundManager::SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                                         const Vector3& up)
{
    if (!m_EventSystem)
        return false;
    // Only the part of up across forward counts, at unit length; an up along
    // forward has none and keeps the last good one.
    Vector3 corrected = Vectormath::Aos::cross(Vectormath::Aos::cross(forward, up), forward);
    // With forward (0, 0, -1) and up (0, 2, -1) the double cross product gives (0, 2, 0), and
    // dividing by its length 2 gives (0, 1, 0). The small threshold avoids dividing by almost
    // nothing, which a zero forward would also cause.
    const float length = Vectormath::Aos::length(corrected);
    corrected = length > 1e-6f ? corrected / length : m_ListenerUp;
    m_ListenerPosition = position;
    m_ListenerVelocity = velocity;
    m_ListenerForward = forward;
    // This becomes the fallback for the next up that lies along forward. All four values are
    // stored before the layer is called, so the getters show the new placement even when that call
    // fails.
    m_ListenerUp = corrected;
    const kit::Vector p = ToKitVector(position);
    const kit::Vector v = ToKitVector(velocity);
    const kit::Vector f = ToKitVector(forward);
    const kit::Vector u = ToKitVector(corrected);
    return CheckFMODResult("EventSystem::set3DListenerAttributes",
                           m_EventSystem->set3DListenerAttributes(0, &p, &v, &f, &u));
}

} // namespace qf::sound
