// The world's town-map houses, storeys and lookups: storey changes and the
// camera, the lot's bounds, outside doors, object records of the shown house
// (none on the town map), and houses painted onto and off the town grid.
#include "world/live/ZebWorld.h"

#include "house/live/House.h"
#include "house/live/HouseExternalMesh.h"
#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Drives a real world through a scene that only counts camera calls and can lift the lot bounds.
// The fixture makes that scene current around each test, and its helper builds a house record,
// registers it with the world and prepares it as the shown lot. Tests of storeys, bounds and
// object records work on that lot and switch to the town map by preparing it; the door and
// town-house tests pass their own records straight to the world. A lot has to be registered before
// it is prepared, and attribute layers are set after the preparation.
class TownScene : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    void SetCameraLookAt(MapObject* object) override
    {
        ++m_LookAtChanges;
        m_LookAt = object;
    }
    // The world calls this once at the end of each storey change, so the count tells whether a
    // change took place.
    void IgnoreNextCameraNavigation() override { ++m_NavigationIgnored; }
    // When true, the world answers every bounds question with yes before it looks at the lot's
    // size.
    bool AreLotBoundsLifted() const override { return m_BoundsLifted; }

    int m_LookAtChanges = 0;
    MapObject* m_LookAt = nullptr;
    int m_NavigationIgnored = 0;
    bool m_BoundsLifted = false;
};

class ZebWorldTown : public test::HouseRecordTest {
protected:
    void SetUp() override
    {
        HouseRecordTest::SetUp();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    // Undoes the set-up in reverse order. The fixture's members are destroyed after this, so the
    // world goes away with no current scene.
    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(nullptr);
        HouseRecordTest::TearDown();
    }

    // Shows a lot of the size and storeys, whose record the world reads.
    std::shared_ptr<HouseRecord> ShowLot(int32_t width, int32_t height, int32_t floors)
    {
        // The sizes are written into the object before the record is built from it.
        serialization::Object object = NewHouse("HOUSE_TEST");
        object.GetObject("extra").Set<int32_t>("lot_width", width);
        object.GetObject("extra").Set<int32_t>("lot_height", height);
        auto record = std::make_shared<HouseRecord>(object);
        record->SetFloors(floors);
        // The id given here is the one the preparation looks up on the next line.
        m_World.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr,
                              std::make_shared<House>(record, &m_World)});
        m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
        // One layer of the lot's size for each storey, 0 to floors - 1.
        for (int32_t storey = 0; storey < floors; ++storey)
            m_World.SetAttributeLayer(storey, width, height);
        return record;
    }
    HouseRecord::RoomPointer AddRoom(HouseRecord& house, const Footprint& footprint)
    {
        return house.AddRoom(footprint, Symbol("SURFACE_FLOOR_WOOD"), Symbol("SURFACE_WALL_WHITE"));
    }

    // Declared before the world, so it is destroyed after it.
    TownScene m_Scene;
    ZebWorld m_World;
};

// A request is clamped first and compared with the current storey afterwards, so an out-of-range
// request may turn out to be no change at all.
TEST_F(ZebWorldTown, SetCurrentFloorClampsToTheStoreysAndOnlyAChangeMovesTheCamera)
{
    struct Case {
        const char* name;
        int32_t from;
        int32_t asked;
        int32_t storey;
        bool changed;
    };
    // With three storeys the range is 0 to 2. Asking for 7 from 0 lands on 2 and counts as a
    // change; asking for 3 from 2 also gives 2, which is already current, so the camera stays.
    const Case cases[] = {
        {"the storey already current", 1, 1, 1, false},
        {"above the top storey", 0, 7, 2, true},
        {"below 0", 2, -3, 0, true},
        {"one up", 0, 1, 1, true},
        {"the top storey asked from the top", 2, 3, 2, false},
    };
    ShowLot(18, 18, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_World.SetCurrentFloor(c.from);
        ASSERT_EQ(m_World.GetCurrentFloor(), c.from);
        // Reset after moving to the starting storey, since that move may itself have been counted.
        m_Scene.m_LookAtChanges = 0;
        m_Scene.m_NavigationIgnored = 0;
        m_World.SetCurrentFloor(c.asked);
        EXPECT_EQ(m_World.GetCurrentFloor(), c.storey);
        EXPECT_EQ(m_Scene.m_LookAtChanges, c.changed ? 1 : 0);
        EXPECT_EQ(m_Scene.m_NavigationIgnored, c.changed ? 1 : 0);
    }
    // Stepping up from the top asks for 3 and is clamped back to 2; stepping down then gives 1.
    m_World.SetCurrentFloor(2);
    m_World.IncrementCurrentFloor();
    EXPECT_EQ(m_World.GetCurrentFloor(), 2);
    m_World.DecrementCurrentFloor();
    EXPECT_EQ(m_World.GetCurrentFloor(), 1);
}

// Unlike a direct storey request, following a height must leave the camera's look-at object alone,
// though a change still makes the scene ignore one camera navigation.
TEST_F(ZebWorldTown, UpdateFloorFromPositionTakesTheStoreyOfTheHeightAndLeavesTheLookAt)
{
    struct Case {
        float y;
        int32_t from;
        int32_t storey;
        int navigationIgnored;
    };
    // With two storeys, a height below the ground gives storey 0 and one far above the roof gives
    // the top storey, 1. The last case stays on its storey, so nothing is counted.
    const Case cases[] = {
        {80.0f, 0, 1, 1},
        {-17.0f, 1, 0, 1},
        {500.0f, 0, 1, 1},
        {10.0f, 0, 0, 0},
    };
    ShowLot(18, 18, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        m_World.SetCurrentFloor(c.from);
        m_Scene.m_LookAtChanges = 0;
        m_Scene.m_NavigationIgnored = 0;
        m_World.UpdateFloorFromPosition(Vectormath::Aos::Vector3(0.0f, c.y, 0.0f));
        EXPECT_EQ(m_World.GetCurrentFloor(), c.storey);
        EXPECT_EQ(m_Scene.m_LookAtChanges, 0);
        EXPECT_EQ(m_Scene.m_NavigationIgnored, c.navigationIgnored);
    }
}

TEST_F(ZebWorldTown, TheLotBoundsFollowTheLotSizeOrEighteenTilesWithoutAHouse)
{
    struct Case {
        int32_t x;
        int32_t z;
        bool withoutHouse;
        bool lot30x20;
    };
    // Without a house both axes run from -9 to 8. On a 30 by 20 lot x runs from 9 - 30 = -21 to 8,
    // and z from -9 to 20 - 9 - 1 = 10: width extends the lot towards negative x, height towards
    // positive z. The extreme values must be refused and not wrap round.
    const Case cases[] = {
        {-9, 0, true, true},   {-10, 0, false, true}, {-21, 0, false, true}, {-22, 0, false, false},
        {8, 0, true, true},    {9, 0, false, false},  {0, -9, true, true},   {0, -10, false, false},
        {0, 8, true, true},    {0, 9, false, true},   {0, 10, false, true},  {0, 11, false, false},
        {INT32_MIN, 0, false, false}, {0, INT32_MAX, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        // Returns to the town map, as the case before left a lot shown.
        m_World.PrepareWorldMacromap(false, false);
        EXPECT_EQ(m_World.IsPointInBounds(Tile(c.x, c.z, 0)), c.withoutHouse);
        ShowLot(30, 20, 1);
        EXPECT_EQ(m_World.IsPointInBounds(Tile(c.x, c.z, 0)), c.lot30x20);
        // Lifted bounds admit even the extreme tiles. The flag is cleared again because the scene
        // serves all cases.
        m_Scene.m_BoundsLifted = true;
        EXPECT_TRUE(m_World.IsPointInBounds(Tile(c.x, c.z, 0)));
        m_Scene.m_BoundsLifted = false;
    }
}

// The world answers the bounds from memory: every way the shown lot's size
// changes must reach it.
TEST_F(ZebWorldTown, TheLotBoundsFollowEveryChangeOfTheShownLotSize)
{
    // Probes the two edges that move with the size, one tile inside and one outside. For 30 by 20
    // these are x -21 and -22, and z 10 and 11.
    const auto expectLot = [this](int32_t width, int32_t height) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        EXPECT_TRUE(m_World.IsPointInBounds(Tile(9 - width, 0, 0)));
        EXPECT_FALSE(m_World.IsPointInBounds(Tile(8 - width, 0, 0)));
        EXPECT_TRUE(m_World.IsPointInBounds(Tile(0, height - 10, 0)));
        EXPECT_FALSE(m_World.IsPointInBounds(Tile(0, height - 9, 0)));
    };
    const auto lotObject = [this](const char* id, int32_t width, int32_t height) {
        serialization::Object object = NewHouse(id);
        object.GetObject("extra").Set<int32_t>("lot_width", width);
        object.GetObject("extra").Set<int32_t>("lot_height", height);
        return object;
    };
    m_World.PrepareWorldMacromap(false, false);
    expectLot(18, 18);
    // Preparing a lot shows its house.
    const std::shared_ptr<HouseRecord> record = ShowLot(30, 20, 1);
    expectLot(30, 20);
    // The shown record takes over another lot (a house built or replaced on
    // the town map).
    record->StealHouseFrom(lotObject("HOUSE_SOURCE", 40, 24), CString());
    // House and record are the same objects as before, so only the record's new lot-size revision
    // tells the world to read the size again.
    expectLot(40, 24);
    // Another house shown directly, then none.
    const auto other = std::make_shared<HouseRecord>(lotObject("HOUSE_OTHER", 20, 30));
    // Sets the house without preparing a lot, a second way for the shown record to change.
    m_World.SetHouse(std::make_shared<House>(other, &m_World));
    expectLot(20, 30);
    m_World.SetHouse(nullptr);
    // The world still remembers 20 by 30 here, but without a record it must use the default.
    expectLot(18, 18);
    // Back to the lot, whose record kept the size it took over; then the
    // town map again.
    m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    // The remembered size belongs to the other house by now, so the revision differs and the size
    // is read again.
    expectLot(40, 24);
    m_World.PrepareWorldMacromap(false, false);
    expectLot(18, 18);
}

// The world tries the door's own tile, then the neighbour one up and the one down along the axis
// of its facing, and reports the first without a room. Facings 0 and 2 look along x, the others
// along z.
TEST_F(ZebWorldTown, ADoorIsExternalWhenItsTileOrANeighbourAcrossItsFacingHasNoRoom)
{
    struct Case {
        const char* name;
        Tile door;
        int facing;
        bool secondRoom;
        bool external;
        Tile outside;
    };
    // The room covers x 0..1, z 0; a second room x 2..3, z 0.
    const Case cases[] = {
        {"on storey 1", Tile(1, 0, 1), 0, false, false, Tile::NotSet},
        {"its own tile outside", Tile(5, 5, 0), 0, false, true, Tile(5, 5, 0)},
        {"facing along x, the next tile outside", Tile(1, 0, 0), 0, false, true, Tile(2, 0, 0)},
        {"facing along x, the tile before outside", Tile(0, 0, 0), 2, false, true, Tile(-1, 0, 0)},
        {"facing along z", Tile(1, 0, 0), 1, false, true, Tile(1, 1, 0)},
        {"rooms on both sides", Tile(1, 0, 0), 0, true, false, Tile::NotSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto house = std::make_shared<HouseRecord>(NewHouse("HOUSE_DOORS"));
        AddRoom(*house, Footprint(0, 0, 0, 2, 1));
        // The second room fills x 2, so a door at x 1 has rooms at 0 and 2 and leads nowhere
        // outside.
        if (c.secondRoom)
            AddRoom(*house, Footprint(0, 2, 0, 2, 1));
        ObjectRecord door = house->AddObject(Symbol("OBJECT_DOOR"), c.door, 0);
        // The record's own add takes degrees, while the door check reads the facing number, so the
        // facing is set separately.
        door.SetFacingDir(c.facing);
        // The check writes this tile only when it finds an outside one, so the cases that are not
        // external must still read NotSet.
        Tile outside = Tile::NotSet;
        EXPECT_EQ(m_World.IsExternalDoor(house, door, outside), c.external);
        EXPECT_EQ(outside, c.outside);
    }
}

// The world converts facing numbers to degrees and points to tiles before handing them to the
// shown house's record. On the town map there is no such record, so adding yields an invalid
// object and removing does nothing.
TEST_F(ZebWorldTown, ObjectRecordsGoToTheShownHouseWithTheFacingInDegreesAndNowhereOnTheTownMap)
{
    const std::shared_ptr<HouseRecord> house = ShowLot(18, 18, 1);
    EXPECT_EQ(m_World.GetHouseRecord(), house);
    ObjectRecord added = m_World.AddObject(Symbol("OBJECT_PLANT"), Tile(2, 3, 0), 0);
    ASSERT_TRUE(added.IsValid());
    // Facing 0 is stored as 90 degrees, so a facing number passed on unconverted would show up
    // here.
    EXPECT_EQ(added.GetFacing(), 90);
    EXPECT_EQ(added.GetPosition(), Tile(2, 3, 0));
    // The point at x 100, z 40 falls in tile 3, 1, and facing 2 must survive the way through
    // degrees and back.
    ObjectRecord atPoint = m_World.AddObject(Symbol("OBJECT_PLANT"), Vectormath::Aos::Point3(100.0f, 0.0f, 40.0f), 2);
    EXPECT_EQ(atPoint.GetPosition(), Tile(3, 1, 0));
    EXPECT_EQ(atPoint.GetFacingEnum(), 2);
    EXPECT_EQ(house->GetObjectCount(), 2);
    m_World.RemoveObject(added);
    EXPECT_EQ(house->GetObjectCount(), 1);

    m_World.PrepareWorldMacromap(false, false);
    m_World.SetAttributeLayer(0, 64, 64);
    EXPECT_EQ(m_World.GetHouseID(), Symbol("TOWN"));
    EXPECT_EQ(m_World.GetTopFloor(), 0);
    EXPECT_EQ(m_World.GetHouseRecord(), nullptr);
    EXPECT_FALSE(m_World.AddObject(Symbol("OBJECT_PLANT"), Tile(2, 3, 0), 0).IsValid());
    // The object still exists in the earlier house, whose count must stay at 1: the world acts on
    // the shown house, not on the one the object came from.
    m_World.RemoveObject(atPoint);
    EXPECT_EQ(house->GetObjectCount(), 1);
}

// Follows one house through removal before it was placed, placing, placing again and removal,
// reading the map's bits and the stored mesh after each step.
TEST_F(ZebWorldTown, ATownHouseLeavesItsNoBuildingBitWhenRemovedAndPreparingAgainReplacesItsMesh)
{
    auto house = std::make_shared<HouseRecord>(NewHouse("HOUSE_TOWN"));
    AddRoom(*house, Footprint(0, 0, 0, 2, 2));
    house->SetTownX(0);
    house->SetTownZ(0);
    house->SetTownRot(90);
    m_World.PrepareWorldMacromap(false, false);
    // The layer is set after the town map is prepared and before any house is painted, as the
    // painted bits are read back from it.
    ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));

    // A house with no mesh entry makes the removal return before it paints, so the map stays at 0.
    m_World.RemoveTownHouse(house);
    EXPECT_EQ(m_World.GetAttribute(Tile(0, 0, 0)), 0u);
    EXPECT_EQ(m_World.GetExternalMeshForHouseRecord(house), nullptr);

    m_World.PrepareTownMapHouse(house, nullptr);
    const std::shared_ptr<HouseExternalMesh> first = m_World.GetExternalMeshForHouseRecord(house);
    ASSERT_NE(first, nullptr);
    // The no-building bit and the walls together: 0x100 | 0x78 = 0x178.
    EXPECT_EQ(m_World.GetAttribute(Tile(0, 0, 0)), 0x178u);
    m_World.PrepareTownMapHouse(house, nullptr);
    const std::shared_ptr<HouseExternalMesh> second = m_World.GetExternalMeshForHouseRecord(house);
    ASSERT_NE(second, nullptr);
    // The first mesh is still held by the test, so the new one cannot reuse its address and the
    // comparison is reliable.
    EXPECT_NE(second, first);

    m_World.RemoveTownHouse(house);
    EXPECT_EQ(m_World.GetExternalMeshForHouseRecord(house), nullptr);
    // Removal clears just the wall bits, 0x178 & ~0x78 = 0x100, at two opposite corners of the 2
    // by 2 room.
    for (const Tile& tile : {Tile(0, 0, 0), Tile(1, 1, 0)})
        EXPECT_EQ(m_World.GetAttribute(tile), 0x100u);
    EXPECT_EQ(m_World.GetAttribute(Tile(3, 3, 0)), 0u);
}

} // namespace
} // namespace qf::app
