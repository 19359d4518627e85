// The scene a people benchmark's lot stands in: its world, and the neutral
// answer to everything else a person asks of the game scene.
#pragma once

#include "game/ISceneGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

namespace zt::bench {

class PeopleBenchScene : public qf::app::ISceneGame, public qf::app::IPlacedObjectScene {
public:
    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    qf::app::MapObject* CreateObjectOnWorldTile(const qf::app::Symbol&, const qf::app::Tile&, int32_t,
                                                qf::app::Symbol, qf::app::ObjectRecord, bool) override
    {
        return nullptr;
    }
    bool IsTownMapView() const override { return false; }
    qf::app::MapObject* FindZebToLoad(const qf::app::Symbol&) override { return nullptr; }
    void BuildZebModels(qf::app::MapObject&) override {}
    void PlaceLoadedZeb(qf::app::MapObject&, const Vectormath::Aos::Point3&, int, qf::app::MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    qf::app::ZebWorld* GetZebWorld() const override { return m_World; }

    qf::app::ZebWorld* m_World = nullptr;
};

} // namespace zt::bench
