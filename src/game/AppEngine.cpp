// The game layer host's registration.
#include "game/AppEngine.h"

#include "game/SceneGame.h"
#include "network/OnlineManagerUtils.h"
#include "save/ISaveGame.h"

#include <atomic>

namespace qf::app {

namespace {
// Keeps the host built last in one atomic pointer for GetCanvas, and runs a save in a fixed order:
// the scene's state, the save game's generation, then the callbacks.
std::atomic<AppEngine*> s_AppEngineInstance { nullptr };
} // namespace

AppEngine::AppEngine()
{
    s_AppEngineInstance.store(this);
}

AppEngine::~AppEngine()
{
    // On a mismatch compare_exchange_strong overwrites its first argument, hence the local copy. A
    // host that was replaced finds another pointer in the slot and leaves it registered.
    AppEngine* self = this;
    s_AppEngineInstance.compare_exchange_strong(self, nullptr);
}

AppEngine* AppEngine::GetCanvas()
{
    return s_AppEngineInstance.load();
}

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
