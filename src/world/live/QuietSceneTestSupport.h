// Test support: a scene that is both the game scene and the placed objects'
// scene and answers nothing of its own. Tests derive the scene they need and
// override only what they ask of it.
#pragma once

#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Tile.h"

namespace qf::app::test {

class QuietScene : public ISceneGame, public IPlacedObjectScene {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
};

} // namespace qf::app::test
