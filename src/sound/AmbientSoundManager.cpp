// The ambient sound manager the game reaches.
#include "sound/AmbientSoundManager.h"

namespace qf::app::sound {

namespace {
AmbientSoundManager* s_InstalledAmbience = nullptr;
}

AmbientSoundManager& AmbientSoundManager::GetInstance()
{
    struct GameAmbienceManager final : AmbientSoundManager {};
    static GameAmbienceManager s_GameAmbience;
    return s_InstalledAmbience ? *s_InstalledAmbience : s_GameAmbience;
}

void AmbientSoundManager::Install(AmbientSoundManager* manager)
{
    s_InstalledAmbience = manager;
}

void AmbientSoundManager::Load(const char* path)
{
    (void)path;
}

void AmbientSoundManager::Update(const Timestep& timestep)
{
    (void)timestep;
}

} // namespace qf::app::sound
