// The house-shapes fixture set read back: every house record of the set with
// its rooms, pools, doors and windows as the plan geometry's tests expect.
#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RoomRecord.h"
#include "worldgrid/Facing.h"

#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Loads the fixture file into memory, parses it as a database and walks its houses in step with a
// hand-written table, so a house is matched by position and its ID is checked after that. Rooms,
// pools and objects are gathered into vectors and compared whole, which makes their order part of
// the expectation. Failures that would leave later steps nothing to work on end the test, while
// other mismatches are reported and the walk goes on. A last check looks at the tiles on both
// sides of two doors.
struct HouseShapePlaced {
    Symbol type;
    Tile tile;
    int32_t rotation;
    // Comparing the object vectors needs this; type, tile and rotation must all match.
    bool operator==(const HouseShapePlaced&) const = default;
};

struct HouseShape {
    const char* id;
    int32_t floors;
    std::vector<Footprint> rooms;
    std::vector<Footprint> pools;
    std::vector<HouseShapePlaced> objects;
    // Rows that leave this out expect the default width; only the last row of the table sets
    // another.
    const char* paverWidth = "SURFACE_PAVER_WIDTH_1";
};

TEST(HouseShapes, EveryHouseReadsBackWithItsRoomsPoolsDoorsAndWindows)
{
    std::ifstream file(ZT_HOUSE_SHAPES_DIR "/data/house_shapes.sb", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration. A file that cannot be opened yields an empty string, which the next check
    // catches.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "the house-shapes fixture is not built";
    serialization::Database database;
    // The bytes are declared before the database and the stream, so they outlive both.
    MemoryInputStream input(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(database.Load(input));

    // Rows must stand in the fixture's order, and the door check below relies on the doors and
    // windows row staying at index 5.
    const HouseShape shapes[] = {
        {"HOUSE_SHAPE_ONE_ROOM", 1, {Footprint(0, 0, 0, 4, 3)}, {}, {}},
        {"HOUSE_SHAPE_TWO_ROOMS", 1, {Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 2, 3)}, {}, {}},
        {"HOUSE_SHAPE_L", 1, {Footprint(0, 0, 0, 4, 2), Footprint(0, 0, 2, 2, 2)}, {}, {}},
        {"HOUSE_SHAPE_COURTYARD",
         1,
         {Footprint(0, 0, 0, 6, 2), Footprint(0, 0, 4, 6, 2), Footprint(0, 0, 2, 2, 2), Footprint(0, 4, 2, 2, 2)},
         {},
         {}},
        {"HOUSE_SHAPE_TWO_STOREYS", 2, {Footprint(0, 0, 0, 4, 4), Footprint(1, 0, 0, 3, 4)}, {}, {}},
        {"HOUSE_SHAPE_DOORS_WINDOWS",
         1,
         {Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3)},
         {},
         {{Symbol("OBJECT_DOOR_BASIC"), Tile(1, 3, 0), 180},
          {Symbol("OBJECT_DOOR_BASIC"), Tile(2, 1, 0), 90},
          {Symbol("OBJECT_WINDOW_BASIC"), Tile(0, 1, 0), 270},
          {Symbol("OBJECT_WINDOW_BASIC"), Tile(4, 0, 0), 180},
          {Symbol("OBJECT_WINDOW_BASIC_DOUBLE"), Tile(5, 1, 0), 90}}},
        {"HOUSE_SHAPE_LONE_POOL", 1, {}, {Footprint(0, 0, 0, 4, 3)}, {}},
        {"HOUSE_SHAPE_POOL_GROUP",
         1,
         {},
         {Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3), Footprint(0, 6, 1, 2, 1)},
         {}},
        {"HOUSE_SHAPE_POOL_GARDEN",
         1,
         {Footprint(0, 0, 0, 4, 3)},
         {Footprint(0, 6, 3, 3, 2), Footprint(0, 9, 3, 2, 4), Footprint(0, 11, 7, 1, 1)},
         {{Symbol("OBJECT_PLANT_TREE_TALLFIR"), Tile(15, 14, 0), 0},
          {Symbol("OBJECT_PLANT_TREE_CHERRYBLOSSOM"), Tile(2, 12, 0), 0}},
         "PAVER_WIDTH_03"},
    };
    const serialization::Array houses = database.GetRoot().GetArray("houses");
    // Ends the test on a different count, since the loop indexes the table with the fixture's size
    // and would otherwise run past its end.
    ASSERT_EQ(houses.Size(), int(std::size(shapes)));
    for (int index = 0; index < houses.Size(); ++index) {
        const HouseShape& shape = shapes[index];
        HouseRecord house(houses.GetObject(index));
        EXPECT_EQ(house.GetID(), Symbol(shape.id));
        EXPECT_EQ(house.GetFloors(), shape.floors) << shape.id;
        std::vector<Footprint> rooms;
        for (int i = 0; i < house.GetRoomCount(); ++i)
            rooms.push_back(house.GetRoom(i)->GetFootprint());
        EXPECT_EQ(rooms, shape.rooms) << shape.id;
        std::vector<Footprint> pools;
        for (int i = 0; i < house.GetPoolCount(); ++i) {
            const HouseRecord::PoolPointer pool = house.GetPool(i);
            pools.push_back(pool->GetFootprint());
            // Every pool of the set must also yield geometry, not just read back.
            EXPECT_TRUE(pool->CreateGeometry()) << shape.id;
            // Shapes without pools never get here, so their paver width is not compared.
            EXPECT_EQ(pool->GetPaverWidth(), Symbol(shape.paverWidth)) << shape.id;
        }
        EXPECT_EQ(pools, shape.pools) << shape.id;
        std::vector<HouseShapePlaced> objects;
        for (int i = 0; i < house.GetObjectCount(); ++i) {
            const ObjectRecord object = house.GetObject(i);
            // The table holds this facing in degrees; the door check takes the enum form instead,
            // as the tile offsets need it.
            objects.push_back({object.GetType(), object.GetPosition(), object.GetFacing()});
        }
        EXPECT_EQ(objects, shape.objects) << shape.id;
    }

    // The doors are what their names say: the first has one side in a room
    // (an outer door), the second both (an inner door).
    HouseRecord doors(houses.GetObject(5));
    // Counts how many of a door's two tiles, its own and the one it faces, lie in a room: 0, 1 or
    // 2.
    const auto sidesInRooms = [&doors](int index) {
        const ObjectRecord door = doors.GetObject(index);
        const Tile tile = door.GetPosition();
        const int facing = door.GetFacingEnum();
        const Tile front(tile.m_X + Facing::GetOffsetX(facing), tile.m_Z + Facing::GetOffsetZ(facing), tile.m_Floor);
        return int(doors.GetRoomAt(tile) != nullptr) + int(doors.GetRoomAt(front) != nullptr);
    };
    // This door's tile (1, 3) lies just past the rooms, which cover z 0 to 2, so the one side
    // counted is the tile it faces.
    EXPECT_EQ(sidesInRooms(0), 1);
    EXPECT_EQ(sidesInRooms(1), 2);
}

} // namespace
} // namespace qf::app
