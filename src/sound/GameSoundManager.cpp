// The game's one-shot sound events and the manager the game reaches.
#include "sound/GameSoundManager.h"

#include <cctype>
#include <utility>
#include <vector>

namespace qf::app::sound {

// One started sound of a handle; the handle drops it when it stops, plays
// again or goes, so the update only ends sounds still wanted.
struct GameSoundManager::AutoSoundHandle::Playing {
    AutoSoundHandle* m_Handle = nullptr;
};

namespace {
GameSoundManager* s_InstalledGameSounds = nullptr;
// The handles' sounds started since the last update, oldest first.
std::vector<std::weak_ptr<GameSoundManager::AutoSoundHandle::Playing>> s_Started;
}

GameSoundManager& GameSoundManager::GetInstance()
{
    struct GameSoundsManager final : GameSoundManager {};
    static GameSoundsManager s_GameSounds;
    return s_InstalledGameSounds ? *s_InstalledGameSounds : s_GameSounds;
}

void GameSoundManager::Install(GameSoundManager* manager)
{
    s_InstalledGameSounds = manager;
}

CString GameSoundManager::EventPathOf(const Symbol& sound)
{
    CString path(sound.GetSymbol().c_str());
    for (char& c : path)
        c = c == '_' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

void GameSoundManager::Load()
{
    m_Loaded = true;
}

void GameSoundManager::PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position)
{
    (void)sound;
    (void)position;
}

void GameSoundManager::PlaySound2D(const Symbol& sound)
{
    (void)sound;
}

} // namespace qf::app::sound

namespace qf::app::sound {

void GameSoundManager::Update(const Timestep& timestep)
{
    (void)timestep;
    // Sounds started by the callbacks end on the next update.
    std::vector<std::weak_ptr<AutoSoundHandle::Playing>> ended;
    ended.swap(s_Started);
    for (const std::weak_ptr<AutoSoundHandle::Playing>& weak : ended) {
        const std::shared_ptr<AutoSoundHandle::Playing> playing = weak.lock();
        if (!playing || playing->m_Handle == nullptr)
            continue;
        AutoSoundHandle& handle = *playing->m_Handle;
        handle.m_Playing.reset();
        // A copy runs: the callback may replace it or let the handle go.
        if (const std::function<void()> callback = handle.m_OnComplete)
            callback();
    }
}

GameSoundManager::AutoSoundHandle::AutoSoundHandle(const AutoSoundHandle& other)
    : m_Sound(other.m_Sound)
    , m_Volume(other.m_Volume)
    , m_Muted(other.m_Muted)
{
}

GameSoundManager::AutoSoundHandle& GameSoundManager::AutoSoundHandle::operator=(const AutoSoundHandle& other)
{
    if (this != &other) {
        Stop();
        m_Sound = other.m_Sound;
        m_Volume = other.m_Volume;
        m_Muted = other.m_Muted;
    }
    return *this;
}

GameSoundManager::AutoSoundHandle::~AutoSoundHandle()
{
    if (m_Playing)
        m_Playing->m_Handle = nullptr;
}

void GameSoundManager::AutoSoundHandle::PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position)
{
    Stop();
    m_Sound = sound;
    m_Playing = std::make_shared<Playing>();
    m_Playing->m_Handle = this;
    // Without updates (a program that never runs its loop) stopped sounds
    // would pile up.
    if (s_Started.size() >= 64)
        std::erase_if(s_Started, [](const std::weak_ptr<Playing>& started) { return started.expired(); });
    s_Started.push_back(m_Playing);
    GameSoundManager::GetInstance().PlaySound(sound, position);
}

void GameSoundManager::AutoSoundHandle::Stop()
{
    m_Sound = Symbol();
    if (m_Playing) {
        m_Playing->m_Handle = nullptr;
        m_Playing.reset();
    }
}

void GameSoundManager::AutoSoundHandle::SetSoundCompleteCallback(std::function<void()> callback)
{
    m_OnComplete = std::move(callback);
}

} // namespace qf::app::sound
