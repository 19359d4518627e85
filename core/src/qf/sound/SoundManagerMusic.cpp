// The engine's music: streamed tracks from the hardware music table with a
// one-second fade between them, music cues of the sound-event layer for any
// other name, pause and resume with the application, and game music held
// back while the user's own music plays.
#include "qf/sound/SoundManager.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/sound/kit/EventSystem.h"
#include "qf/sound/kit/MusicSystem.h"
#include "qf/sound/kit/System.h"

namespace qf::sound {

namespace {

log::LogBuffer s_MusicInfo("Sound/SoundManager/info", nullptr, true, false);
log::LogBuffer s_MusicError("Sound/SoundManager/error", nullptr, true, false);

} // namespace

bool SoundManager::ReleaseHardwareMusic()
{
    const bool stopped = m_HardwareChannel != nullptr;
    if (m_HardwareChannel) {
        m_HardwareChannel->stop();
        m_HardwareChannel = nullptr;
    }
    if (m_HardwareSample) {
        m_HardwareSample->release();
        m_HardwareSample = nullptr;
    }
    return stopped;
}

bool SoundManager::StartMusic(const CString& name, bool skipHardwareTable, int priority)
{
    if (!skipHardwareTable) {
        auto found = m_HardwareMusicTable.find(name.c_str());
        if (found != m_HardwareMusicTable.end()) {
            if (m_MusicSystem && m_MusicSystem->reset() == kit::kOK)
                m_CurrentMusicName.clear();
            m_MusicPriority = priority;
            StartHardwareMusicSample(CString(found->second.c_str()));
            return true;
        }
    }
    if (!m_MusicSystem)
        return false;
    if (name == m_CurrentMusicName)
        return true;
    // The cue is looked up before anything stops, so that a name the
    // projects lack leaves what plays playing.
    std::vector<kit::MusicEntry> cues;
    if (!m_MusicSuspended && (m_MusicSystem->getCues(name.c_str(), &cues) != kit::kOK || cues.empty()))
        return false;
    if (m_MusicPrompt) {
        if (m_HardwareState != kHardwareIdle) {
            m_HardwareState = kHardwareIdle;
            ReleaseHardwareMusic();
        }
        if (!StopSoftwareMusic())
            return false;
    }
    if (m_MusicSuspended) {
        // It starts when the user's music stops (ResumeMusic sees the change).
        m_CurrentMusicName = name;
        return false;
    }
    kit::MusicPrompt* prompt = nullptr;
    if (!CheckFMODResult("MusicSystem::prepareCue", m_MusicSystem->prepareCue(cues[0].id, &prompt)) ||
        prompt == nullptr)
        return false;
    if (!CheckFMODResult("MusicPrompt::begin", prompt->begin())) {
        prompt->release();
        return false;
    }
    if (m_HardwareState != kHardwareIdle) {
        m_HardwareState = kHardwareIdle;
        ReleaseHardwareMusic();
    }
    m_MusicPrompt = prompt;
    m_CurrentMusicName = name;
    m_PausedMusicName.clear();
    s_MusicInfo.GetStream() << "music cue started: " << name << std::endl;
    return true;
}

void SoundManager::StartHardwareMusicSample(const CString& path)
{
    if (m_HardwareState != kHardwareIdle) {
        if (path == m_HardwarePath)
            return;
        m_HardwarePath = path;
        m_HardwareState = kHardwareFadingOut;
        return;
    }
    m_HardwarePath = path;
    if (m_MusicSuspended) {
        m_HardwareState = kHardwareWaiting;
        return;
    }
    ReleaseHardwareMusic();
    if (!m_System)
        return;
    // A track that cannot start leaves the music idle, so that the same path
    // asked again tries again instead of counting as playing.
    const CString native = NativePathOf(path);
    kit::Sound* sample = nullptr;
    const kit::Result created = native.empty() ? kit::kErrFileNotFound
                                               : m_System->createSound(native.c_str(),
                                                                       kit::kModeCreateStream | kit::kModeHardware,
                                                                       &sample);
    if (created != kit::kOK || sample == nullptr) {
        s_MusicError.GetStream() << "music track could not be opened: " << path << ": " << kit::ResultText(created)
                                 << std::endl;
        return;
    }
    kit::Channel* channel = nullptr;
    const kit::Result played = m_System->playSound(kit::kChannelFree, sample, false, &channel);
    if (played != kit::kOK || channel == nullptr) {
        s_MusicError.GetStream() << "music track could not be played: " << path << ": " << kit::ResultText(played)
                                 << std::endl;
        sample->release();
        return;
    }
    m_HardwareSample = sample;
    m_HardwareChannel = channel;
    m_HardwareState = kHardwarePlaying;
    m_FadeLevel = 1.0f;
    channel->setVolume(m_MusicVolume * m_FadeLevel);
    channel->setUserData(this);
    channel->setCallback(&SoundManager::HardwareMusicCallback);
    channel->setPriority(m_MusicPriority);
    s_MusicInfo.GetStream() << "music track started: " << path << std::endl;
}

void SoundManager::UpdateHardwareMusic(float seconds)
{
    if (m_HardwareState != kHardwareFadingOut)
        return;
    bool paused = false;
    if (m_HardwareChannel && m_HardwareChannel->getPaused(&paused) == kit::kOK && paused)
        return; // the fade waits with the paused music
    m_FadeLevel -= seconds;
    if (m_HardwareChannel && m_FadeLevel > 0.0f) {
        m_HardwareChannel->setVolume(m_FadeLevel * m_MusicVolume);
        return;
    }
    m_HardwareState = kHardwareIdle;
    // The replaced track's end is told here, before the next track starts:
    // the layer reports a stopped channel's end (if at all) in a later
    // update, when the callback no longer knows it as the current track, and
    // the music manager's switch ends only with this end.
    const bool replaced = ReleaseHardwareMusic();
    if (replaced && m_HardwareMusicEndedHandler)
        m_HardwareMusicEndedHandler();
    const CString next = m_HardwarePath;
    StartHardwareMusicSample(next);
}

kit::Result SoundManager::HardwareMusicCallback(kit::Channel* channel, int type, void* param1, void* param2)
{
    (void)param1;
    (void)param2;
    if (type != kit::kChannelCallbackEnd || channel == nullptr)
        return kit::kOK;
    void* user = nullptr;
    channel->getUserData(&user);
    SoundManager* manager = static_cast<SoundManager*>(user);
    // Only the channel of the current track: an older one's end says nothing.
    if (manager == nullptr || manager->m_HardwareChannel != channel)
        return kit::kOK;
    manager->m_HardwareState = kHardwareIdle;
    if (manager->m_HardwareMusicEndedHandler)
        manager->m_HardwareMusicEndedHandler();
    return kit::kOK;
}

bool SoundManager::StopSoftwareMusic()
{
    m_CurrentMusicName.clear();
    if (m_MusicPrompt) {
        if (!CheckFMODResult("MusicPrompt::end", m_MusicPrompt->end()))
            return false;
        m_MusicPrompt->release();
        m_MusicPrompt = nullptr;
    }
    return true;
}

bool SoundManager::PauseMusic()
{
    if (m_HardwareChannel)
        m_HardwareChannel->setPaused(true);
    m_PausedMusicName = m_CurrentMusicName;
    m_MusicPaused = true;
    return m_MusicSystem && CheckFMODResult("MusicSystem::setPaused", m_MusicSystem->setPaused(true));
}

bool SoundManager::ResumeMusic()
{
    if (m_HardwareChannel)
        m_HardwareChannel->setPaused(false);
    m_MusicPaused = false;
    const bool resumed = m_MusicSystem && CheckFMODResult("MusicSystem::setPaused", m_MusicSystem->setPaused(false));
    // Only a music name that changed meanwhile restarts. An empty one means
    // a hardware track was chosen since the pause: it plays on.
    if (m_PausedMusicName != m_CurrentMusicName && !m_CurrentMusicName.empty()) {
        const CString name = m_CurrentMusicName;
        if (m_HardwareState != kHardwareIdle) {
            m_HardwareState = kHardwareIdle;
            ReleaseHardwareMusic();
        }
        StopSoftwareMusic();
        StartMusic(name, false, kDefaultMusicPriority);
    }
    m_PausedMusicName.clear();
    return resumed;
}

void SoundManager::CheckForUserMusic()
{
    Platform* platform = Platform::GetPlatform();
    // The player reports idle (stopped, paused, interrupted) as true.
    m_UserMusicPlaying = platform && platform->GetMusicPlayerState() == 0;
    if (m_UserMusicPlaying && !m_MusicSuspended) {
        if (m_HardwareState == kHardwarePlaying || m_HardwareState == kHardwareFadingOut) {
            // The stored track starts again from its beginning afterwards.
            // A track fading out for it is gone for good: its end is told,
            // as when its fade ends.
            const bool replaced = m_HardwareState == kHardwareFadingOut;
            m_HardwareState = kHardwareIdle;
            const bool released = ReleaseHardwareMusic();
            m_HardwareState = kHardwareWaiting;
            if (replaced && released && m_HardwareMusicEndedHandler)
                m_HardwareMusicEndedHandler();
        }
        PauseMusic();
        m_MusicSuspended = true;
        s_MusicInfo.GetStream() << "game music waits for the user's music" << std::endl;
    } else if (!m_UserMusicPlaying && m_MusicSuspended) {
        ResumeSuspendedMusic();
    }
}

void SoundManager::ResumeSuspendedMusic()
{
    if (!m_MusicSuspended)
        return;
    m_MusicSuspended = false;
    if (m_HardwareState == kHardwareWaiting) {
        m_HardwareState = kHardwareIdle;
        const CString path = m_HardwarePath;
        StartHardwareMusicSample(path);
    }
    ResumeMusic();
}

void SoundManager::StopUserMusic()
{
    // This machine's stand-in for the device's music player is the platform
    // setting; stopping it leaves the speakers to the game.
    PlatformSettings::Get().StoreMusicPlaybackState(0);
    m_UserMusicPlaying = false;
    ResumeSuspendedMusic();
}

} // namespace qf::sound
