// HUDZebTrackerPanel's construction from its layout entity.
#include "worldview/ui/HUDZebTrackerPanel.h"

#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IHelpManager.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

HUDZebTrackerPanel::HUDZebTrackerPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : InfoPanel(entity)
{
}

HUDZebTrackerPanel::~HUDZebTrackerPanel() = default;

bool HUDZebTrackerPanel::DoShowTutorialCheck()
{
    ISceneGame* scene = GetGameScene();
    IGoalKeeper* keeper = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    IHelpManager* help = IHelpManager::GetCurrent();
    if (keeper == nullptr || help == nullptr || !keeper->HasGoal(Symbol(GOAL_TUTE_WHISTLEFORZEB)))
        return false;
    return help->TryShowTutorialDialog(Symbol(TUTE_DIALOG_ZEBTRACKER));
}

} // namespace qf::app
