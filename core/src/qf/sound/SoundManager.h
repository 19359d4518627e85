// The engine's one sound manager: it owns the sound-event layer, loads the
// event projects, makes sound objects for named events, plays sounds that
// release themselves when they finish, sets category volumes and the master
// mute, places the listener and updates the layer once a frame. It also plays
// the game's music, streamed tracks with a fade or music cues of the layer,
// and lets it give way while the user's own music plays.
#pragma once

#include "qf/IPlatformDelegate.h"
#include "qf/String.h"
#include "qf/ThreadMonitor.h"
#include "qf/sound/kit/KitTypes.h"
#include "vectormath/Vector3.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace qf {
class Timestep;

// Routes the sound-event layer's memory through the engine allocator, tagged
// "fmod". Runs at start-up before the event system is made.
void InitFMODAllocator();
} // namespace qf

namespace qf::sound::kit {
class Channel;
class EventProject;
class EventSystem;
class MusicPrompt;
class MusicSystem;
class Sound;
class System;
} // namespace qf::sound::kit

namespace qf::sound {

class Sound;

class SoundManager : public IPlatformDelegate {
public:
    // Bits of Initialize's flags.
    static constexpr int kFlagMono = 1;
    static constexpr int kFlagSoloCategory = 2;
    static constexpr int kFlagProfile = 4;
    static constexpr int kFlagSoftwareFormat24k = 8;

    // Hardware music states.
    static constexpr int kHardwareIdle = 0;
    static constexpr int kHardwarePlaying = 2;
    static constexpr int kHardwareWaiting = 4;
    static constexpr int kHardwareFadingOut = 5;

    static constexpr int kDefaultMusicPriority = 128;

    using Vector3 = Vectormath::Aos::Vector3;
    using HardwareMusicEndedHandler = std::function<void()>;
    using HardwareMusicTable = std::unordered_map<std::string, std::string>;

    // The process's sound manager, made on first use and never destroyed.
    static SoundManager* GetSoundManager();

    // Tests make their own; the game only ever uses GetSoundManager's.
    SoundManager();
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Platform callbacks: only activation and a change of the music player
    // do anything; both arrive on the main thread and only raise the signal
    // that Update polls.
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override;
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override;
    void OnRegisterDeviceToken() override {}
    void OnRunLoopTick() override {}

    // Starts the sound-event layer; true when it already runs. Any failed
    // step shuts it down again and answers false: the game plays on silent.
    bool Initialize(int flags, int maxChannels);
    // Releases the event system and forgets every handle and project.
    void Shutdown();
    bool IsInitialized() const { return m_EventSystem != nullptr; }
    int GetInitializationFlags() const { return m_Flags; }

    // Loads a project file (a virtual path) once; asking again counts.
    bool LoadEventProject(const CString& path);
    // How often a project was asked for, under any spelling; 0 when never loaded.
    int GetEventProjectRefCount(const CString& path) const;

    // A new, stopped sound for a named event; empty on any failure.
    std::shared_ptr<Sound> CreateSound(const char* eventName);
    // Starts a sound that holds itself until the first Update after it finished.
    void PlaySound(const char* eventName, float volume, const Vector3& position, const Vector3& velocity,
                   const Vector3& orientation);
    void StopAllOneShotSounds();
    size_t GetOneShotSoundCount() const { return m_OneShotSounds.size(); }

    // A category's volume; "music" is also remembered for the streamed
    // music even when the projects lack that category (then false).
    bool SetVolume(const char* category, float volume);
    // Mutes or unmutes the category "master".
    bool SetMute(bool mute);
    // The master category's mute; false when not initialised.
    bool IsMuted() const;
    // Places listener 0; up is made perpendicular to forward and of length 1.
    bool SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                               const Vector3& up);
    const Vector3& GetListenerPosition() const { return m_ListenerPosition; }
    const Vector3& GetListenerVelocity() const { return m_ListenerVelocity; }
    const Vector3& GetListenerForward() const { return m_ListenerForward; }
    const Vector3& GetListenerUp() const { return m_ListenerUp; }

    // The frame's update: the user's music when signalled, the layer, the
    // music fade, then the finished one-shot sounds go.
    void Update(const Timestep& timestep);

    // True for the layer's OK; otherwise logs `where` and the result.
    static bool CheckFMODResult(const char* where, kit::Result result);

    // While true the settings report a music volume of 0, and setting a
    // music volume stops the user's music.
    bool IsUserMusicPlaying() const { return m_UserMusicPlaying; }
    bool IsMusicSuspended() const { return m_MusicSuspended; }

    // Music: a name in the hardware music table plays as a streamed track
    // (unless skipped), any other as a music cue.
    bool StartMusic(const CString& name, bool skipHardwareTable, int priority);
    void StartHardwareMusicSample(const CString& path);
    void UpdateHardwareMusic(float seconds);
    bool StopSoftwareMusic();
    bool PauseMusic();
    bool ResumeMusic();
    bool IsMusicPaused() const { return m_MusicPaused; }
    void CheckForUserMusic();
    void ResumeSuspendedMusic();
    void StopUserMusic();

    // Music name to file path; the game's music manager fills it.
    HardwareMusicTable& GetHardwareMusicTable() { return m_HardwareMusicTable; }
    void SetHardwareMusicEndedHandler(HardwareMusicEndedHandler handler)
    {
        m_HardwareMusicEndedHandler = std::move(handler);
    }
    int GetHardwareState() const { return m_HardwareState; }
    // A track that played fades out to make way for the stored one; its end
    // is told (the ended handler) when the engine lets it go.
    bool IsHardwareMusicFadingOut() const
    {
        return m_HardwareState == kHardwareFadingOut && m_HardwareChannel != nullptr;
    }
    const CString& GetHardwarePath() const { return m_HardwarePath; }
    float GetFadeLevel() const { return m_FadeLevel; }
    float GetMusicVolume() const { return m_MusicVolume; }
    const CString& GetCurrentMusicName() const { return m_CurrentMusicName; }
    const CString& GetPausedMusicName() const { return m_PausedMusicName; }

private:
    struct FireAndForgetSound {
        std::shared_ptr<Sound> m_Sound;
        bool m_Finished = false;
    };
    struct EventProjectRefCount {
        int m_RefCount = 0;
        kit::EventProject* m_Project = nullptr;
    };

    // The file a virtual path reads, for the layer, which opens files itself;
    // empty when nothing can be read there.
    static CString NativePathOf(const CString& path);
    void FireAndForgetCallback(Sound* sound);
    void AddStrongReference(const std::shared_ptr<Sound>& sound);
    // Stops and releases the hardware track; true when a channel played it.
    bool ReleaseHardwareMusic();
    static kit::Result HardwareMusicCallback(kit::Channel* channel, int type, void* param1, void* param2);

    ThreadMonitor m_PlatformSignal { 0 };
    std::unordered_map<Sound*, FireAndForgetSound> m_OneShotSounds;
    kit::System* m_System = nullptr;
    kit::EventSystem* m_EventSystem = nullptr;
    kit::MusicSystem* m_MusicSystem = nullptr;

    HardwareMusicTable m_HardwareMusicTable;
    kit::Sound* m_HardwareSample = nullptr;
    kit::Channel* m_HardwareChannel = nullptr;
    int m_HardwareState = kHardwareIdle;
    CString m_HardwarePath;
    float m_FadeLevel = 1.0f;
    float m_MusicVolume = 1.0f;
    int m_MusicPriority = kDefaultMusicPriority;
    HardwareMusicEndedHandler m_HardwareMusicEndedHandler;
    // Lives from a successful Initialize to Shutdown: the sounds made meanwhile
    // watch it to know whether their events still exist.
    std::shared_ptr<const int> m_LayerLife;
    kit::MusicPrompt* m_MusicPrompt = nullptr;
    CString m_CurrentMusicName;
    CString m_PausedMusicName;

    std::unordered_map<std::string, EventProjectRefCount> m_EventProjects;
    int m_Flags = 0;
    Vector3 m_ListenerPosition { 0.0f, 0.0f, 0.0f };
    Vector3 m_ListenerVelocity { 0.0f, 0.0f, 0.0f };
    Vector3 m_ListenerForward { 0.0f, 0.0f, -1.0f };
    Vector3 m_ListenerUp { 0.0f, 1.0f, 0.0f };
    bool m_UserMusicPlaying = false;
    bool m_MusicSuspended = false;
    bool m_MusicPaused = false;
    bool m_ShuttingDown = false;
    // The run's first one-shot has been logged.
    bool m_EffectLogged = false;
    bool m_Delegate = false;
};

} // namespace qf::sound
