// The progress dialogs' shared checks and texts.
#include "contextmenus/ui/ProgressDialogDetours.h"

#include "contextmenus/ui/HouseOptionsScene.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "qf/scene2dnew/TextNode.h"

namespace qf::app {

// Holds two independent helpers: one asks the house scene's goal keeper about the spending goal,
// the other sets a node's text.
bool IsProgressForceSpendGoalActive()
{
    ISceneGame* scene = HouseScene();
    const IGoalKeeper* goals = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    return goals != nullptr && goals->IsForceSpendLPGoalActive();
}

void ShowProgressText(const std::shared_ptr<scene2d_new::Node>& node, const String& text)
{
    // The cast gives null for an empty pointer as well as another node class.
    if (const auto textNode = std::dynamic_pointer_cast<scene2d_new::Text>(node))
        textNode->SetText(text);
}

} // namespace qf::app
