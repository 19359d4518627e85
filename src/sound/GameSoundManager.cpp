// The game's sound effects by symbol over the engine's sound manager, and the
// handles that play one sound each.
#include "sound/GameSoundManager.h"

#include "qf/sound/Sound.h"
#include "qf/sound/SoundManager.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cctype>
#include <utility>

namespace qf::app::sound {

namespace {

GameSoundManager* s_InstalledGameSounds = nullptr;

const char kSoundProject[] = "/published/sound/sound.fev";

} // namespace

GameSoundManager::GameSoundManager(qf::sound::SoundManager* engine)
    : m_SoundManager(engine ? engine : qf::sound::SoundManager::GetSoundManager())
{
}

GameSoundManager::~GameSoundManager() = default;

GameSoundManager& GameSoundManager::GetInstance()
{
    struct GameSoundsManager final : GameSoundManager {};
    // Made on first use, under the language's guard for local statics, and
    // kept to the end of the process: handles of objects that outlive the
    // game's shutdown still reach it.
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

const CString& GameSoundManager::GetEventPath(const Symbol& sound)
{
    const auto found = m_EventPaths.find(sound);
    if (found != m_EventPaths.end())
        return found->second;
    return m_EventPaths.emplace(sound, EventPathOf(sound)).first->second;
}

void GameSoundManager::Load()
{
    // Over an engine that did not start nothing loads, and nothing plays.
    m_Loaded = m_SoundManager->LoadEventProject(CString(kSoundProject));
}

bool GameSoundManager::IsLoaded() const
{
    return m_Loaded && m_SoundManager->IsInitialized();
}

void GameSoundManager::PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position)
{
    if (!IsLoaded())
        return;
    using Vectormath::Aos::Vector3;
    m_SoundManager->PlaySound(GetEventPath(sound).c_str(), 1.0f, Vector3(position), Vector3(0.0f, 0.0f, 0.0f),
                              Vector3(0.0f, 1.0f, 0.0f));
}

void GameSoundManager::PlaySound2D(const Symbol& sound)
{
    PlaySound(sound, Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

std::shared_ptr<qf::sound::Sound> GameSoundManager::GetSound(const Symbol& sound)
{
    if (!IsLoaded())
        return nullptr;
    return m_SoundManager->CreateSound(GetEventPath(sound).c_str());
}

void GameSoundManager::SetVolume(float volume)
{
    // Written so that a NaN counts as silence.
    m_Volume = volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
    m_SoundManager->SetVolume("sfx", m_Volume);
}

// ---- Handles ----

GameSoundManager::AutoSoundHandle::AutoSoundHandle(const AutoSoundHandle& other)
    : m_SoundSymbol(other.m_SoundSymbol)
    , m_Volume(other.m_Volume)
    , m_Muted(other.m_Muted)
{
}

GameSoundManager::AutoSoundHandle& GameSoundManager::AutoSoundHandle::operator=(const AutoSoundHandle& other)
{
    if (this != &other) {
        Reset();
        m_SoundSymbol = other.m_SoundSymbol;
        m_Volume = other.m_Volume;
        m_Muted = other.m_Muted;
    }
    return *this;
}

GameSoundManager::AutoSoundHandle::~AutoSoundHandle()
{
    Reset();
}

void GameSoundManager::AutoSoundHandle::PlaySound(const Symbol& sound, const Vectormath::Aos::Point3& position)
{
    // A loop asked for again keeps playing.
    if (sound == m_SoundSymbol && m_Sound && m_Sound->GetLength() < 0.0f)
        return;
    // The sound replaced hears no end of its own.
    if (m_Sound)
        m_Sound->SetCompletionHandler(nullptr);
    m_Sound = GameSoundManager::GetInstance().GetSound(sound);
    if (!m_Sound)
        return;
    m_Sound->Set3DPosition(Vectormath::Aos::Vector3(position));
    m_Sound->Play();
    m_Sound->SetCompletionHandler([this](qf::sound::Sound* ended) { ClearSoundHandle(ended); });
    m_SoundSymbol = sound;
}

void GameSoundManager::AutoSoundHandle::Stop()
{
    if (m_Sound)
        m_Sound->Stop(false);
}

void GameSoundManager::AutoSoundHandle::StopIfLooping()
{
    if (m_Sound && !(m_Sound->GetLength() >= 0.0f))
        m_Sound->Stop(false);
}

void GameSoundManager::AutoSoundHandle::Mute(bool mute)
{
    m_Muted = mute;
    if (m_Sound)
        m_Sound->Mute(mute);
}

void GameSoundManager::AutoSoundHandle::SetVolume(float volume)
{
    m_Volume = volume;
    if (m_Sound)
        m_Sound->SetVolume(volume);
}

void GameSoundManager::AutoSoundHandle::SetSoundCompleteCallback(std::function<void()> callback)
{
    m_OnComplete = std::move(callback);
}

void GameSoundManager::AutoSoundHandle::ClearSoundHandle(qf::sound::Sound* sound)
{
    // The handle's sound holds the closure that called this: it goes when
    // this call is done, not before.
    std::shared_ptr<qf::sound::Sound> ended;
    if (sound && sound == m_Sound.get())
        ended = std::move(m_Sound);
    // A copy runs: the callback may replace it or let the handle go.
    if (const std::function<void()> callback = m_OnComplete)
        callback();
}

void GameSoundManager::AutoSoundHandle::Reset()
{
    m_SoundSymbol = Symbol();
    if (!m_Sound)
        return;
    m_Sound->SetCompletionHandler(nullptr);
    m_Sound.reset();
}

} // namespace qf::app::sound
