// The stand-in layer host's saving.
#include "app/AppEngine.h"

#include "game/ISceneGame.h"
#include "network/OnlineManagerUtils.h"
#include "save/ISaveGame.h"

namespace qf::app {

bool AppEngine::CanSaveNow() const
{
    return OnlineManagerUtils::CanSaveNow();
}

bool AppEngine::DoSave()
{
    const std::shared_ptr<ISaveGame> saveGame = m_SaveGame;
    if (!saveGame)
        return false;
    if (m_SceneGame)
        m_SceneGame->Save();
    if (!saveGame->Save())
        return false;
    for (const std::function<void()>& callback : m_SaveCallbacks)
        callback();
    return true;
}

} // namespace qf::app
