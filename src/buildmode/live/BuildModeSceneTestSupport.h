// Test support for build mode over a scene: a game scene that is also the
// placed objects' scene, answering every question a test does not care about
// with nothing. Tests derive from it and override what they look at.
#pragma once

#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"
#include "world/live/IPlacedObjectScene.h"

namespace qf::app::test {

class QuietBuildModeScene : public ISceneGame, public IPlacedObjectScene {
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
