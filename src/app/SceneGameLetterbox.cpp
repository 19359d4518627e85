// What the letterbox asks of the scene: the town map's icons, where the
// collected daily reward shows its money.
#include "app/SceneGame.h"

#include "notifications/ui/GameLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

namespace qf::app {

IconLayer* SceneGame::GetTownMapIconLayer() const
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer != nullptr ? gameLayer->GetTownMapIconLayer() : nullptr;
}

} // namespace qf::app
