// The game's music manager: which music plays. Music is named by symbols,
// each with a list of tracks and a restart interval; a random track of the
// symbol asked for plays, and a new one starts the interval after a track
// ends. Stereos switched on in the world override the background music with
// their channel, and one-off music (a dialog's jingle, an animation's music
// trigger) overrides everything until it ends.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::sound {
class SoundManager;
}

namespace qf::app {
class IMapObject;
}

namespace qf::app::sound {

class MusicManager {
public:
    // Nothing played yet, a track playing, waiting to restart, switching
    // tracks (the replaced track's end is still to come).
    static constexpr int kStateNone = 0;
    static constexpr int kStatePlaying = 1;
    static constexpr int kStateWaitingToRestart = 2;
    static constexpr int kStateSwitching = 3;

    virtual ~MusicManager();
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    // The installed manager, else the game's own.
    static MusicManager& GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(MusicManager* manager);

    // The tracks of a music symbol and how long after a track ends the
    // next one starts.
    struct MusicSampleData {
        float m_RestartInterval = 0.0f;
        std::vector<CString> m_Tracks;
    };
    // A switched-on stereo and the channel it plays.
    struct StereoSoundData {
        IMapObject* m_Stereo = nullptr;
        Symbol m_Channel;
    };

    // Adds a track to the symbol's list; a track with a file also enters the
    // engine's table of streamed tracks, one without plays as a music cue.
    virtual void AddHardwareMusicMapping(const Symbol& music, const CString& track, const CString& file);
    // Sets the symbol's restart interval, creating its entry when needed.
    virtual void SetMusicRestartInterval(const Symbol& music, float seconds);
    // The symbol's entry; null when the tables gave it none.
    const MusicSampleData* GetMusicSampleData(const Symbol& music) const;

    // Asks for music: one-off music plays at once; background music plays
    // unless it is already the background or a stereo plays.
    virtual void PlayMusic(const Symbol& music, bool oneOff);
    // Starts one track (an empty name starts nothing).
    void PlayMusic(const CString& track);
    // Starts the current track again.
    virtual void PlayCurrentMusic();
    // A stereo was switched on: its channel plays and it becomes the last
    // of the stereos.
    virtual void PlayStereo(IMapObject* stereo);
    // A stereo was switched off or removed: the last stereo still on plays
    // its channel again, else the background music when asked.
    virtual void StopStereo(IMapObject* stereo, bool returnToBackground);

    // ---- The music volume, and quieting it around full-screen ads ----
    // Kept to 0..1 (a NaN is silence), on the "music" category.
    virtual void SetVolume(float volume);
    virtual void BeQuiet();
    float GetVolume() const { return m_Volume; }

    // The per-frame restart countdown.
    virtual void Update(const Timestep& timestep);
    // The streamed track ended.
    void OnEnded();

    int GetState() const { return m_State; }
    const Symbol& GetCurrentMusic() const { return m_CurrentMusic; }
    const CString& GetCurrentTrack() const { return m_CurrentTrack; }
    const Symbol& GetBackgroundMusic() const { return m_BackgroundMusic; }
    bool IsOneOff() const { return m_OneOff; }
    float GetRestartCountdown() const { return m_RestartCountdown; }
    const std::vector<StereoSoundData>& GetStereos() const { return m_Stereos; }

protected:
    // Over the engine's sound manager, or a test's.
    explicit MusicManager(qf::sound::SoundManager* engine = nullptr);

private:
    // A random track of the symbol, which becomes the current music; an
    // unknown symbol plays nothing and leaves no current music.
    void PlayRandomTrack(const Symbol& music);

    qf::sound::SoundManager* m_SoundManager;
    std::vector<StereoSoundData> m_Stereos;
    std::unordered_map<Symbol, MusicSampleData> m_MusicTable;
    CString m_CurrentTrack;
    float m_Volume = 1.0f;
    Symbol m_CurrentMusic;
    float m_RestartCountdown = 0.0f;
    bool m_OneOff = false;
    Symbol m_BackgroundMusic;
    int m_State = kStateNone;
    // The engine's ended handler reaches this manager while it lives.
    std::shared_ptr<MusicManager*> m_Self;
};

} // namespace qf::app::sound
