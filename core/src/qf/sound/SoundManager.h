// The engine's sound layer as far as the game uses it: the output, muting,
// pausing the music and the per-frame update, and game music that gives way
// while the user's own music plays and comes back when it stops.
#pragma once

#include "qf/String.h"
#include "vectormath/Vector3.h"

#include <cstdint>

namespace qf {
class Timestep;

// Installs the sound kit's memory hooks; this build's sound layer allocates
// normally, so there is nothing to install.
void InitFMODAllocator();
}

namespace qf::sound {

class SoundManager {
public:
    // The process's sound manager, made on first use.
    static SoundManager* GetSoundManager();

    // Opens the sound output with `channels` voices; always succeeds here.
    bool Initialize(uint32_t flags, int channels);
    void SetMute(bool mute);
    bool IsMuted() const { return m_Muted; }
    // Holds and continues the game music where it is.
    void PauseMusic() { m_MusicPaused = true; }
    void ResumeMusic() { m_MusicPaused = false; }
    bool IsMusicPaused() const { return m_MusicPaused; }
    // The per-frame update of the sound layer; counts the frames.
    void Update(const Timestep& timestep);
    int GetUpdateCount() const { return m_UpdateCount; }
    bool IsInitialized() const { return m_Initialized; }

    // Plays a music sample; while game music is suspended the sample waits
    // and starts when the music resumes.
    void PlayMusic(const CString& sample);
    // The user's own music started: game music stops, and the sample that was
    // playing waits to be restarted.
    void SuspendMusicForUserMusic();

    // When game music was suspended for the user's music: clears that state,
    // restarts the waiting sample if there is one and resumes game music.
    // Otherwise nothing.
    void ResumeSuspendedMusic();
    // Stops the user's own music, then resumes the game's.
    void StopUserMusic();

    // Places the listener of positioned sounds: its position, velocity and
    // the forward and up directions of its head. The manager keeps them for
    // the sounds it mixes.
    void SetListenerAttributes(const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Vector3& velocity,
                               const Vectormath::Aos::Vector3& forward, const Vectormath::Aos::Vector3& up);
    const Vectormath::Aos::Vector3& GetListenerPosition() const { return m_ListenerPosition; }
    const Vectormath::Aos::Vector3& GetListenerVelocity() const { return m_ListenerVelocity; }
    const Vectormath::Aos::Vector3& GetListenerForward() const { return m_ListenerForward; }
    const Vectormath::Aos::Vector3& GetListenerUp() const { return m_ListenerUp; }

    bool IsMusicSuspended() const { return m_Suspended; }
    // The sample that plays; empty when no game music plays.
    const CString& GetPlayingSample() const { return m_Playing; }
    // The sample that waits for the music to resume; empty when none does.
    const CString& GetPendingSample() const { return m_Pending; }

private:
    bool m_Initialized = false;
    bool m_Muted = false;
    bool m_MusicPaused = false;
    int m_UpdateCount = 0;
    bool m_Suspended = false;
    CString m_Playing;
    CString m_Pending;
    // The listener starts at the origin, looking down -z with +y up.
    Vectormath::Aos::Vector3 m_ListenerPosition { 0.0f, 0.0f, 0.0f };
    Vectormath::Aos::Vector3 m_ListenerVelocity { 0.0f, 0.0f, 0.0f };
    Vectormath::Aos::Vector3 m_ListenerForward { 0.0f, 0.0f, -1.0f };
    Vectormath::Aos::Vector3 m_ListenerUp { 0.0f, 1.0f, 0.0f };
};

} // namespace qf::sound
