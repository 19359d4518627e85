// The record of the game's one-shot sound events.
#include "sound/GameSoundManager.h"

#include "vectormath/Point3.h"

#include <cctype>

namespace qf::app::sound {

GameSoundManager& GameSoundManager::GetInstance()
{
    static GameSoundManager s_Instance;
    return s_Instance;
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
    m_Played.push_back(PlayedSound{EventPathOf(sound), true, position.getX(), position.getY(), position.getZ()});
}

void GameSoundManager::PlaySound2D(const Symbol& sound)
{
    m_Played.push_back(PlayedSound{EventPathOf(sound), false});
}

} // namespace qf::app::sound
