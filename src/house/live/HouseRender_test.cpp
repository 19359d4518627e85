// The house cut away for the camera and drawn: build mode's switches, the
// camera ray and viewed storey handed to the parts each frame, and the order
// of the house's meshes in the render list.
#include "house/live/HouseSceneTestSupport.h"

#include "house/live/BaseWall.h"
#include "house/live/House.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Transform.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/RendererTestSupport.h"
#include "vectormath/Matrix4.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Drives House::UpdateCameraPos and House::OnRender against the scene's world and reads back what
// the parts were left with. The camera tests place a camera in the world, set its floor, update
// the house and then inspect the roof, attic or walls. The drawing test swaps in a recording
// renderer and compares the resulting list with what the batcher yields alone. The application
// renderer is global, so the fixture remembers the earlier one and puts it back on teardown.
class HouseRenderTest : public test::HouseSceneTest {
protected:
    // The recording renderer is a member of this fixture, so the global pointer must be put back
    // before the fixture is destroyed. The member initializer has already saved the earlier
    // renderer, which makes this correct for tests that never swap it.
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(m_RendererBefore);
        m_World.ClearGameCamera();
        test::HouseSceneTest::TearDown();
    }

    // The scene's camera looks from `eye` at `target`.
    void AimCamera(const Point3& eye, const Point3& target)
    {
        if (!m_World.GetGameCamera())
            m_World.SetGameCamera(std::make_shared<gamecamera::Camera>(std::string()));
        // lookAt gives a world-to-camera matrix, while UpdateCameraPos reads the node as
        // camera-to-world: column 3 as the ray's start and negated column 2 as its direction.
        // Without the inverse both would be wrong.
        m_World.GetGameCamera()->GetWorldTransform()->SetMatrix(
            Vectormath::Aos::orthoInverse(Matrix4::lookAt(eye, target, Vector3(0.0f, 1.0f, 0.0f))));
    }

    // Call this before House::OnRender, which fetches the application renderer anew on each call
    // and leaves out the house's own meshes when there is none.
    void UseRecordingRenderer()
    {
        m_RendererBefore = ::m3g::Renderer::GetApplicationRenderer();
        ::m3g::Renderer::SetApplicationRenderer(&m_Renderer);
    }

    ::m3g::test::RecordingRenderer m_Renderer;
    ::m3g::Renderer* m_RendererBefore = ::m3g::Renderer::GetApplicationRenderer();
};

TEST_F(HouseRenderTest, TheRoofAndTheForcedWallsAreSwitchesThatStartOff)
{
    // ShowRoof does nothing on a house without an internal roof, so the later check for a visible
    // roof also proves that this record builds one.
    House& house = Build(TwoRoomRecord());
    EXPECT_FALSE(house.RoofVisible());
    EXPECT_EQ(house.GetWallMode(), 0);
    house.ShowRoof(true);
    house.ForceShowWalls(true);
    EXPECT_TRUE(house.RoofVisible());
    EXPECT_EQ(house.GetWallMode(), House::kWallModeForceShow);
    house.ShowRoof(false);
    house.ForceShowWalls(false);
    EXPECT_FALSE(house.RoofVisible());
    EXPECT_EQ(house.GetWallMode(), 0);
}

TEST_F(HouseRenderTest, EachFrameHandsTheViewedStoreyToTheRoofAndTheAtticWhenThereIsACamera)
{
    struct Case {
        const char* what;
        bool camera;
        int32_t storey;
    } cases[] = {{"without a camera nothing follows", false, 0}, {"with one the parts follow", true, 1}};
    for (const Case& c : cases) {
        House& house = Build(TwoRoomRecord(2));
        m_World.ClearGameCamera();
        if (c.camera)
            AimCamera(Point3(100.0f, 400.0f, -400.0f), Point3(100.0f, 0.0f, 100.0f));
        // The world is on floor 1 in both cases, so the 0 expected without a camera shows that
        // UpdateCameraPos returned before handing on the storey.
        m_World.SetCurrentFloor(1);
        ASSERT_EQ(m_World.GetCurrentFloor(), 1);
        // The position, angles and time step are ignored, so zeros do: the ray comes from the
        // camera node and the storey from the world.
        house.UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
        EXPECT_EQ(house.GetInternalRoof()->GetStorey(), c.storey) << c.what;
        EXPECT_EQ(house.GetAttic()->GetViewedStorey(), c.storey) << c.what;
        m_World.SetCurrentFloor(0);
    }
}

// From high over the negative-z side, the camera looks across the front
// wall (z = 0) into the rooms: that wall is cut, the walls on the far side
// are not; forced, every wall shows full.
TEST_F(HouseRenderTest, WallsBetweenTheCameraAndTheRoomsAreCutUnlessForcedFull)
{
    House& house = Build(TwoRoomRecord());
    if (house.GetWalls().empty())
        GTEST_SKIP() << "the house builds no walls yet";
    AimCamera(Point3(110.0f, 400.0f, -300.0f), Point3(110.0f, 0.0f, 100.0f));
    m_World.SetCurrentFloor(0);
    // Appearances are read afresh at each call, and a multiset keeps duplicates, so count() gives
    // the number of walls with that appearance.
    const auto appearances = [&house] {
        std::multiset<int> seen;
        for (const House::WallPointer& wall : house.GetWalls())
            seen.insert(wall->GetAppearance());
        return seen;
    };
    house.UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
    const std::multiset<int> following = appearances();
    EXPECT_GT(following.count(BaseWall::WALL_CUT), 0u);
    EXPECT_GT(following.count(BaseWall::WALL_FULL), 0u);
    house.ForceShowWalls(true);
    // The update is repeated after the switch so that the walls are handed the camera again with
    // the forced mode on.
    house.UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
    EXPECT_EQ(appearances().count(BaseWall::WALL_CUT), 0u);
}

// The batcher's meshes first, then the shadow, the footpath and the grass,
// then the attic's and the roof's: each entry's part never comes before the
// part of the entry ahead of it.
TEST_F(HouseRenderTest, TheHouseDrawsItsBatchedMeshesFirstAndTheLotsMeshesAfter)
{
    UseRecordingRenderer();
    struct Case {
        const char* what;
        bool footPath;
    } cases[] = {{"a house without footpath and grass", false}, {"a house with both", true}};
    for (const Case& c : cases) {
        std::shared_ptr<HouseRecord> record = TwoRoomRecord();
        // This single path object is what the case with both relies on: it must give the house its
        // grass as well as its footpath.
        if (c.footPath)
            record->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(7, 7, 0), 0);
        House& house = Build(record);
        EXPECT_EQ(house.GetGrass() != nullptr, c.footPath) << c.what;
        EXPECT_EQ(house.GetFootPath() != nullptr, c.footPath) << c.what;

        ::m3g::RenderNodeList batched;
        // The batcher is rendered alone for reference. House::OnRender starts with the same call,
        // so its list must open with these same meshes in the same order.
        house.GetBatcher().OnRender(batched);
        std::set<const ::m3g::Mesh*> batchedMeshes;
        for (const ::m3g::SortedRenderNode& entry : batched)
            batchedMeshes.insert(entry.mesh);
        const ::m3g::Mesh* grass = house.GetGrass() ? house.GetGrass()->GetMesh() : nullptr;
        const ::m3g::Mesh* footPath = house.GetFootPath() ? house.GetFootPath()->GetMeshNode() : nullptr;
        // Ranks a mesh by its place in the drawing order. The attic's and the roof's meshes share
        // rank 4, so their order relative to each other is not checked.
        const auto part = [&](const ::m3g::Mesh* mesh) {
            if (batchedMeshes.count(mesh) != 0)
                return 0;
            if (mesh == house.GetShadowMesh())
                return 1;
            if (mesh == footPath)
                return 2;
            if (mesh == grass)
                return 3;
            return 4;
        };

        ::m3g::RenderNodeList list;
        house.OnRender(list);
        ASSERT_GE(list.size(), batched.size()) << c.what;
        int last = 0;
        int grassEntries = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i < batched.size()) {
                EXPECT_EQ(list[i].mesh, batched[i].mesh) << c.what << ", entry " << i;
            }
            const int current = part(list[i].mesh);
            // Equal ranks pass because one part may add several entries: 0, 0, 1, 3, 4 is
            // accepted, while 0, 2, 1 fails at the last entry.
            EXPECT_GE(current, last) << c.what << ", entry " << i;
            last = current;
            grassEntries += current == 3 ? 1 : 0;
        }
        // The order check alone would also pass if the grass were never drawn, so its entries are
        // counted too.
        if (c.footPath && grass) {
            EXPECT_GT(grassEntries, 0) << c.what;
        }
    }
}

} // namespace
} // namespace qf::app
