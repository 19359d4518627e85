// Tiles of world positions, extreme and damaged ones included, tile centres
// back to world points, and the facing table in both directions.
#include "worldgrid/Facing.h"
#include "worldgrid/Tile.h"

#include "vectormath/Point3.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <limits>
#include <vector>

namespace qf::app {
namespace {

// The two ends are the values that positions too far out clamp to, and they serve below as the
// extreme tiles, angles and storeys.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

TEST(Tile, WorldToTileFloorsEachAxisAndClampsDamagedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Tile's arguments run column, row, storey, so the expected order is x, z, y. For (32, 80, 64)
    // that is 32 / 32 = 1, 64 / 32 = 2 and (80 + 16) / 96 = 1. In the row with -16.5 the shifted
    // height is -0.5, which floors to storey -1.
    struct Case {
        float x, y, z;
        Tile expected;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, Tile(0, 0, 0)},
        {31.9f, 79.9f, 63.9f, Tile(0, 1, 0)},
        {32.0f, 80.0f, 64.0f, Tile(1, 2, 1)},
        {-0.5f, -16.0f, -32.0f, Tile(-1, -1, 0)},
        {-1.0f, -16.5f, -33.0f, Tile(-1, -2, -1)},
        {nan, nan, nan, Tile(0, 0, 0)},
        {inf, inf, -inf, Tile(kIntMax, kIntMin, kIntMax)},
        {1e30f, -1e30f, -1e30f, Tile(kIntMax, kIntMin, kIntMin)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldToTile(c.x, c.y, c.z), c.expected) << c.x << " " << c.y << " " << c.z;
        // The Point3 overload has to give the same tile as the three floats, damaged values
        // included.
        EXPECT_EQ(WorldToTile(Vectormath::Aos::Point3(c.x, c.y, c.z)), c.expected);
    }
}

TEST(Tile, TileCentresConvertBackToTheirTileAndStorey)
{
    // A centre lies half a tile in along x and z, but y is the storey's floor height, not its
    // middle. Tile(3, 5, 1) gives 3 * 32 + 16 = 112, 1 * 96 = 96 and 5 * 32 + 16 = 176.
    struct Case {
        Tile tile;
        float x, y, z;
    } cases[] = {
        {Tile(0, 0, 0), 16.0f, 0.0f, 16.0f},
        {Tile(3, 5, 1), 112.0f, 96.0f, 176.0f},
        {Tile(-1, -2, -1), -16.0f, -96.0f, -48.0f},
        {Tile(20, 0, 2), 656.0f, 192.0f, 16.0f},
        {Tile(-1, 2, 1), -16.0f, 96.0f, 80.0f},
        // The far edge of the grid: computed without overflowing.
        {Tile(kIntMax, kIntMin, 0), float(double(kIntMax) * 32 + 16), 0.0f, float(double(kIntMin) * 32 + 16)},
    };
    for (const Case& c : cases) {
        const Vectormath::Aos::Point3 point = TileToWorld(c.tile);
        EXPECT_EQ(point.getX(), c.x);
        EXPECT_EQ(point.getY(), c.y);
        EXPECT_EQ(point.getZ(), c.z);
        // Near 2^36 neighbouring floats lie thousands of units apart, so the half-tile offset of
        // 16 is lost and the point no longer marks one particular tile. The way back is checked
        // for the other cases.
        if (c.tile.m_X != kIntMax) {
            EXPECT_EQ(WorldToTile(point), c.tile);
        }
        // Heights are checked for the far tile as well, since its storey is an ordinary 0.
        EXPECT_EQ(FloorToWorldY(c.tile.m_Floor), c.y);
        EXPECT_EQ(WorldToFloor(c.y), c.tile.m_Floor);
    }
    // A position up to 16 below a floor still stands on that storey.
    EXPECT_EQ(WorldToFloor(80.0f), 1);
    // 79.9 + 16 is 95.9, just short of one storey of 96, while 80 above reaches it.
    EXPECT_EQ(WorldToFloor(79.9f), 0);
    EXPECT_EQ(WorldToFloor(-16.0f), 0);
    EXPECT_EQ(WorldToFloor(-16.1f), -1);
    // Rounding toward zero would put -0.5 into tile 0 and make the tiles beside the origin twice
    // as wide.
    EXPECT_EQ(WorldToTile(-0.5f, 0.0f, -0.5f), Tile(-1, -1, 0));
}

TEST(Tile, ComparesFieldByFieldAndIsSetWhenAnyPartDiffersFromNotSet)
{
    EXPECT_EQ(Tile::Zero, Tile(0, 0, 0));
    EXPECT_NE(Tile(1, 0, 0), Tile(0, 1, 0));
    EXPECT_NE(Tile(0, 0, 1), Tile::Zero);
    EXPECT_EQ(Tile::NotSet, Tile(kIntMax, kIntMax, kIntMax));
    EXPECT_FALSE(Tile::NotSet.IsSet());
    // Each of these has two parts at the NotSet value and one at 0, so a check that looked at just
    // two of the three fields would fail on one of them.
    for (const Tile& set : {Tile::Zero, Tile(kIntMax, kIntMax, 0), Tile(0, kIntMax, kIntMax), Tile(kIntMax, 0, kIntMax)})
        EXPECT_TRUE(set.IsSet()) << set.m_X << " " << set.m_Z << " " << set.m_Floor;
}

TEST(Facing, RotationsNormaliseIntoTheTableAndBack)
{
    // Angles are wrapped by whole turns before the lookup: 450 - 360 is 90, facing 0, and -495 +
    // 360 is -135, facing 6. An angle without a row gives 0, which is also the facing of 90
    // degrees, so the result alone doesn't tell the two apart.
    struct Case {
        int degrees;
        int facing;
    } cases[] = {
        {90, 0}, {0, 1}, {-90, 2}, {180, 3}, {45, 4}, {-45, 5}, {-135, 6}, {135, 7},
        {450, 0}, {-270, 0}, {540, 3}, {360, 1}, {-225, 7}, {315, 5}, {270, 2},
        // The table holds 180, not -180: -180 and what wraps onto it match no
        // row.
        {-180, 0}, {-540, 0}, {-181, 0}, {-495, 6},
        {10, 0}, {30, 0}, {kIntMax, 0}, {kIntMin, 0}, {kIntMax - 7, 0}, {kIntMin + 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Facing::RotationToFacing(c.degrees), c.facing) << c.degrees;
    // The round trip also proves that the facings have distinct rotations: if two shared one, the
    // lookup could return only one of them.
    for (int facing = 0; facing < Facing::kCount; ++facing)
        EXPECT_EQ(Facing::RotationToFacing(Facing::FacingToRotation(facing)), facing);
    // 8 is the first index past the table. The fallback of 0 degrees is the same rotation as that
    // of facing 1.
    for (int outside : {-1, 8, kIntMax, kIntMin})
        EXPECT_EQ(Facing::FacingToRotation(outside), 0) << outside;
}

TEST(WorldGrid, IsAboveFloorAgreesWithTheStoreyOfEveryHeight)
{
    // Storey edges and the floats either side of them, far and damaged
    // heights, against storeys about them and at the ends of the range.
    const float infinity = std::numeric_limits<float>::infinity();
    // Storey edges lie at 96 * n - 16, hence -112, -16, 80, 176 and 272.
    std::vector<float> heights = {-16.0f,  80.0f,     176.0f,    272.0f,   -112.0f,  0.0f,     -0.0f,
                                  79.9f,   1.0e30f,   -1.0e30f,  infinity, -infinity, std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::quiet_NaN()};
    // Right beside an edge the rounding of the conversion decides the storey, so both functions
    // have to round the same way there.
    for (const float edge : {-16.0f, 80.0f, 176.0f, -112.0f}) {
        heights.push_back(std::nextafter(edge, -infinity));
        heights.push_back(std::nextafter(edge, infinity));
    }
    // No height is above the largest storey, because heights clamp to it, yet infinity is above
    // the one before it. A height that is not a number counts as storey 0 and so is above the
    // negative storeys only.
    const int32_t storeys[] = {-2, -1, 0, 1, 2, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() - 1};
    for (const float y : heights)
        for (const int32_t storey : storeys)
            EXPECT_EQ(IsAboveFloor(y, storey), WorldToFloor(y) > storey)
                << "height " << y << ", storey " << storey;
}

} // namespace
TEST(Facing, RotationsAddWrappedAndFacingsStepOneTile)
{
    // Sums wrap into the range above -180 up to and including 180: 170 + 20 = 190 becomes -170,
    // and -90 - 90 becomes 180. Twice kIntMax doesn't fit an int; it leaves 127 per operand after
    // whole turns, and 254 - 360 is -106.
    struct Case {
        int a;
        int b;
        int sum;
    } cases[] = {
        {170, 20, -170}, {-90, -90, 180}, {90, -90, 0}, {0, -90, -90}, {-180, -180, 0}, {-300, -300, 120},
        {kIntMax, kIntMax, -106}, {kIntMin, kIntMin, 104},
    };
    for (const Case& c : cases) {
        const int sum = Facing::MultiplyRotations(c.a, c.b);
        EXPECT_EQ(sum, c.sum) << c.a << " + " << c.b;
        EXPECT_TRUE(sum > -180 && sum <= 180) << sum;
    }
    // The step of each facing points along its rotation (sin, cos).
    for (int facing = 0; facing < Facing::kCount; ++facing) {
        const double radians = Facing::FacingToRotation(facing) * 3.14159265358979323846 / 180.0;
        // Rounding makes a diagonal a full step on both axes: at 45 degrees sine and cosine are
        // about 0.71 and become 1. It also turns the tiny cosine left over at 90 degrees into 0.
        EXPECT_EQ(Facing::GetOffsetX(facing), static_cast<int>(std::lround(std::sin(radians)))) << facing;
        EXPECT_EQ(Facing::GetOffsetZ(facing), static_cast<int>(std::lround(std::cos(radians)))) << facing;
    }
    // A facing outside the table takes no step at all, although its rotation falls back to 0
    // degrees, the direction of facing 1.
    for (int outside : {-1, 8, kIntMin}) {
        EXPECT_EQ(Facing::GetOffsetX(outside), 0);
        EXPECT_EQ(Facing::GetOffsetZ(outside), 0);
    }
}

} // namespace qf::app
