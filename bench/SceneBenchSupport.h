// What the game scene's benchmark programs share: a running new game from
// this build's published content, made in the run's folder.
#pragma once

#include "RunFolderSupport.h"

#include "savegame/SaveGame.h"
#include "app/AppEngine.h"
#include "game/Time.h"
#include "symbols/Tweaks.h"

#include <memory>
#include <string>

namespace zt::bench {

// Mounts the published content and the run folder's save and temporary
// folders, then makes a new game from the template, running, with real time
// off so that the clock moves only when a benchmark moves it, and an engine
// over it. False when the save file or the game cannot be made.
inline bool PrepareRunningNewGame(const std::string& folder, std::shared_ptr<qf::app::SaveGame>& save,
                                  std::unique_ptr<qf::app::AppEngine>& engine)
{
    if (!MountRunFolder(folder))
        return false;
    qf::app::Tweaks::DISABLE_REAL_TIME = true;
    qf::app::Time::m_Time.SetWaitingForServer(false);
    qf::app::Time::m_Time.SetLoadPending(false);
    save = std::make_shared<qf::app::SaveGame>();
    if (!save->IsLoaded())
        return false;
    save->SetExistence(qf::app::SaveGame::kGameRunning);
    engine = std::make_unique<qf::app::AppEngine>();
    engine->SetSaveGame(save);
    return true;
}

} // namespace zt::bench
