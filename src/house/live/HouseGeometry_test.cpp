// Picking rays against a wall panel and against a house's exterior on the
// town map, with the ray's range deciding which hits count.
#include "house/CameraRay.h"
#include "house/live/HouseExternalMesh.h"
#include "house/live/RoomWall.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// Checks which hits count when a picking ray meets a wall panel or a house's box. The helper fills
// a ray from a start, a direction and a distance range, by default 0 to FLT_MAX, and stores the
// direction without normalizing it. The table tests run one such ray a row and compare the hit
// flag; the wall rows also check the distance and the tile reported, or that a miss leaves both
// untouched. A separate test covers a wall's appearance value.
CameraRay HouseGeometryRay(Point3 start, Vector3 direction, float nearDistance = 0.0f, float farDistance = FLT_MAX)
{
    CameraRay ray;
    ray.m_Start = start;
    ray.m_Direction = direction;
    ray.m_Near = nearDistance;
    ray.m_Far = farDistance;
    return ray;
}

// Tiles are 32 units wide and storeys 96 high, so the wall from (0, 0) to (4, 0) spans x 0 to 128
// and y 0 to 96. A ray at x 48 meets tile 1 (48 / 32 = 1.5), x 200 passes its end and y 150 needs
// storey 1. The near bound is exclusive: a hit at distance 100 with near 100 does not count.
TEST(RoomWall, RaysHitThePanelWithinItsEdgesStoreyAndRange)
{
    const Vector3 north(0.0f, 0.0f, -1.0f);
    struct Case {
        const char* what;
        RoomWall wall;
        CameraRay ray;
        bool hit;
        float distance;
        Tile tile;
    } cases[] = {
        {"straight on", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 48, 100), north), true, 100.0f, Tile(1, 0, 0)},
        {"corners given backwards", RoomWall(4, 0, 0, 0, 0), HouseGeometryRay(Point3(120, 10, 100), north), true, 100.0f,
         Tile(3, 0, 0)},
        {"far bound before the wall", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 48, 100), north, 0, 50), false, 0, {}},
        {"near bound at the wall", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 48, 100), north, 100, 500), false, 0, {}},
        {"beside the wall's end", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(200, 48, 100), north), false, 0, {}},
        {"above its storey", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 150, 100), north), false, 0, {}},
        {"on the upper storey", RoomWall(0, 0, 4, 0, 1), HouseGeometryRay(Point3(48, 150, 100), north), true, 100.0f,
         Tile(1, 0, 1)},
        {"behind the ray", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 48, 100), Vector3(0, 0, 1)), false, 0, {}},
        {"parallel", RoomWall(0, 0, 4, 0, 0), HouseGeometryRay(Point3(48, 48, 100), Vector3(1, 0, 0)), false, 0, {}},
        {"along z", RoomWall(3, 1, 3, 5, 0), HouseGeometryRay(Point3(0, 48, 80), Vector3(1, 0, 0)), true, 96.0f, Tile(3, 2, 0)},
    };
    for (Case& c : cases) {
        // Start values that no expected hit produces, so the miss branch can tell an untouched
        // output from a written one.
        float distance = -1.0f;
        Tile tile = Tile::NotSet;
        EXPECT_EQ(c.wall.Intersection(c.ray, distance, tile, false), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
            EXPECT_EQ(tile, c.tile) << c.what;
        } else {
            // A miss writes nothing.
            EXPECT_EQ(distance, -1.0f) << c.what;
            EXPECT_EQ(tile, Tile::NotSet) << c.what;
        }
    }
}

// The literals 1 and 0 pin the numbers behind kCutDown and kHidden, so renumbering them fails
// here.
TEST(BaseWall, AppearanceIsTheValueGiven)
{
    RoomWall wall(0, 0, 1, 0, 0);
    EXPECT_EQ(wall.WallAppearance(), BaseWall::kShown);
    wall.SetWallAppearance(BaseWall::kCutDown);
    EXPECT_EQ(wall.WallAppearance(), 1);
    EXPECT_EQ(RoomWall(0, 0, 1, 0, 0, BaseWall::kHidden).WallAppearance(), 0);
}

// Here the far bound is inclusive: the face at z 0 lies 100 from the start, so far 100 hits and 99
// misses. The ray leaves the box at 200, so near 200 misses. The slanted ray comes down to the
// top, y 50, after 450 steps at x 95, still inside the box's 100.
TEST(HouseExternalMesh, RaysMeetTheBoxWithinTheirRange)
{
    const HouseExternalMesh mesh(Point3(0, 0, 0), Point3(100, 50, 100));
    const Vector3 south(0.0f, 0.0f, 1.0f);
    struct Case {
        const char* what;
        CameraRay ray;
        bool hit;
    } cases[] = {
        {"straight on", HouseGeometryRay(Point3(50, 25, -100), south), true},
        {"far bound short of it", HouseGeometryRay(Point3(50, 25, -100), south, 0, 99), false},
        {"far bound on its face", HouseGeometryRay(Point3(50, 25, -100), south, 0, 100), true},
        {"near bound past it", HouseGeometryRay(Point3(50, 25, -100), south, 200, FLT_MAX), false},
        {"pointing away", HouseGeometryRay(Point3(50, 25, -100), Vector3(0, 0, -1)), false},
        {"parallel above the box", HouseGeometryRay(Point3(50, 80, -100), south), false},
        {"beside the box", HouseGeometryRay(Point3(150, 25, -100), south), false},
        {"starting inside", HouseGeometryRay(Point3(50, 25, 50), south), true},
        {"from above at a slant", HouseGeometryRay(Point3(50, 500, 50), Vector3(0.1f, -1.0f, 0.0f)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mesh.Intersection(c.ray), c.hit) << c.what;
}

} // namespace
} // namespace qf::app
