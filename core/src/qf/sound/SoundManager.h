// The game's music as far as the platform layer needs it: game music gives
// way while the user's own music plays and comes back when it stops.
#pragma once

#include "qf/String.h"

namespace qf::sound {

class SoundManager {
public:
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

    bool IsMusicSuspended() const { return m_Suspended; }
    // The sample that plays; empty when no game music plays.
    const CString& GetPlayingSample() const { return m_Playing; }
    // The sample that waits for the music to resume; empty when none does.
    const CString& GetPendingSample() const { return m_Pending; }

private:
    bool m_Suspended = false;
    CString m_Playing;
    CString m_Pending;
};

} // namespace qf::sound
