// The game's ambient sound beds. The sound layer plays ambience; until it is
// built the calls do nothing.
#pragma once

namespace qf {
class Timestep;
}

namespace qf::app::sound {

class AmbientSoundManager {
public:
    virtual ~AmbientSoundManager() = default;
    AmbientSoundManager(const AmbientSoundManager&) = delete;
    AmbientSoundManager& operator=(const AmbientSoundManager&) = delete;

    // The installed manager, else the game's own.
    static AmbientSoundManager& GetInstance();
    // Puts `manager` in the game's place (a test installs one that records);
    // null restores the game's own. The caller keeps it alive while installed.
    static void Install(AmbientSoundManager* manager);

    virtual void Load(const char* path);
    virtual void Update(const Timestep& timestep);

protected:
    AmbientSoundManager() = default;
};

} // namespace qf::app::sound
