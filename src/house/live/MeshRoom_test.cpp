// A mesh room: its walls from the record's segments (those off the room
// ignored), its meshes found by user id and shown by storey, and the
// room-floor bit kept only inside the outline of its walls.
#include "house/live/MeshRoom.h"

#include "house/CameraRay.h"
#include "house/live/HouseTestSupport.h"
#include "house/live/MeshWall.h"
#include "microedition/m3g/Group.h"
#include "qf/serialization/Array.h"
#include "savegame/RoomRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

struct MeshRoomSegment {
    int32_t x1;
    int32_t z1;
    int32_t x2;
    int32_t z2;
    const char* userId;
};

class MeshRoomTest : public test::HouseTest {
protected:
    // A room record on storey 1 with the segments as "mesh_walls" and the
    // meshes as "extra"."meshes".
    HouseRecord::RoomPointer MeshRoomRecord(const Footprint& footprint, const std::vector<MeshRoomSegment>& segments,
                                            const std::vector<const char*>& meshes)
    {
        m_Record = NewRecord(2);
        HouseRecord::RoomPointer room = m_Record->AddRoom(footprint, Symbol(kFloor), Symbol(kWall));
        serialization::Array walls = m_SaveDatabase.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0),
                                                                int(segments.size()));
        for (size_t i = 0; i < segments.size(); ++i) {
            serialization::Object wall = m_SaveDatabase.CreateObject();
            wall.Set<int32_t>("x1", segments[i].x1);
            wall.Set<int32_t>("z1", segments[i].z1);
            wall.Set<int32_t>("x2", segments[i].x2);
            wall.Set<int32_t>("z2", segments[i].z2);
            wall.Set("userid", Symbol(segments[i].userId));
            walls.Set(int(i), wall);
        }
        serialization::Object object = room->GetRecordObject();
        object.Set("mesh_walls", walls);
        serialization::Array ids = object.GetObject("extra").GetOrCreateArray(
            "meshes", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(meshes.size()));
        for (size_t i = 0; i < meshes.size(); ++i)
            ids.Set(int(i), Symbol(meshes[i]));
        return room;
    }

    // A node of the scene tree with the symbol's user id.
    ::m3g::Group* AddNode(::m3g::Group& parent, const char* userId)
    {
        auto* node = new ::m3g::Group();
        node->SetUserID(userId ? int(Symbol(userId)) : 0);
        parent.AddChild(node);
        return node;
    }

    // The room-floor bit of the storey's tiles from (0, 0), as rows of '#'
    // (set) and '.' (clear).
    std::string RoomBits(int32_t width, int32_t depth, int32_t storey) const
    {
        std::string map;
        for (int32_t z = 0; z < depth; ++z) {
            for (int32_t x = 0; x < width; ++x)
                map += (At(x, z, storey) & ZebWorld::kAttributeRoomFloor) != 0 ? '#' : '.';
            map += '\n';
        }
        return map;
    }

    std::shared_ptr<HouseRecord> m_Record;
};

// An L of walls inside the 4 x 4 room at (0, 0): the quarter at (2, 2) lies
// outside it. One wall has no node of its own.
const std::vector<MeshRoomSegment> kMeshRoomL = {
    {0, 0, 4, 0, "WALL_A"}, {4, 0, 4, 2, ""}, {4, 2, 2, 2, "WALL_C"},
    {2, 2, 2, 4, "WALL_D"}, {2, 4, 0, 4, "WALL_E"}, {0, 4, 0, 0, "WALL_F"},
    // Off the room: a damaged entry, which would flip every tile left of it.
    {9, 0, 9, 4, "WALL_G"},
};

TEST_F(MeshRoomTest, TilesOutsideTheLOfMeshWallsLoseTheirRoomFloorBit)
{
    const HouseRecord::RoomPointer record = MeshRoomRecord(Footprint(1, 0, 0, 4, 4), kMeshRoomL, {});
    m_World.PaintRoomAttributes(record);
    ASSERT_EQ(RoomBits(6, 5, 1), "####..\n####..\n####..\n####..\n......\n");
    House house(m_Record, &m_World);
    const MeshRoom room(&house, record, nullptr);
    EXPECT_EQ(RoomBits(6, 5, 1), "####..\n####..\n##....\n##....\n......\n");
    EXPECT_TRUE(room.IsMeshRoom());
    // The segments on the room, on its storey, in the record's order.
    ASSERT_EQ(room.GetMeshWalls().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const MeshWall& wall = *room.GetMeshWalls()[i];
        EXPECT_EQ(wall.GetFrom(), Tile(kMeshRoomL[i].x1, kMeshRoomL[i].z1, 1)) << i;
        EXPECT_EQ(wall.GetTo(), Tile(kMeshRoomL[i].x2, kMeshRoomL[i].z2, 1)) << i;
        EXPECT_EQ(wall.GetUserId(), Symbol(kMeshRoomL[i].userId)) << i;
        EXPECT_FALSE(wall.IsExterior());
        EXPECT_FALSE(wall.IsAttic());
    }
}

TEST_F(MeshRoomTest, AFootprintBeyondTheLotCostsNoMoreThanTheLot)
{
    const HouseRecord::RoomPointer record =
        MeshRoomRecord(Footprint(1, -1000000000, -1000000000, 2000000000, 2000000000), {}, {});
    m_World.PaintAttributes(Tile(0, 0, 1), 4, 4, -1, int(ZebWorld::kAttributeRoomFloor));
    House house(m_Record, &m_World);
    // Without walls no tile is inside: the lot's tiles lose the bit.
    const MeshRoom room(&house, record, nullptr);
    EXPECT_EQ(RoomBits(4, 4, 1), "....\n....\n....\n....\n");
}

TEST_F(MeshRoomTest, MeshesAndWallsFindTheirNodesAndShowByStoreyAndAppearance)
{
    const HouseRecord::RoomPointer record = MeshRoomRecord(Footprint(1, 0, 0, 4, 4), kMeshRoomL, {"MESH_A", "MESH_B"});
    midp::ReferenceCountedPointer<::m3g::Group> scene(new ::m3g::Group());
    ::m3g::Group* meshA = AddNode(*scene, "MESH_A");
    ::m3g::Group* group = AddNode(*scene, nullptr);
    AddNode(*group, "MESH_B");
    ::m3g::Group* lastMeshB = AddNode(*group, "MESH_B");
    ::m3g::Group* wallA = AddNode(*group, "WALL_A");
    AddNode(*scene, "MESH_NOT_LISTED");
    House house(m_Record, &m_World);
    MeshRoom room(&house, record, scene.get());
    EXPECT_EQ(room.GetMeshNode(Symbol("MESH_A")), meshA);
    EXPECT_EQ(room.GetMeshNode(Symbol("MESH_B")), lastMeshB);
    EXPECT_EQ(room.GetMeshNode(Symbol("MESH_NOT_LISTED")), nullptr);
    EXPECT_EQ(room.GetMeshWalls()[0]->GetNode(), wallA);
    // The wall without an id takes none of the scene's unnamed nodes.
    EXPECT_EQ(room.GetMeshWalls()[1]->GetNode(), nullptr);

    const std::vector<CameraRay> rays(1);
    struct Case {
        int32_t storey;
        bool shown;
    } storeys[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : storeys) {
        room.UpdateCameraPos(rays, c.storey);
        EXPECT_EQ(meshA->IsRenderingEnabled(), c.shown) << c.storey;
        EXPECT_EQ(lastMeshB->IsRenderingEnabled(), c.shown) << c.storey;
    }

    MeshWall& wall = *room.GetMeshWalls()[0];
    struct Appearance {
        BaseWall::WallAppearance appearance;
        bool shown;
    } appearances[] = {{BaseWall::WALL_HIDDEN, false},
                       {BaseWall::WALL_CUT, false},
                       {BaseWall::WALL_FULL, true},
                       {BaseWall::WALL_FULL_NO_TOP, true}};
    for (const Appearance& a : appearances) {
        wall.Show(a.appearance);
        EXPECT_EQ(wall.GetAppearance(), a.appearance);
        EXPECT_EQ(wallA->IsRenderingEnabled(), a.shown) << a.appearance;
    }
}

} // namespace
} // namespace qf::app
