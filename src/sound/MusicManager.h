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

protected:
    MusicManager() = default;
};

} // namespace qf::app::sound
