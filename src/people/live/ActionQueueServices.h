// What the action queue and its entries reach around a person: the scene's
// two faces, its icon layer and goal keeper, and the action definitions.
#pragma once

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/live/ZebObject.h"
#include "world/live/IPlacedObjectScene.h"

namespace qf::app::queue {

// The definition of the action symbol; null for an undefined one.
inline const Action* LookUpAction(const Symbol& action)
{
    ActionFactory* factory = ActionFactory::m_Instance;
    return factory ? factory->GetAction(action) : nullptr;
}

inline bool HasActionFlag(const Action* action, uint32_t flag)
{
    return action && action->HasFlag(flag);
}

inline bool IsAction(const Action* action, SymbolConstant id)
{
    return action && action->GetID() == Symbol(id);
}

// The person's scene as placed objects reach it, and its icon layer.
inline IPlacedObjectScene* PlacedScene(const ZebObject& person)
{
    return person.GetPlacedObjectScene();
}

inline IconLayer* Icons(const ZebObject& person)
{
    const IPlacedObjectScene* scene = person.GetPlacedObjectScene();
    return scene ? scene->GetIconLayer() : nullptr;
}

// Build mode is the scene's state 7.
inline bool InBuildMode(const ZebObject& person)
{
    const IPlacedObjectScene* scene = PlacedScene(person);
    return scene && scene->GetSceneState() == 7;
}

} // namespace qf::app::queue
