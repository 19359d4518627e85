// The magnify control's zoom-in moves the camera to the player's Zeb through
// the current game scene, and does nothing without one.
#include "worldview/ui/MagnifyWidget.h"

#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

namespace {

class FindMyZebScene final : public qf::app::ISceneGame {
public:
    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    void SetFindMyZebCameraLookat() override { ++m_Calls; }
    qf::app::MapObject* CreateObjectOnWorldTile(const qf::app::Symbol&, const qf::app::Tile&, int32_t, qf::app::Symbol,
                                                qf::app::ObjectRecord, bool) override
    {
        return nullptr;
    }

    int m_Calls = 0;
};

TEST(MagnifyWidget, ZoomInLooksForThePlayersZebInTheScene)
{
    qf::app::MagnifyWidget widget(nullptr);
    widget.ZoomIn();  // no layer host: nothing to ask

    qf::app::TestAppEngine engine;
    widget.ZoomIn();  // no scene

    FindMyZebScene scene;
    engine.SetSceneGame(&scene);
    widget.ZoomIn();
    EXPECT_EQ(scene.m_Calls, 1);
}

} // namespace
