// The flight of a stored object to the inventory button: eased for its
// first half, straight after; its end (or a cancellation midway) counts the
// object in the inventory, takes it off the lot and refreshes a shown
// inventory list, once.
#include "buildmode/live/BuildModeInterpolator.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeTestSupport.h"

#include "TestAppEngine.h"
#include "game/ISceneGame.h"
#include "savegame/BuyCategory.h"
#include "savegame/SaveGame.h"
#include "world/live/MapObjectFootprintTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

// The scene as the flights reach it: the world, and the objects it lets go.
class FlightScene final : public test::BuildModeSceneBase {
public:
    ZebWorld* GetZebWorld() const override { return m_World; }
    void RemoveObject(MapObject* object) override { m_Removed.push_back(object); }

    ZebWorld* m_World = nullptr;
    std::vector<MapObject*> m_Removed;
};

class BuildModeInterpolatorTest : public test::PlacedObjectGridTest {
protected:
    void SetUp() override
    {
        test::PlacedObjectGridTest::SetUp();
        m_Save = std::make_shared<SaveGame>(
            VFS::GetVFS()->OpenInputStream(CString("/content_footprint/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_GameScene.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_GameScene);
        m_Mode.Init(&m_GameScene, &m_World);
    }
    void TearDown() override
    {
        m_Engine.SetSaveGame(nullptr);
        test::PlacedObjectGridTest::TearDown();
    }

    // A hidden chair on tile (3, 4): its centre is its position, so
    // without a camera it flies towards the origin.
    qf::Ref<MapObject> Chair()
    {
        qf::Ref<MapObject> chair = Place("OBJECT_CHAIR_WOOD", Tile(3, 4, 0), 0);
        chair->SetRuntimeFlag(MapObject::kRuntimeFlagHidden, true);
        return chair;
    }
    bool Removed(const MapObject* object) const
    {
        return std::count(m_GameScene.m_Removed.begin(), m_GameScene.m_Removed.end(), object) == 1;
    }
    int Held() const { return m_Save->GetInventory().GetQuantity(Symbol("OBJECT_CHAIR_WOOD")); }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    FlightScene m_GameScene;
    BuildMode m_Mode;
};

TEST_F(BuildModeInterpolatorTest, TheEaseRunsToHalfTimeThenTheTimeItself)
{
    struct Case {
        uint32_t elapsed;
        float progress;
    } cases[] = {{0, 0.0f},      {150, 0.05792f}, {375, 0.5f},  {450, 0.6f},
                 {600, 0.8f},    {750, 1.0f},     {900, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(BuildModeInterpolator::Progress(c.elapsed, 750), c.progress, 1e-5f) << c.elapsed;
}

TEST_F(BuildModeInterpolatorTest, AStoredObjectReachesTheButtonIn750MsAndIsCountedInTheInventory)
{
    test::ScriptedBuildModeScreen layer(&m_Mode);
    layer.SetMode(BuyCategory(BuyCategory::Inventory));
    qf::Ref<MapObject> chair = Chair();
    const int before = Held();

    BuildModeInterpolator flight(&m_Mode, chair.get(), {100, 40, 61, 30});
    EXPECT_EQ(flight.GetTargetX(), 130);
    EXPECT_EQ(flight.GetTargetY(), 55);
    EXPECT_TRUE(chair->GetRuntimeFlag(BuildModeInterpolator::kRuntimeFlagInterpolating));
    EXPECT_FALSE(chair->IsHidden());
    EXPECT_TRUE(chair->IsInView());

    // The first fifth of the time: 0.058 of the way from x 112 to 0.
    EXPECT_FALSE(flight.Update(150));
    EXPECT_NEAR(chair->GetPos().getX(), 105.51296f, 1e-3f);
    // On towards the origin (the object's offset from its tile's centre
    // rides along), and nothing counted before the end.
    float last = chair->GetPos().getX();
    for (int32_t ms : {225, 225, 149}) {
        EXPECT_FALSE(flight.Update(ms)) << ms;
        EXPECT_LT(chair->GetPos().getX(), last) << ms;
        last = chair->GetPos().getX();
        EXPECT_EQ(Held(), before) << ms;
        EXPECT_FALSE(Removed(chair.get())) << ms;
    }
    EXPECT_FALSE(layer.m_RefreshPending);
    EXPECT_TRUE(flight.Update(1));
    // The centre has arrived under the button.
    EXPECT_LE(std::abs(chair->GetCentrePosition().getX()), 16.0f);
    EXPECT_LE(std::abs(chair->GetCentrePosition().getZ()), 16.0f);
    EXPECT_EQ(Held(), before + 1);
    // Off the lot, and the list shows the item.
    EXPECT_TRUE(Removed(chair.get()));
    EXPECT_TRUE(layer.m_RefreshPending);
    EXPECT_EQ(flight.GetObject(), nullptr);
    // Once completed it stays completed.
    flight.Cancel();
    EXPECT_TRUE(flight.Update(16));
    EXPECT_EQ(Held(), before + 1);
}

TEST_F(BuildModeInterpolatorTest, CancellingMidwayCompletesTheMoveAtOnce)
{
    struct Case {
        const char* what;
        bool withLayer;
        BuyCategory shown;
        bool refreshed;
    } cases[] = {
        {"the inventory shown", true, BuyCategory(BuyCategory::Inventory), true},
        {"another category shown", true, BuyCategory(BuyCategory::Kitchen), false},
        {"no screen", false, BuyCategory(), false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<test::ScriptedBuildModeScreen> layer;
        if (c.withLayer) {
            layer = std::make_unique<test::ScriptedBuildModeScreen>(&m_Mode);
            layer->SetMode(c.shown);
        }
        m_GameScene.m_Removed.clear();
        qf::Ref<MapObject> chair = Chair();
        const int before = Held();
        BuildModeInterpolator flight(&m_Mode, chair.get(), {0, 0, 10, 10});
        EXPECT_FALSE(flight.Update(300)) << c.what;
        flight.Cancel();
        EXPECT_EQ(Held(), before + 1) << c.what;
        EXPECT_TRUE(Removed(chair.get())) << c.what;
        if (layer) {
            EXPECT_EQ(layer->m_RefreshPending, c.refreshed) << c.what;
        }
        flight.Cancel();
        EXPECT_EQ(Held(), before + 1) << c.what;
        EXPECT_TRUE(Removed(chair.get())) << c.what;
    }
}

// An edit that notes, when it is undone, whether the flight had landed.
class StoreEdit final : public BuildModeHistory::Action {
public:
    StoreEdit(BuildMode* buildMode, std::function<void()> atRollback)
        : Action(buildMode), m_AtRollback(std::move(atRollback))
    {
    }
    void Perform() override {}
    void Rollback() override { m_AtRollback(); }

private:
    std::function<void()> m_AtRollback;
};

TEST_F(BuildModeInterpolatorTest, UndoingDuringTheFlightLandsItFirst)
{
    test::ScriptedBuildModeScreen layer(&m_Mode);
    layer.SetInventoryButtonBounds({0, 0, 20, 20});
    m_Mode.Activate();
    ASSERT_NE(m_Mode.GetHistory(), nullptr);
    qf::Ref<MapObject> chair = Chair();
    const int before = Held();
    bool landedFirst = false;
    m_Mode.GetHistory()->PushAction(new StoreEdit(&m_Mode, [&] {
        landedFirst = Held() == before + 1 && !m_Mode.IsAnythingInterpolating() && Removed(chair.get());
    }));
    m_Mode.AddInterpolator(chair.get());
    ASSERT_TRUE(m_Mode.IsInterpolating(chair.get()));
    m_Mode.Update(300);
    EXPECT_EQ(Held(), before);

    m_Mode.GetHistory()->UndoLastStep();
    EXPECT_TRUE(landedFirst);
    EXPECT_EQ(Held(), before + 1);
    m_Mode.Deactivate();
    EXPECT_EQ(Held(), before + 1);
}

} // namespace
} // namespace qf::app
