// Build mode's stand-in: which gesture codes go back to the scene's camera,
// and the state values the scene reads.
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"

#include "app/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Tile.h"
#include "worldgrid/ZebWorld.h"

#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace qf::app {
namespace {

class BuildModeRecordingScene : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    void ProcessInputCameraNavigation(int code, const GameInputEventArg& arg) override
    {
        m_Codes.push_back(code);
        m_Args.push_back(&arg);
    }
    std::vector<int> m_Codes;
    std::vector<const GameInputEventArg*> m_Args;
};

TEST(BuildMode, PlacementFlagsMarkTheObjectAndItsBenchtop)
{
    constexpr uint32_t kInvalid = 0x100000;
    constexpr uint32_t kValid = 0x200000;
    BuildMode mode;
    qf::Ref<MapObject> counter(new MapObject(Symbol("OBJECT_TEST_COUNTER"), Symbol()));
    qf::Ref<MapObject> kettle(new MapObject(Symbol("OBJECT_TEST_KETTLE"), Symbol()));
    counter->SetFlag(ObjectType::BuildBenchtopCreate);
    counter->GetBenchtopChildren().push_back(kettle.get());
    kettle->SetRuntimeFlag(0x1, true);
    struct Case {
        const char* what;
        int call;
        uint32_t flags;
    } cases[] = {
        {"valid", 1, kValid},
        {"invalid", 0, kInvalid},
        {"valid again", 1, kValid},
        {"cleared", -1, 0},
    };
    for (const Case& c : cases) {
        if (c.call < 0)
            mode.ClearValidState(counter.get());
        else
            mode.SetValidState(counter.get(), c.call == 1);
        EXPECT_EQ(counter->GetRuntimeFlags() & (kInvalid | kValid), c.flags) << c.what;
        EXPECT_EQ(kettle->GetRuntimeFlags() & (kInvalid | kValid), c.flags) << c.what;
        EXPECT_TRUE(kettle->GetRuntimeFlag(0x1)) << "other flags stay: " << c.what;
    }
    mode.SetValidState(nullptr, true);
    mode.ClearValidState(nullptr);

    // An object that supplies no benchtop leaves what stands on it alone.
    counter->SetObjectFlags(0);
    mode.SetValidState(counter.get(), false);
    EXPECT_EQ(counter->GetRuntimeFlags() & (kInvalid | kValid), kInvalid);
    EXPECT_EQ(kettle->GetRuntimeFlags() & (kInvalid | kValid), 0u);
    counter->GetBenchtopChildren().clear();
}

// The full rule has tests with the house; here build mode answers with it.
TEST(BuildMode, AnObjectBesideAWallFacingAwayHangsOnIt)
{
    const BuildMode mode;
    qf::Ref<MapObject> shelf(new MapObject(Symbol("OBJECT_TEST_SHELF"), Symbol()));
    shelf->SetFacing(0);
    shelf->SetPos(ZebWorld::TileToWorld(Tile(0, 2, 0)));
    shelf->CenterObject();
    EXPECT_TRUE(mode.IsObjectOnWall(shelf.get(), Tile(0, 0, 0), Tile(0, 4, 0), true));
    EXPECT_TRUE(mode.IsObjectOnWall(shelf.get(), Tile(0, 4, 0), Tile(0, 0, 0), true));
    EXPECT_FALSE(mode.IsObjectOnWall(shelf.get(), Tile(0, 0, 0), Tile(0, 2, 0), true));
    EXPECT_FALSE(mode.IsObjectOnWall(shelf.get(), Tile(1, 0, 0), Tile(1, 4, 0), true));
    EXPECT_FALSE(mode.IsObjectOnWall(nullptr, Tile(0, 0, 0), Tile(0, 4, 0), true));
}

TEST(BuildMode, IsTheWorldsBuildModeFromItsInitUntilItGoes)
{
    ASSERT_EQ(IBuildMode::GetCurrent(), nullptr);
    {
        BuildModeRecordingScene scene;
        BuildMode mode;
        EXPECT_EQ(IBuildMode::GetCurrent(), nullptr);
        mode.Init(&scene, nullptr);
        EXPECT_EQ(IBuildMode::GetCurrent(), &mode);
        EXPECT_EQ(IBuildMode::GetCurrent()->GetState(), BuildMode::kModeInactive);
        {
            // Another build mode that never registered leaves the first in place.
            BuildMode other;
        }
        EXPECT_EQ(IBuildMode::GetCurrent(), &mode);
    }
    EXPECT_EQ(IBuildMode::GetCurrent(), nullptr);
}

} // namespace
} // namespace qf::app
