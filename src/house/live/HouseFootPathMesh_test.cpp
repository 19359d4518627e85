// The lot's footpath: an L of tiles from outside the front door to the road
// path, painted with the footpath bit, ending at the road path.
#include "house/live/HouseFootPathMesh.h"

#include "house/live/HouseTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "worldgrid/Facing.h"

#include <optional>
#include <vector>

namespace qf::app {
namespace {

class HouseFootPathMeshTest : public test::HouseTest {
protected:
    struct Door {
        Tile tile;
        int facing;
    };

    std::shared_ptr<HouseRecord> PathRecord(const std::vector<Footprint>& rooms, std::optional<Door> door,
                                            std::optional<Tile> roadPath)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(2);
        for (const Footprint& room : rooms)
            AddRoom(record, room);
        if (door)
            record->AddObject(Symbol("OBJECT_DOOR_BASIC"), door->tile, Facing::FacingToRotation(door->facing));
        if (roadPath)
            record->AddObject(Symbol("OBJECT_ROAD_PATH"), *roadPath, 0);
        return record;
    }
};

TEST_F(HouseFootPathMeshTest, PathRunsFromOutsideTheFrontDoorAlongTheRowThenTheColumn)
{
    const Footprint room(0, 0, 0, 4, 4);
    const Footprint other(0, 4, 0, 3, 4);
    struct Case {
        const char* name;
        std::vector<Footprint> rooms;
        std::optional<Door> door;
        std::optional<Tile> roadPath;
        std::vector<Tile> tiles;
    };
    const Case cases[] = {
        {"a door in the room's +x wall leaves through it",
         {room},
         Door{Tile(3, 1, 0), 0},
         Tile(6, 3, 0),
         {Tile(4, 1, 0), Tile(5, 1, 0), Tile(6, 1, 0), Tile(6, 2, 0), Tile(6, 3, 0)}},
        {"a door facing along z leaves on the side no room covers",
         {room},
         Door{Tile(1, 0, 0), 1},
         Tile(0, -2, 0),
         {Tile(1, -1, 0), Tile(0, -1, 0), Tile(0, -2, 0)}},
        {"a door outside every room starts on its own tile",
         {},
         Door{Tile(5, 5, 0), 0},
         Tile(5, 5, 0),
         {Tile(5, 5, 0)}},
        {"a door between two rooms opens nowhere outside", {room, other}, Door{Tile(3, 1, 0), 0}, Tile(8, 8, 0), {}},
        {"a door upstairs has no path", {}, Door{Tile(3, 1, 1), 0}, Tile(6, 3, 0), {}},
        {"no door", {room}, std::nullopt, Tile(6, 3, 0), {}},
        {"no road path", {room}, Door{Tile(3, 1, 0), 0}, std::nullopt, {}},
        {"a road path far beyond the lot", {room}, Door{Tile(3, 1, 0), 0}, Tile(100000, 1, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseFootPathMesh path(false);
        // A path laid before is replaced, not extended.
        path.Refresh(PathRecord({}, Door{Tile(9, 9, 0), 0}, Tile(9, 12, 0)));
        ASSERT_TRUE(path.HasGeometry());
        path.Refresh(PathRecord(c.rooms, c.door, c.roadPath));
        EXPECT_EQ(path.GetTiles(), c.tiles);
        EXPECT_EQ(path.HasGeometry(), !c.tiles.empty());
        EXPECT_EQ(path.GetMeshNode(), nullptr);
    }
}

TEST_F(HouseFootPathMeshTest, PaintingAddsTheFootpathBitToThePathTilesOnly)
{
    HouseFootPathMesh path(false);
    path.Refresh(PathRecord({}, Door{Tile(2, 2, 0), 0}, Tile(4, 3, 0)));
    m_World.SetAttribute(Tile(3, 2, 0), 0x81u);
    path.PaintAttributes(m_World);

    EXPECT_EQ(At(2, 2), 0x200u);
    EXPECT_EQ(At(3, 2), 0x281u);
    EXPECT_EQ(At(4, 2), 0x200u);
    EXPECT_EQ(At(4, 3), 0x200u);
    EXPECT_EQ(At(3, 3), 0u);
    EXPECT_EQ(At(4, 4), 0u);
    EXPECT_EQ(At(4, 3, 1), 0u);
}

TEST_F(HouseFootPathMeshTest, DestinationIsTheRoadPathTile)
{
    const HouseFootPathMesh path(false);
    Tile tile = Tile::NotSet;
    EXPECT_FALSE(path.GetDestination(PathRecord({}, Door{Tile(2, 2, 0), 0}, std::nullopt), tile));
    EXPECT_FALSE(path.GetDestination(nullptr, tile));
    EXPECT_EQ(tile, Tile::NotSet);
    // No door is needed for the destination.
    EXPECT_TRUE(path.GetDestination(PathRecord({}, std::nullopt, Tile(7, -3, 0)), tile));
    EXPECT_EQ(tile, Tile(7, -3, 0));
}

} // namespace
} // namespace qf::app
