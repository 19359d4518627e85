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

void MusicManager::AddHardwareMusicMapping(const Symbol& music, const CString& track, const CString& file)
{
    (void)file;
    m_MusicTable[music].m_Tracks.push_back(track);
}

void MusicManager::SetMusicRestartInterval(const Symbol& music, float seconds)
{
    m_MusicTable[music].m_RestartInterval = seconds;
}

const MusicManager::MusicSampleData* MusicManager::GetMusicSampleData(const Symbol& music) const
{
    const auto found = m_MusicTable.find(music);
    return found == m_MusicTable.end() ? nullptr : &found->second;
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
