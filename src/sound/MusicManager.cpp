// The record of the game's music requests.
#include "sound/MusicManager.h"

namespace qf::app::sound {

MusicManager& MusicManager::GetInstance()
{
    static MusicManager s_Instance;
    return s_Instance;
}

void MusicManager::Update(const Timestep& timestep)
{
    (void)timestep;
    ++m_UpdateCount;
}

void MusicManager::PlayMusic(const Symbol& music, bool flag)
{
    m_Requests.push_back(MusicRequest{music, flag});
}

void MusicManager::ClearRecord()
{
    m_Requests.clear();
    m_UpdateCount = 0;
}

} // namespace qf::app::sound
