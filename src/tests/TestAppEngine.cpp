// The test layer host's save.
#include "TestAppEngine.h"

#include "game/ISceneGame.h"
#include "save/ISaveGame.h"

namespace qf::app {

bool TestAppEngine::DoSave()
{
    if (!m_SaveGame)
        return false;
    if (m_SceneGame)
        m_SceneGame->Save();
    return m_SaveGame->Save();
}

} // namespace qf::app
