// Choosing the music: random tracks of music symbols, restarts after their
// interval, stereos over the background music and one-off music over both.
#include "sound/MusicManager.h"

#include "game/Random.h"
#include "qf/Timestep.h"
#include "qf/sound/SoundManager.h"
#include "symbols/SymbolConstants.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <string>

namespace qf::app::sound {

namespace {

MusicManager* s_InstalledMusic = nullptr;

// Set on a placed object while its stereo is switched on.
constexpr uint32_t kStereoOnFlag = 0x40;

} // namespace

MusicManager::MusicManager(qf::sound::SoundManager* engine)
    : m_SoundManager(engine ? engine : qf::sound::SoundManager::GetSoundManager())
    , m_Self(std::make_shared<MusicManager*>(this))
{
    // The engine outlives a test's manager: its handler must not call a
    // manager that is gone.
    std::weak_ptr<MusicManager*> self = m_Self;
    m_SoundManager->SetHardwareMusicEndedHandler([self] {
        if (const std::shared_ptr<MusicManager*> manager = self.lock())
            (*manager)->OnEnded();
    });
}

MusicManager::~MusicManager() = default;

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

// ---- The music table ----

void MusicManager::AddHardwareMusicMapping(const Symbol& music, const CString& track, const CString& file)
{
    m_MusicTable[music].m_Tracks.push_back(track);
    if (!file.empty())
        m_SoundManager->GetHardwareMusicTable()[track.c_str()] = file.c_str();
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

// ---- Playing ----

void MusicManager::PlayRandomTrack(const Symbol& music)
{
    const auto found = m_MusicTable.find(music);
    if (found == m_MusicTable.end()) {
        m_CurrentMusic = Symbol();
        return;
    }
    m_CurrentMusic = music;
    // An interval given without tracks has nothing to pick from.
    const std::vector<CString>& tracks = found->second.m_Tracks;
    if (tracks.empty())
        return;
    PlayMusic(tracks[size_t(Random::GetInt(0, int(tracks.size())))]);
}

void MusicManager::PlayMusic(const CString& track)
{
    if (!track.empty())
        m_SoundManager->StartMusic(track, false, qf::sound::SoundManager::kDefaultMusicPriority);
    // Switching waits for the end of the track the engine fades out. A play
    // that replaced none (after a cue, over no track, the same track, or a
    // track held back for the user's music) has no such end to come: kept
    // switching, the new track's own end would be taken for it and the
    // music would never restart.
    m_State = m_State != kStateNone && m_SoundManager->IsHardwareMusicFadingOut() ? kStateSwitching : kStatePlaying;
    m_CurrentTrack = track;
}

void MusicManager::PlayMusic(const Symbol& music, bool oneOff)
{
    if (oneOff) {
        m_OneOff = true;
        PlayRandomTrack(music);
        return;
    }
    // Asked again for the background that is set, or for one that a stereo
    // keeps waiting: what plays goes on, and so does its being one-off, so
    // that a jingle still gives way to the background when it ends.
    if (music == m_BackgroundMusic)
        return;
    m_BackgroundMusic = music;
    if (!m_Stereos.empty())
        return;
    m_OneOff = false;
    PlayRandomTrack(music);
}

void MusicManager::PlayCurrentMusic()
{
    m_SoundManager->StartMusic(m_CurrentTrack, false, qf::sound::SoundManager::kDefaultMusicPriority);
}

void MusicManager::PlayStereo(IMapObject* stereo)
{
    if (!stereo || !stereo->IsType(Symbol(OBJECT_ABSTRACT_STEREO)))
        return;
    std::erase_if(m_Stereos, [stereo](const StereoSoundData& on) { return on.m_Stereo == stereo; });
    const Symbol channel = stereo->GetStereoChannel2D();
    if (channel.IsEmpty())
        return;
    m_OneOff = false;
    PlayRandomTrack(channel);
    m_Stereos.push_back(StereoSoundData{stereo, channel});
}

void MusicManager::StopStereo(IMapObject* stereo, bool returnToBackground)
{
    const auto found = std::find_if(m_Stereos.begin(), m_Stereos.end(),
                                    [stereo](const StereoSoundData& on) { return on.m_Stereo == stereo; });
    if (found == m_Stereos.end())
        return;
    m_Stereos.erase(found);
    if (!m_Stereos.empty() && m_Stereos.back().m_Stereo->GetRuntimeFlag(kStereoOnFlag)) {
        PlayRandomTrack(m_Stereos.back().m_Channel);
        return;
    }
    if (returnToBackground)
        PlayRandomTrack(m_BackgroundMusic);
}

// ---- Volume ----

void MusicManager::SetVolume(float volume)
{
    // Written so that a NaN counts as silence.
    m_Volume = volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
    m_SoundManager->SetVolume("music", m_Volume);
}

void MusicManager::BeQuiet()
{
    m_Volume = 0.0f;
    m_SoundManager->SetVolume("music", 0.0f);
}

// ---- Ends and restarts ----

void MusicManager::OnEnded()
{
    const MusicSampleData* entry = GetMusicSampleData(m_CurrentMusic);
    if (m_State != kStateSwitching && entry) {
        m_RestartCountdown = entry->m_RestartInterval;
        m_State = kStateWaitingToRestart;
    } else {
        m_State = kStatePlaying;
    }
}

void MusicManager::Update(const Timestep& timestep)
{
    if (m_State != kStateWaitingToRestart)
        return;
    m_RestartCountdown -= float(timestep.GetMilliseconds()) * 0.001f;
    if (m_RestartCountdown > 0.0f)
        return;
    if (m_OneOff) {
        m_OneOff = false;
        PlayRandomTrack(m_Stereos.empty() ? m_BackgroundMusic : m_Stereos.back().m_Channel);
    } else {
        PlayRandomTrack(m_CurrentMusic);
    }
    // After the play, whose switching state does not hold here.
    m_State = kStatePlaying;
}

} // namespace qf::app::sound
