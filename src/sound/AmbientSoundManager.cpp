// The record of the game's ambient sound requests.
#include "sound/AmbientSoundManager.h"

namespace qf::app::sound {

AmbientSoundManager& AmbientSoundManager::GetInstance()
{
    static AmbientSoundManager s_Instance;
    return s_Instance;
}

void AmbientSoundManager::Load(const char* path)
{
    m_LoadedPaths.emplace_back(path != nullptr ? path : "");
}

void AmbientSoundManager::Update(const Timestep& timestep)
{
    (void)timestep;
    ++m_UpdateCount;
}

void AmbientSoundManager::ClearRecord()
{
    m_LoadedPaths.clear();
    m_UpdateCount = 0;
}

} // namespace qf::app::sound
