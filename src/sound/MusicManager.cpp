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

void MusicManager::SetVolume(float volume)
{
    // Written so that a NaN counts as silence.
    m_Volume = volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
}

} // namespace qf::app::sound
