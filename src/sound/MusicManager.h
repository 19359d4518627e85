// The game's music: which piece plays. The sound layer plays music; until it
// is built the calls do nothing.
#pragma once

#include "symbols/ZebSymbol.h"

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
    float m_Volume = 1.0f;
};

} // namespace qf::app::sound
