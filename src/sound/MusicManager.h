// The game's music: which piece plays. The sound layer plays music; until it
// is built the calls do nothing.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <unordered_map>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app {
class MapObject;
}

namespace qf::app::sound {

class MusicManager {
public:
    virtual ~MusicManager() = default;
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

    // Adds a track to the symbol's list; a track with a file plays as a
    // hardware-decoded track, one without as a music-system cue.
    virtual void AddHardwareMusicMapping(const Symbol& music, const CString& track, const CString& file);
    // Sets the symbol's restart interval, creating its entry when needed.
    virtual void SetMusicRestartInterval(const Symbol& music, float seconds);
    // The symbol's entry; null when the tables gave it none.
    const MusicSampleData* GetMusicSampleData(const Symbol& music) const;

    virtual void Update(const Timestep& timestep);
    virtual void PlayMusic(const Symbol& music, bool flag);
    // Starts the stereo's channel music; the sound layer builds it.
    virtual void PlayStereo(MapObject* stereo) { (void)stereo; }
    // Stops the stereo's channel music (back to the background music when
    // asked and no stereo plays); the sound layer builds it.
    virtual void StopStereo(MapObject* stereo, bool backToMusic)
    {
        (void)stereo;
        (void)backToMusic;
    }

    // ---- Quieting the music around full-screen ads ----
    // Records a volume of 0; the sound layer also silences the music's
    // category.
    virtual void BeQuiet() { m_Volume = 0.0f; }
    // Records the volume, kept to 0..1; the sound layer also sets the
    // music's category to it.
    virtual void SetVolume(float volume);
    // Resumes the current piece at the set volume; the sound layer plays
    // it, so here it does nothing.
    virtual void PlayCurrentMusic() {}
    float GetVolume() const { return m_Volume; }

protected:
    MusicManager() = default;

private:
    std::unordered_map<Symbol, MusicSampleData> m_MusicTable;
    float m_Volume = 1.0f;
};

} // namespace qf::app::sound
