// Walls against the camera: the sight lines that cut a wall away when it
// hides a room floor behind it, the storeys above and below, build mode, and
// a mesh room's wall following its node.
#include "house/live/MeshWall.h"

#include "buildmode/IBuildMode.h"
#include "house/CameraRay.h"
#include "house/live/HouseTestSupport.h"
#include "microedition/m3g/Group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// Build mode as the walls ask it: only whether it is active.
class WallSightBuildMode final : public IBuildMode {
public:
    int GetState() const override { return m_State; }
    void SetCameraTarget(const Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    int m_State = kStateActive;
};

// A camera far above and a little in front (at -z) of row 2: a sight line
// through a point of a wall on row 2's near edge lands a hair beyond the
// point, so the floor tile it meets is the one under the point itself.
const Point3 kAbove(64.0f, 100000.0f, -900.0f);
// The same place between the floor and the lower sample points: every
// sight line rises from it and none meets the floor ahead of the eye.
const Point3 kBelow(64.0f, 20.0f, -900.0f);

class WallSightLinesTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        m_House = std::make_unique<House>(NewRecord(2), &m_World);
    }

    void TearDown() override
    {
        IBuildMode::SetCurrent(nullptr);
        HouseTest::TearDown();
    }

    // Row 2 of the storey from column 0: '#' marks a room floor, anything
    // else none; every other tile of the storey is cleared.
    void PaintRow(const std::string& row, int32_t storey)
    {
        const int keep = ~int(ZebWorld::kAttributeRoomFloor);
        m_World.PaintAttributes(Tile(0, 0, storey), 16, 16, keep, 0);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#')
                m_World.PaintAttributes(Tile(int32_t(x), 2, storey), 1, 1, -1, int(ZebWorld::kAttributeRoomFloor));
    }

    static std::vector<CameraRay> Camera(const Point3& eye)
    {
        CameraRay ray;
        ray.m_Start = eye;
        return {ray};
    }
};

TEST_F(WallSightLinesTest, SightLinesOverTheWallFindTheFloorsBehindIt)
{
    struct Case {
        const char* m_Name;
        const char* m_Row;
        Tile m_From, m_To;
        bool m_Whole;
        Point3 m_Eye;
        bool m_Hides;
    };
    // Corners on row 2's near edge; one tile spans 32 units, the points lie
    // 16 units apart from 16 past the first corner.
    const Case cases[] = {
        {"whole, one tile: half a tile in", "..#.....", {2, 2, 0}, {3, 2, 0}, true, kAbove, true},
        {"whole, one tile: not at its far corner", "...#....", {2, 2, 0}, {3, 2, 0}, true, kAbove, false},
        {"cut, one tile: at its far corner", "...#....", {2, 2, 0}, {3, 2, 0}, false, kAbove, true},
        {"cut, one tile: no further", "....#...", {2, 2, 0}, {3, 2, 0}, false, kAbove, false},
        {"whole, two tiles: not at its far corner", "....#...", {2, 2, 0}, {4, 2, 0}, true, kAbove, false},
        {"cut, two tiles: at and past its far corner", "....#...", {2, 2, 0}, {4, 2, 0}, false, kAbove, true},
        {"whole, backwards: not at its far corner", ".#......", {4, 2, 0}, {2, 2, 0}, true, kAbove, false},
        {"cut, backwards: past its far corner", ".#......", {4, 2, 0}, {2, 2, 0}, false, kAbove, true},
        {"before the first corner: never", ".#......", {2, 2, 0}, {4, 2, 0}, false, kAbove, false},
        {"looking up: no line meets the floor", "################", {2, 2, 0}, {4, 2, 0}, false, kBelow, false},
        {"the floor of the wall's own storey", "..#.....", {2, 2, 1}, {3, 2, 1}, true, kAbove, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        PaintRow(c.m_Row, c.m_From.m_Floor);
        // The other storey has room floor everywhere: it never counts.
        PaintRow("################", 1 - c.m_From.m_Floor);
        MeshWall wall(m_House.get(), c.m_From, c.m_To, Symbol());
        EXPECT_EQ(BaseWall::ShouldHide(&m_World, Camera(c.m_Eye), c.m_Whole, wall.GetFrom(), float(wall.Length()),
                                       wall.Direction()),
                  c.m_Hides);
    }
    PaintRow("################", 0);
    EXPECT_FALSE(BaseWall::ShouldHide(&m_World, {}, false, Tile(2, 2, 0), 2.0f, Vectormath::Aos::Vector3(1, 0, 0)))
        << "no camera";
    EXPECT_FALSE(BaseWall::ShouldHide(nullptr, Camera(kAbove), false, Tile(2, 2, 0), 2.0f,
                                      Vectormath::Aos::Vector3(1, 0, 0)))
        << "no world";
}

TEST_F(WallSightLinesTest, AppearanceByStoreyBuildModeAndSightLines)
{
    struct Case {
        const char* m_Name;
        int32_t m_WallStorey;
        int32_t m_Viewed;
        bool m_BuildMode;
        BaseWall::WallAppearance m_Before;
        BaseWall::WallAppearance m_After;
    };
    // The floor at the wall's far corner: only a cut wall looks that far.
    const Case cases[] = {
        {"storey below the viewed one", 0, 1, false, BaseWall::WALL_CUT, BaseWall::WALL_FULL_NO_TOP},
        {"storey above the viewed one", 1, 0, false, BaseWall::WALL_FULL, BaseWall::WALL_HIDDEN},
        {"whole stays whole", 0, 0, false, BaseWall::WALL_FULL, BaseWall::WALL_FULL},
        {"seen from above counts as whole", 0, 0, false, BaseWall::WALL_FULL_NO_TOP, BaseWall::WALL_FULL},
        {"cut stays cut", 0, 0, false, BaseWall::WALL_CUT, BaseWall::WALL_CUT},
        {"hidden looks as far as cut", 0, 0, false, BaseWall::WALL_HIDDEN, BaseWall::WALL_CUT},
        {"build mode keeps walls whole", 0, 0, true, BaseWall::WALL_CUT, BaseWall::WALL_FULL},
    };
    WallSightBuildMode buildMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        IBuildMode::SetCurrent(c.m_BuildMode ? &buildMode : nullptr);
        PaintRow("...#....", c.m_WallStorey);
        MeshWall wall(m_House.get(), Tile(2, 2, c.m_WallStorey), Tile(3, 2, c.m_WallStorey), Symbol());
        wall.Show(c.m_Before);
        wall.UpdateCameraPos(Camera(kAbove), c.m_Viewed);
        EXPECT_EQ(wall.GetAppearance(), c.m_After);
    }
    // Build mode that is not in its active state leaves the camera to decide.
    buildMode.m_State = 0;
    IBuildMode::SetCurrent(&buildMode);
    PaintRow("..#.....", 0);
    MeshWall wall(m_House.get(), Tile(2, 2, 0), Tile(3, 2, 0), Symbol());
    wall.UpdateCameraPos(Camera(kAbove), 0);
    EXPECT_EQ(wall.GetAppearance(), BaseWall::WALL_CUT);
}

TEST_F(WallSightLinesTest, MeshWallMeasuresItsEdgeAndShowsItsNode)
{
    struct Case {
        Tile m_From, m_To;
        int32_t m_Length;
        float m_DirX, m_DirZ;
    };
    // Diagonal segments are truncated; a segment of no length has no direction.
    const Case cases[] = {
        {{0, 0, 1}, {4, 0, 1}, 4, 1.0f, 0.0f},
        {{4, 2, 1}, {4, 0, 1}, 2, 0.0f, -1.0f},
        {{0, 0, 1}, {3, 3, 1}, 4, 0.70710677f, 0.70710677f},
        {{1, 1, 1}, {1, 1, 1}, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const MeshWall wall(m_House.get(), c.m_From, c.m_To, Symbol("WALL_A"));
        EXPECT_EQ(wall.GetFrom(), c.m_From);
        EXPECT_EQ(wall.GetTo(), c.m_To);
        EXPECT_EQ(wall.Length(), c.m_Length);
        EXPECT_NEAR(wall.Direction().getX(), c.m_DirX, 1e-6f);
        EXPECT_EQ(wall.Direction().getY(), 0.0f);
        EXPECT_NEAR(wall.Direction().getZ(), c.m_DirZ, 1e-6f);
        EXPECT_EQ(wall.Edge().getX(), float(c.m_To.m_X - c.m_From.m_X));
        EXPECT_EQ(wall.Edge().getZ(), float(c.m_To.m_Z - c.m_From.m_Z));
    }

    // A wall whose id names no node of the model only records what it is
    // shown as.
    midp::ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
    node->SetUserID(int(Symbol("WALL_B")));
    MeshWall wall(m_House.get(), Tile(0, 0, 0), Tile(2, 0, 0), Symbol("WALL_A"));
    wall.CacheMeshNodes(node.get());
    EXPECT_EQ(wall.GetNode(), nullptr);
    wall.Show(BaseWall::WALL_CUT);
    EXPECT_EQ(wall.GetAppearance(), BaseWall::WALL_CUT);
    EXPECT_TRUE(node->IsRenderingEnabled());
}

} // namespace
} // namespace qf::app::test
