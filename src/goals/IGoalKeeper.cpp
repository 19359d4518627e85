// Finds the goal keeper through the layer host's game scene.
#include "goals/IGoalKeeper.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"

namespace qf::app {

IGoalKeeper* IGoalKeeper::GetCurrent()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    ISceneGame* scene = canvas ? canvas->GetSceneGame() : nullptr;
    return scene ? scene->GetGoalKeeper() : nullptr;
}

} // namespace qf::app
