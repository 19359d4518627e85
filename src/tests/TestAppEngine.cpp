// The test layer host's save.
#include "TestAppEngine.h"

#include "game/ISceneGame.h"
#include "save/ISaveGame.h"

namespace qf::app {

// Takes one save from the scene to the save game to the callbacks; a failed save leaves the
// callbacks queued for a later one.
bool TestAppEngine::DoSave()
{
    if (!m_SaveGame)
        return false;
    if (m_SceneGame)
        m_SceneGame->Save();
    if (!m_SaveGame->Save())
        return false;
    // Emptied first, so a callback may queue another without disturbing this loop.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(m_SaveCallbacks);
    for (const std::function<void()>& callback : callbacks)
        callback();
    return true;
}

} // namespace qf::app
