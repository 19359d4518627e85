// The game's one-shot sound events and the manager the game reaches.
#include "sound/GameSoundManager.h"

#include <cctype>

namespace qf::app::sound {

namespace {
GameSoundManager* s_InstalledGameSounds = nullptr;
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
