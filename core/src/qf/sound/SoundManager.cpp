// Game music giving way to the user's own music.
#include "qf/sound/SoundManager.h"

#include "qf/PlatformSettings.h"

namespace qf {

void InitFMODAllocator()
{
}

} // namespace qf

namespace qf::sound {

SoundManager* SoundManager::GetSoundManager()
{
    static SoundManager s_Instance;
    return &s_Instance;
}

bool SoundManager::Initialize(uint32_t flags, int channels)
{
    (void)flags;
    (void)channels;
    m_Initialized = true;
    return true;
}

void SoundManager::SetMute(bool mute)
{
    m_Muted = mute;
}

void SoundManager::SetListenerAttributes(const Vectormath::Aos::Vector3& position,
                                         const Vectormath::Aos::Vector3& velocity,
                                         const Vectormath::Aos::Vector3& forward, const Vectormath::Aos::Vector3& up)
{
    m_ListenerPosition = position;
    m_ListenerVelocity = velocity;
    m_ListenerForward = forward;
    m_ListenerUp = up;
}

void SoundManager::Update(const Timestep& timestep)
{
    (void)timestep;
    ++m_UpdateCount;
}

void SoundManager::PlayMusic(const CString& sample)
{
    if (m_Suspended)
        m_Pending = sample;
    else
        m_Playing = sample;
}

void SoundManager::SuspendMusicForUserMusic()
{
    if (m_Suspended)
        return;
    m_Suspended = true;
    m_Pending = m_Playing;
    m_Playing.clear();
}

void SoundManager::ResumeSuspendedMusic()
{
    if (!m_Suspended)
        return;
    m_Suspended = false;
    if (!m_Pending.empty()) {
        m_Playing = m_Pending;
        m_Pending.clear();
    }
}

void SoundManager::StopUserMusic()
{
    // This machine's stand-in for the user's music player is the platform
    // setting; stopping it leaves the speakers to the game.
    PlatformSettings::Get().StoreMusicPlaybackState(0);
    ResumeSuspendedMusic();
}

} // namespace qf::sound
