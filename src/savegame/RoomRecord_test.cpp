// Room records over the save's room struct: the "extra" object made with the
// record, the footprint across both "floor" keys, and mesh-built rooms.
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/RoomRecord.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using RoomRecordTest = test::HouseRecordTest;

TEST_F(RoomRecordTest, RecordGivesTheRoomAnExtraObjectAndStoreyZero)
{
    const serialization::Object object = NewStructObject("Room2");
    ASSERT_TRUE(object.IsValid());
    // Shows that the struct starts without "extra", so the check after construction proves that
    // the constructor made it.
    ASSERT_FALSE(object.GetObject("extra").IsValid());
    const RoomRecord room(object);
    EXPECT_TRUE(object.GetObject("extra").IsValid());
    // Nothing has been stored yet, so these expectations pin down what each getter gives for an
    // absent field.
    EXPECT_EQ(room.GetFootprint(), Footprint(0, 0, 0, 0, 0));
    EXPECT_EQ(room.GetWallSurface(), Symbol());
    EXPECT_EQ(room.GetFloorSurface(), Symbol());
    EXPECT_FALSE(room.CreateGeometry());
    EXPECT_TRUE(room.GetRoomMeshes().empty());
    EXPECT_TRUE(room.GetMeshWalls().empty());
    EXPECT_TRUE(room.ShouldPaintWalls());
}

TEST_F(RoomRecordTest, FootprintStoreyGoesToExtraFloorAndSurfaceToFloor)
{
    const serialization::Object object = NewStructObject("Room2");
    RoomRecord room(object);
    // Five different numbers, so that two swapped fields cannot go unnoticed.
    room.SetFootprint(Footprint(2, 3, 4, 5, 6));
    room.SetFloorSurface(Symbol("SURFACE_FLOOR_WOOD"));
    room.SetWallSurface(Symbol("SURFACE_WALL_PAINT"));
    room.SetCreateGeometry(true);

    EXPECT_EQ(room.GetFootprint(), Footprint(2, 3, 4, 5, 6));
    // Reading the raw keys catches a mix-up that the getter and setter share, which the round trip
    // above would hide: the storey 2 must lie in "extra" while the top-level "floor" holds the
    // surface symbol.
    EXPECT_EQ(object.GetObject("extra").Get<int32_t>("floor", -1), 2);
    EXPECT_EQ(object.Get<Symbol>("floor"), Symbol("SURFACE_FLOOR_WOOD"));
    EXPECT_EQ(object.Get<Symbol>("wall"), Symbol("SURFACE_WALL_PAINT"));
    EXPECT_EQ(object.Get<int32_t>("width", 0), 5);
    EXPECT_EQ(object.Get<int32_t>("height", 0), 6);
    EXPECT_TRUE(room.CreateGeometry());
}

TEST_F(RoomRecordTest, MeshBuiltRoomListsItsWallsAndMeshesInOrder)
{
    const serialization::Object object = NewStructObject("Room2");
    serialization::Array walls =
        m_Database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
    // The tens digit tells the field and the units digit the wall: wall 1 holds 1, 11, 21 and 31,
    // so a value read from the wrong place is recognisable.
    for (int index = 0; index < 2; ++index) {
        serialization::Object wall = m_Database.CreateObject();
        wall.Set<int32_t>("x1", index);
        wall.Set<int32_t>("z1", 10 + index);
        wall.Set<int32_t>("x2", 20 + index);
        wall.Set<int32_t>("z2", 30 + index);
        wall.Set("userid", Symbol(index == 0 ? "WALL_FRONT" : "WALL_BACK"));
        walls.Set(index, wall);
    }
    // Set needs a handle that is not const; this copy refers to the same room, so the record built
    // from `object` sees the walls.
    serialization::Object room = object;
    room.Set("mesh_walls", walls);
    // The record has to come before the next line, because its constructor makes the "extra"
    // object that GetObject then only looks up.
    const RoomRecord record(object);
    serialization::Object extra = object.GetObject("extra");
    serialization::Array meshes = extra.GetOrCreateArray("meshes", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 2);
    meshes.Set(0, Symbol("mesh_kitchen"));
    meshes.Set(1, Symbol("mesh_hall"));

    EXPECT_FALSE(record.ShouldPaintWalls());
    const vnstl::vector<RoomRecord::MeshWall> read = record.GetMeshWalls();
    // Stops the test here on a wrong count, before the elements are indexed.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_X1, 0);
    EXPECT_EQ(read[0].m_Z2, 30);
    EXPECT_EQ(read[0].m_UserID, Symbol("WALL_FRONT"));
    EXPECT_EQ(read[1].m_X2, 21);
    EXPECT_EQ(read[1].m_UserID, Symbol("WALL_BACK"));
    const vnstl::vector<Symbol> names = record.GetRoomMeshes();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], Symbol("mesh_kitchen"));
    EXPECT_EQ(names[1], Symbol("mesh_hall"));
}

} // namespace
} // namespace qf::app
