// The starter household's house as the game sees it on its lot: its rooms
// painted into the grid by the world's painting, its objects placed with
// their footprints from the shipped types, and a person's path from the
// front door to the bed through both rooms.
#include "world/live/MapObjectFootprintTestSupport.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RoomRecord.h"
#include "savegame/SaveGame.h"
#include "world/live/Pathfinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

class StarterHousePath : public PlacedObjectGridTest {
protected:
    void SetUp() override
    {
        PlacedObjectGridTest::SetUp();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/savegames",
                             "/saves_starter_path");
    }

    // The index of the house's room that covers the tile; -1 for none.
    static int RoomIndexAt(const HouseRecord& house, const Tile& tile)
    {
        for (int i = 0; i < house.GetRoomCount(); ++i) {
            const Footprint f = house.GetRoom(i)->GetFootprint();
            if (tile.m_Floor == f.m_Floor && tile.m_X >= f.m_X && tile.m_X < f.m_X + f.m_Width &&
                tile.m_Z >= f.m_Z && tile.m_Z < f.m_Z + f.m_Depth)
                return i;
        }
        return -1;
    }
};

std::string StarterHouseSteps(const std::vector<PathNode>& path)
{
    std::string text;
    for (const PathNode& node : path)
        text += "(" + std::to_string(node.m_Tile.m_X) + "," + std::to_string(node.m_Tile.m_Z) + ") ";
    return text;
}

TEST_F(StarterHousePath, FromTheFrontDoorToTheBedThroughBothRooms)
{
    SaveGame game(VFS::GetVFS()->OpenInputStream(CString("/saves_starter_path/default.sb")));
    ASSERT_TRUE(game.IsLoaded());
    const std::shared_ptr<HouseRecord> house = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
    ASSERT_NE(house, nullptr);
    ASSERT_EQ(house->GetRoomCount(), 2);

    // The record's lot is centred on tile (0, 0), as the world's layers are.
    ASSERT_TRUE(m_World.SetAttributeLayer(0, house->GetLotWidth(), house->GetLotHeight()));
    m_World.ClearAndPaintHouseAttributes(house, false, false);

    // Every object of the record where the record puts it. The front door
    // is the door whose own tile lies outside every room (the door of an
    // outside wall).
    std::vector<qf::Ref<MapObject>> objects;
    Tile frontDoor = Tile::NotSet;
    MapObject* bed = nullptr;
    for (int i = 0; i < house->GetObjectCount(); ++i) {
        const ObjectRecord record = house->GetObject(i);
        qf::Ref<MapObject> object = Place(record.GetType().c_str(), record.GetPosition(), record.GetFacingEnum());
        object->ApplyFootprint(true);
        m_Scene.m_Objects.push_back(object.get());
        if (object->IsType(Symbol("OBJECT_ABSTRACT_DOOR")) && RoomIndexAt(*house, record.GetPosition()) < 0)
            frontDoor = record.GetPosition();
        if (object->IsType(Symbol("OBJECT_BED_DOUBLE")))
            bed = object.get();
        objects.push_back(object);
    }
    ASSERT_FALSE(frontDoor == Tile::NotSet);
    ASSERT_NE(bed, nullptr);
    const int bedPoint = bed->GetWalkableInterestPoint();
    ASSERT_GE(bedPoint, 0);
    const Tile goal = WorldToTile(bed->GetInterestPoint(bedPoint));

    const std::vector<PathNode> path = m_World.GetPathfinding().PathFind(frontDoor, goal, 0, nullptr);
    ASSERT_FALSE(path.empty()) << "from " << frontDoor.m_X << "," << frontDoor.m_Z << " to " << goal.m_X << ","
                               << goal.m_Z;
    EXPECT_EQ(path.back().m_Tile, goal);
    // Through the front door's wall into the living room, past the couch,
    // through the inner door at (7, 4) | (8, 4), and around the bed's foot to
    // the interest point beside it under the window, (10, 2).
    EXPECT_EQ(StarterHouseSteps(path),
              "(-5,-3) (-4,-4) (-3,-4) (-2,-4) (-2,-5) (-1,-5) (-1,-6) (-1,-7) (0,-7) (1,-7) ");

    // Every step goes to a neighbouring walkable tile without crossing a
    // wall, and the walk enters the first room, then the second.
    std::vector<int> rooms;
    Tile from = frontDoor;
    for (const PathNode& node : path) {
        const Tile& to = node.m_Tile;
        EXPECT_LE(std::abs(to.m_X - from.m_X), 1) << StarterHouseSteps(path);
        EXPECT_LE(std::abs(to.m_Z - from.m_Z), 1) << StarterHouseSteps(path);
        EXPECT_TRUE(m_World.IsWorldTileWalkableFrom(from, to, false)) << StarterHouseSteps(path);
        const int room = RoomIndexAt(*house, to);
        if (room >= 0 && (rooms.empty() || rooms.back() != room))
            rooms.push_back(room);
        from = to;
    }
    EXPECT_EQ(rooms, (std::vector<int>{0, 1}));
}

} // namespace
} // namespace qf::app::test
