// The music manager the game reaches.
#include "sound/MusicManager.h"

namespace qf::app::sound {

namespace {
MusicManager* s_InstalledMusic = nullptr;
}

MusicManager& MusicManager::GetInstance()
{
    struct GameMusicManager final : MusicManager {};
    static GameMusicManager s_GameMusic;
    return s_InstalledMusic ? *s_InstalledMusic : s_GameMusic;
}

void MusicManager::Install(MusicManager* manager)
{
    s_InstalledMusic = manager;
}

void MusicManager::Update(const Timestep& timestep)
{
    (void)timestep;
}

void MusicManager::PlayMusic(const Symbol& music, bool flag)
{
    (void)music;
    (void)flag;
}

} // namespace qf::app::sound
