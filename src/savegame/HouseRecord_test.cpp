// House records over houses of the save's own structs: defaults, the room
// and pool lists kept equal to their arrays, placed objects and their types,
// the car, textures, and taking over or emptying a lot.
#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/RoomRecord.h"
#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace qf::app {
namespace {

using test::HouseObjectTypesBuilder;

// Each test gets a new fixture whose SetUp loads the template database again, so houses made in
// one test never reach another. Tests whose results depend on object types must call
// LoadHouseTypes first; the others run without it. The two static helpers only read the house they
// are given.
class HouseRecordTest : public test::HouseRecordTest {
protected:
    // The types the house tests place: a footpath with its own textures, an
    // abstract trash can, cars and priced furniture.
    void LoadHouseTypes()
    {
        HouseObjectTypesBuilder types;
        serialization::Object path = types.AddType("OBJECT_ROAD_PATH");
        // The extra object has to be made in the builder's own database, since it becomes a field
        // of an entry there and not of the save in m_Database.
        serialization::Object pathExtra = types.GetDatabase().CreateObject();
        pathExtra.Set("footpath_texture", CString("texture_path_cobbles.m3g"));
        path.Set("extra", pathExtra);
        types.AddType("OBJECT_ABSTRACT_TRASHCAN");
        types.AddType("OBJECT_TRASHCAN_BASIC", "OBJECT_ABSTRACT_TRASHCAN", true);
        // The cars have neither a supertype nor the BuildSelectable flag, so GetUniqueObjectCount
        // must pass over them.
        types.AddType("OBJECT_CAR_RED");
        types.AddType("OBJECT_CAR_BLUE");
        types.AddType("OBJECT_ABSTRACT_SEAT");
        // The last two numbers are price and quality. The gold seat has the higher price (500
        // against 50) and the fine seat the higher quality (3 against 1), so ordering by quality
        // gives a different winner than ordering by price.
        types.AddPricedType("OBJECT_SEAT_GOLD", "OBJECT_ABSTRACT_SEAT", 500, 1);
        types.AddPricedType("OBJECT_SEAT_FINE", "OBJECT_ABSTRACT_SEAT", 50, 3);
        // Dearer and of higher quality than the other seats, but unlocked only at level 40: a
        // search that ignored the lock would answer 900.
        types.AddPricedType("OBJECT_SEAT_LOCKED", "OBJECT_ABSTRACT_SEAT", 900, 9, 40);
        types.AddPricedType("OBJECT_LAMP_DEAR", nullptr, 2000, 5);
        types.AddType("OBJECT_STOOL", nullptr, true);
        LoadTypes(types);
    }

    // Types of the objects, in array order.
    static std::vector<Symbol> Types(const HouseRecord& house)
    {
        std::vector<Symbol> types;
        for (int index = 0; index < house.GetObjectCount(); ++index)
            types.push_back(house.GetObject(index).GetType());
        return types;
    }

    // The rooms list and the array agree, record by element.
    static void ExpectRoomsMirrorArray(const HouseRecord& house)
    {
        // The array is fetched anew on each call because StealHouseFrom can give the house another
        // "extra" object, and an array handle kept from before would then describe the old lot.
        const serialization::Array rooms = house.GetRecordObject().GetObject("extra").GetArray("rooms");
        ASSERT_EQ(house.GetRoomCount(), rooms.Size());
        for (int index = 0; index < rooms.Size(); ++index) {
            // This stops the helper before a null record is dereferenced. An ASSERT returns only
            // from the helper, so the calling test still runs on after the failure.
            ASSERT_NE(house.GetRoom(index), nullptr);
            EXPECT_EQ(house.GetRoom(index)->GetRecordObject(), rooms.GetObject(index)) << index;
        }
        // The index equal to the size is the first one outside the list and must give null.
        EXPECT_EQ(house.GetRoom(rooms.Size()), nullptr);
    }
};

TEST_F(HouseRecordTest, AbsentFieldsReadTheirDefaults)
{
    // A house without an "extra" object, and one with an empty one.
    serialization::Object bare = NewStructObject("House2");
    // Both houses must read alike: a missing "extra" object counts the same as one without fields,
    // and neither may make a getter fail.
    for (const serialization::Object& object : {bare, NewHouse()}) {
        HouseRecord house(object);
        EXPECT_EQ(house.GetFloors(), 1);
        EXPECT_EQ(house.GetLotWidth(), 18);
        EXPECT_EQ(house.GetLotHeight(), 18);
        EXPECT_EQ(house.GetRoomCount(), 0);
        EXPECT_EQ(house.GetObjectCount(), 0);
        EXPECT_EQ(house.GetHouseCar(), Symbol());
        EXPECT_EQ(house.GetMeshName(), CString());
        EXPECT_EQ(house.GetSurname(), String());
        EXPECT_FALSE(house.IsCommunityLot());
        EXPECT_FALSE(house.ShouldRelocateCots());
        EXPECT_FALSE(house.GetPoolCleanerFixApplied());
        EXPECT_FALSE(house.HasMeshWalls());
        EXPECT_FALSE(house.GetObject(0).IsValid());
        // A negative index is outside the array just as index 0 is in an empty one, so both give
        // an invalid record.
        EXPECT_FALSE(house.GetObject(-1).IsValid());
        EXPECT_EQ(house.GetRoom(0), nullptr);
        EXPECT_EQ(house.GetPool(-1), nullptr);
        EXPECT_FALSE(house.GetCarObjectRecord().IsValid());
    }
}

TEST_F(HouseRecordTest, TownRotationIsReportedAQuarterTurnBack)
{
    HouseRecord house(NewHouse());
    // 450 gives 360, not 0, so the result is not wrapped into one turn. The smallest int comes
    // back unchanged, because taking 90 from it would overflow, which is undefined for signed
    // integers.
    struct Case {
        int stored;
        int reported;
    } cases[] = {{90, 0}, {0, -90}, {-90, -180}, {450, 360}, {std::numeric_limits<int>::min(), std::numeric_limits<int>::min()}};
    for (const Case& c : cases) {
        house.SetTownRot(c.stored);
        EXPECT_EQ(house.GetTownRot(), c.reported) << c.stored;
    }
}

TEST_F(HouseRecordTest, AmbientAnimationIsFixedForTheClubAndSwimmingCentre)
{
    struct Case {
        const char* id;
        Symbol expected;
    } cases[] = {
        {"CLUB", Symbol(ANIM_MM_AMBIENT)},
        {"SWIMMINGCENTER", Symbol(ANIM_IDLE)},
        {"HOUSE_TEST", Symbol("ANIM_LOT_BREEZE")},
    };
    for (const Case& c : cases) {
        serialization::Object object = NewHouse(c.id);
        // All three houses store the same animation. The first two ids must override it, and only
        // HOUSE_TEST reads the field.
        object.Set("animation", Symbol("ANIM_LOT_BREEZE"));
        EXPECT_EQ(HouseRecord(object).GetAmbientAnimation(), c.expected) << c.id;
    }
}

TEST_F(HouseRecordTest, SurnameFallsBackToItsTextOnlyWhenEmpty)
{
    serialization::Object object = NewHouse();
    // The record works on the same data as `object`, so a field set through `object` later in the
    // test is seen by the record without building it again.
    HouseRecord house(object);
    EXPECT_EQ(house.GetSurname(), String());
    // A text id no table holds has the empty text.
    object.Set("surname_symbol", Symbol("STRING_TEST_NO_SUCH_SURNAME"));
    EXPECT_EQ(house.GetSurname(), String());
    // "surname_symbol" is still set here, so the result shows that a surname that is not empty
    // wins over it.
    house.SetSurname(String(L"Ashby"));
    EXPECT_EQ(house.GetSurname(), String(L"Ashby"));
}

TEST_F(HouseRecordTest, RemovingTheFirstOfThreeRoomsRepointsTheOthers)
{
    HouseRecord house(NewHouse());
    std::vector<HouseRecord::RoomPointer> added;
    for (int index = 0; index < 3; ++index) {
        // The footprint's arguments are floor, x, z, width and depth, so the rooms stand side by
        // side at x 0, 4 and 8.
        added.push_back(house.AddRoom(Footprint(0, index * 4, 0, 4, 4), Symbol("SURFACE_FLOOR_WOOD"),
                                      Symbol("SURFACE_WALL_PAINT")));
        // Checking after every add also covers the earlier records, which must still match their
        // elements once the array has grown.
        ExpectRoomsMirrorArray(house);
    }
    // The middle room has its geometry made before the removal moves it from index 1 to index 0.
    EXPECT_TRUE(added[1]->CreateGeometry());

    // Removing index 0 moves the others down: added[1] must become room 0 and still read x 4, and
    // the last room becomes room 1 with x 8. The shared pointers handed out earlier stay the same
    // records; only the elements they refer to change place.
    house.RemoveRoom(added[0]);
    ExpectRoomsMirrorArray(house);
    ASSERT_EQ(house.GetRoomCount(), 2);
    EXPECT_EQ(house.GetRoom(0), added[1]);
    EXPECT_EQ(house.GetRoom(0)->GetFootprint(), Footprint(0, 4, 0, 4, 4));
    EXPECT_EQ(house.GetRoom(1)->GetFootprint(), Footprint(0, 8, 0, 4, 4));

    // A record the house does not hold, or one whose element is gone, changes nothing.
    house.RemoveRoom(added[0]);
    house.RemoveRoom(nullptr);
    ExpectRoomsMirrorArray(house);
    serialization::Array rooms = house.GetRecordObject().GetObject("extra").GetArray("rooms");
    // Shortening the array directly leaves the house with two records but one element. The record
    // at index 1 then has nothing to remove, so RemoveRoom must leave both the array and the list
    // as they are.
    rooms.Resize(1);
    house.RemoveRoom(added[2]);
    EXPECT_EQ(rooms.Size(), 1);
    EXPECT_EQ(house.GetRoom(1), added[2]);
}

TEST_F(HouseRecordTest, PoolsArrayIsMadeOnFirstUseAndFollowsAddsAndRemoves)
{
    serialization::Object object = NewHouse();
    const serialization::Object extra = object.GetObject("extra");
    // The test means something only if the field is absent at the start, so a template that
    // already had it stops the test here.
    ASSERT_FALSE(extra.HasField("pools"));
    HouseRecord house(object);
    // This call is not const: once it has returned, the extra object holds a real, empty "pools"
    // array.
    EXPECT_EQ(house.GetPoolCount(), 0);
    ASSERT_TRUE(extra.GetArray("pools").IsValid());
    EXPECT_EQ(extra.GetArray("pools").Size(), 0);

    const HouseRecord::PoolPointer first =
        house.AddPool(Footprint(1, 2, 3, 4, 5), 0.5f, Symbol("SURFACE_POOL"), Symbol("SURFACE_PAVER"), Symbol("PAVER_1"));
    const HouseRecord::PoolPointer second =
        house.AddPool(Footprint(0, 9, 9, 2, 2), 0.0f, Symbol("SURFACE_POOL_DARK"), Symbol(), Symbol());
    EXPECT_EQ(house.GetPoolCount(), 2);
    // The pool was asked for on floor 1 but reads back floor 0, while x, z, width and depth are
    // kept.
    EXPECT_EQ(first->GetFootprint(), Footprint(0, 2, 3, 4, 5));
    // 0.5 has an exact binary form, so comparing the floats for equality is sound.
    EXPECT_EQ(first->GetDirtiness(), 0.5f);
    EXPECT_EQ(first->GetPaverWidth(), Symbol("PAVER_1"));
    EXPECT_TRUE(first->CreateGeometry());

    house.RemovePool(first);
    EXPECT_EQ(house.GetPoolCount(), 1);
    EXPECT_EQ(house.GetPool(0), second);
    // After the removal the second pool's record must refer to element 0, the place the first pool
    // had.
    EXPECT_EQ(second->GetRecordObject(), extra.GetArray("pools").GetObject(0));
    EXPECT_EQ(second->GetPoolSurface(), Symbol("SURFACE_POOL_DARK"));
    EXPECT_EQ(house.GetPool(1), nullptr);
}

TEST_F(HouseRecordTest, RoomAtTileUsesHalfOpenRangesOnEachAxis)
{
    HouseRecord house(NewHouse());
    const HouseRecord::RoomPointer ground = house.AddRoom(Footprint(0, 2, 3, 4, 5), Symbol(), Symbol());
    const HouseRecord::RoomPointer upstairs = house.AddRoom(Footprint(1, 0, 0, 10, 10), Symbol(), Symbol());
    // Tiles are given as x, z, floor. The ground room covers x 2 to 5 and z 3 to 7: 2 + 4 = 6 and
    // 3 + 5 = 8 are already outside. Tile (2, 3) lies in both rooms' outlines, so only the floor
    // decides between them.
    struct Case {
        Tile tile;
        HouseRecord::RoomPointer expected;
    } cases[] = {
        {Tile(2, 3, 0), ground},  {Tile(5, 7, 0), ground},      {Tile(6, 3, 0), nullptr},
        {Tile(2, 8, 0), nullptr}, {Tile(1, 3, 0), nullptr},     {Tile(2, 3, 1), upstairs},
        {Tile(9, 9, 1), upstairs}, {Tile(10, 9, 1), nullptr},   {Tile(0, 0, 2), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(house.GetRoomAt(c.tile), c.expected) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
}

TEST_F(HouseRecordTest, UniqueSurfacesCountEveryRoomAndPoolSurfaceOnce)
{
    HouseRecord house(NewHouse());
    EXPECT_EQ(house.GetUniqueSurfaceCount(), 0);
    house.AddRoom(Footprint(), Symbol("SURFACE_A"), Symbol("SURFACE_B"));
    // The same two surfaces with floor and wall exchanged: they are counted over both uses
    // together, so the result stays 2.
    house.AddRoom(Footprint(), Symbol("SURFACE_B"), Symbol("SURFACE_A"));
    EXPECT_EQ(house.GetUniqueSurfaceCount(), 2);
    // The earlier A and B, the new C and the empty symbol make the 4 expected below.
    house.AddPool(Footprint(), 0.0f, Symbol("SURFACE_C"), Symbol(), Symbol());
    // The pool's empty paver counts as a value of its own.
    EXPECT_EQ(house.GetUniqueSurfaceCount(), 4);
}

TEST_F(HouseRecordTest, ObjectsAreAddedFoundAndRemovedByTheirRecords)
{
    HouseRecord house(NewHouse());
    // LoadHouseTypes is not called here, so adding, finding by tile and removing have to work
    // without the test's type definitions.
    const ObjectRecord chair = house.AddObject(Symbol("OBJECT_CHAIR_WOOD"), Tile(3, 4, 1), 180);
    // The lamp shares the chair's x and z and differs only in floor, so a lookup that left out the
    // floor would find the chair first.
    const ObjectRecord lamp = house.AddObject(Symbol("OBJECT_LAMP_FLOOR"), Tile(3, 4, 0), 90);
    ASSERT_EQ(house.GetObjectCount(), 2);
    // The new object must be made from the save's own "ObjectRecord" struct, which is checked by
    // comparing struct indices.
    EXPECT_EQ(chair.GetRecordObject().GetStruct().GetIndex(), m_Database.GetStruct("ObjectRecord").GetIndex());
    EXPECT_EQ(chair.GetPosition(), Tile(3, 4, 1));
    EXPECT_EQ(chair.GetFacing(), 180);
    EXPECT_EQ(chair.GetSaveIDIfExists(), 0);
    EXPECT_EQ(house.GetObjectAt(Tile(3, 4, 0)).GetRecordObject(), lamp.GetRecordObject());
    // This is the lamp's tile with x and z exchanged, which catches a lookup that mixes up the
    // axes.
    EXPECT_FALSE(house.GetObjectAt(Tile(4, 3, 0)).IsValid());

    house.RemoveObject(chair);
    EXPECT_EQ(Types(house), std::vector<Symbol>{Symbol("OBJECT_LAMP_FLOOR")});
    // The chair is already gone and an empty record matches nothing, so both calls must leave the
    // lamp alone.
    house.RemoveObject(chair);
    house.RemoveObject(ObjectRecord());
    EXPECT_EQ(house.GetObjectCount(), 1);
}

TEST_F(HouseRecordTest, HighestPricedObjectComparesPricesOfUnlockedMatchingTypes)
{
    LoadHouseTypes();
    HouseRecord house(NewHouse());
    EXPECT_EQ(house.GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_SEAT")), 0);
    // From the last object: the quality-3 seat priced 50 comes first, then
    // the quality-1 seat priced 500.
    house.AddObject(Symbol("OBJECT_SEAT_GOLD"), Tile(0, 0, 0), 0);
    house.AddObject(Symbol("OBJECT_SEAT_FINE"), Tile(1, 0, 0), 0);
    house.AddObject(Symbol("OBJECT_SEAT_LOCKED"), Tile(2, 0, 0), 0);
    // At 2000 the lamp costs more than any seat, but it has no supertype, so it must not count in
    // the seat query.
    house.AddObject(Symbol("OBJECT_LAMP_DEAR"), Tile(3, 0, 0), 0);
    EXPECT_EQ(house.GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_SEAT")), 500);
    // Asking for a concrete type narrows the search to it: the gold seat's 500 must not appear
    // here.
    EXPECT_EQ(house.GetHighestPricedObject(Symbol("OBJECT_SEAT_FINE")), 50);
    EXPECT_EQ(house.GetHighestPricedObject(Symbol("OBJECT_LAMP_DEAR")), 2000);
    EXPECT_EQ(house.GetHighestPricedObject(Symbol("OBJECT_CAR_RED")), 0);
}

TEST_F(HouseRecordTest, UniqueObjectCountCountsBuildSelectableTypesAndIsRecountedAfterChanges)
{
    LoadHouseTypes();
    HouseRecord house(NewHouse());
    house.AddObject(Symbol("OBJECT_STOOL"), Tile(0, 0, 0), 0);
    house.AddObject(Symbol("OBJECT_STOOL"), Tile(1, 0, 0), 0);
    house.AddObject(Symbol("OBJECT_CAR_RED"), Tile(2, 0, 0), 0);
    house.AddObject(Symbol("OBJECT_UNKNOWN"), Tile(3, 0, 0), 0);
    // Two stools are one type, the car is not build-selectable and OBJECT_UNKNOWN has no
    // definition, which leaves 1.
    EXPECT_EQ(house.GetUniqueObjectCount(), 1);
    // A count has just been taken, so one kept from then would be stale: the add must lead to a
    // new count, and so must the removal further down.
    const ObjectRecord can = house.AddObject(Symbol("OBJECT_TRASHCAN_BASIC"), Tile(4, 0, 0), 0);
    EXPECT_EQ(house.GetUniqueObjectCount(), 2);
    house.RemoveObject(can);
    EXPECT_EQ(house.GetUniqueObjectCount(), 1);
}

TEST_F(HouseRecordTest, TypeQueriesFollowTheParentChain)
{
    LoadHouseTypes();
    HouseRecord house(NewHouse());
    house.AddObject(Symbol("OBJECT_CAR_RED"), Tile(0, 0, 0), 0);
    const ObjectRecord can = house.AddObject(Symbol("OBJECT_TRASHCAN_BASIC"), Tile(1, 0, 0), 0);
    EXPECT_TRUE(house.HasObject(Symbol("OBJECT_ABSTRACT_TRASHCAN")));
    EXPECT_FALSE(house.HasObject(Symbol("OBJECT_ROAD_PATH")));
    // The car comes first in the array, so the search must skip it and return the trash can, whose
    // supertype is the one asked for.
    EXPECT_EQ(house.GetFirstObjectRecord(Symbol("OBJECT_ABSTRACT_TRASHCAN")).GetRecordObject(), can.GetRecordObject());
    EXPECT_TRUE(can.IsType(Symbol("OBJECT_TRASHCAN_BASIC")));
}

TEST_F(HouseRecordTest, ChangingTheCarKeepsItDriving)
{
    LoadHouseTypes();
    HouseRecord house(NewHouse());
    // The stool stays in the house throughout, to show that replacing or removing the car touches
    // no other object.
    house.AddObject(Symbol("OBJECT_STOOL"), Tile(5, 5, 0), 0);
    house.SetHouseCar(Symbol("OBJECT_CAR_RED"));
    ASSERT_TRUE(house.GetCarObjectRecord().IsValid());
    EXPECT_EQ(house.GetCarObjectRecord().GetPosition(), Tile::Zero);
    EXPECT_FALSE(house.GetCarObjectRecord().GetState().Get<bool>("driving", false));
    // The flag is written to the state of the red car's object, so the new object has it only if
    // SetHouseCar carries it over before the old one is lost.
    house.GetCarObjectRecord().GetState().Set<bool>("driving", true);

    house.SetHouseCar(Symbol("OBJECT_CAR_BLUE"));
    EXPECT_EQ(house.GetHouseCar(), Symbol("OBJECT_CAR_BLUE"));
    // The blue car stands after the stool and the red one is gone: the object is replaced, not
    // added beside the old one.
    EXPECT_EQ(Types(house), (std::vector<Symbol>{Symbol("OBJECT_STOOL"), Symbol("OBJECT_CAR_BLUE")}));
    EXPECT_TRUE(house.GetCarObjectRecord().GetState().Get<bool>("driving", false));

    // An empty type removes the car object and places no new one.
    house.SetHouseCar(Symbol());
    EXPECT_EQ(Types(house), std::vector<Symbol>{Symbol("OBJECT_STOOL")});
    EXPECT_FALSE(house.GetCarObjectRecord().IsValid());
}

TEST_F(HouseRecordTest, TexturesLoadLazilyFromTheFootpathType)
{
    LoadHouseTypes();
    HouseRecord plain(NewHouse());
    EXPECT_FALSE(plain.FootpathRequired());
    EXPECT_EQ(plain.GetTextureNames().m_Footpath, CString("texture_housemap_player.m3g"));
    EXPECT_EQ(plain.GetTextureNames().m_ExteriorWallOverlay, CString("texture_wall_exterior_overlay.m3g"));

    HouseRecord pathed(NewHouse());
    pathed.AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(0, 0, 0), 0);
    // The path was added after the record was built, and no refresh is asked for explicitly. This
    // first texture query must already take the path into account.
    EXPECT_TRUE(pathed.TintShouldBeApplied());
    EXPECT_EQ(pathed.GetTextureNames().m_Footpath, CString("texture_path_cobbles.m3g"));
    // The path type's extra data names only a footpath texture, so this grass name does not come
    // from the type.
    EXPECT_EQ(pathed.GetTextureNames().m_Grass, CString("texture_centralpark_grass.m3g"));
}

TEST_F(HouseRecordTest, EmptiedHouseKeepsOnlyItsFootpathThenTrashCan)
{
    LoadHouseTypes();
    // In the first case the trash can was placed before the paths, yet the path must come first,
    // and only one of the two paths stays. The second case has no trash can to keep, and the third
    // has neither, so its car object goes too.
    struct Case {
        std::vector<const char*> objects;
        std::vector<Symbol> kept;
    } cases[] = {
        {{"OBJECT_STOOL", "OBJECT_TRASHCAN_BASIC", "OBJECT_ROAD_PATH", "OBJECT_ROAD_PATH"},
         {Symbol("OBJECT_ROAD_PATH"), Symbol("OBJECT_TRASHCAN_BASIC")}},
        {{"OBJECT_ROAD_PATH", "OBJECT_STOOL"}, {Symbol("OBJECT_ROAD_PATH")}},
        {{"OBJECT_STOOL", "OBJECT_CAR_RED"}, {}},
    };
    for (const Case& c : cases) {
        serialization::Object object = NewHouse();
        // The field is set directly, so no car object is placed by it. It must outlast the
        // emptying even in the case where a car object is removed.
        object.Set("car", Symbol("OBJECT_CAR_RED"));
        HouseRecord house(object);
        // The original records are kept so that their states can be compared with those of the
        // objects left after emptying.
        std::vector<ObjectRecord> originals;
        for (const char* type : c.objects)
            originals.push_back(house.AddObject(Symbol(type), Tile(1, 2, 0), 45));
        house.AddRoom(Footprint(0, 0, 0, 3, 3), Symbol(), Symbol());
        house.AddPool(Footprint(0, 5, 5, 2, 2), 0.0f, Symbol(), Symbol(), Symbol());

        house.MakeEmptyHouse();
        EXPECT_EQ(Types(house), c.kept);
        EXPECT_EQ(house.GetRoomCount(), 0);
        EXPECT_EQ(house.GetPoolCount(), 0);
        // The record lists must be emptied together with the arrays, or old records would still be
        // handed out.
        EXPECT_EQ(house.GetRoom(0), nullptr);
        EXPECT_EQ(house.GetPool(0), nullptr);
        EXPECT_EQ(house.GetHouseCar(), Symbol("OBJECT_CAR_RED"));
        // The kept objects are copies with their own state.
        for (int index = 0; index < house.GetObjectCount(); ++index) {
            EXPECT_EQ(house.GetObject(index).GetFacing(), 45);
            for (const ObjectRecord& original : originals)
                EXPECT_NE(house.GetObject(index).GetState(), original.GetState());
        }
    }
}

TEST_F(HouseRecordTest, StealingAHouseTakesItsLotAndKeepsItsOwnIdentity)
{
    LoadHouseTypes();
    serialization::Object source = NewHouse("HOUSE_SOURCE");
    {
        // The inner scope ends this record before the takeover, so no second record is at work on
        // the source then. What it wrote stays in `source`.
        HouseRecord builder(source);
        builder.AddRoom(Footprint(0, 1, 1, 3, 3), Symbol("SURFACE_A"), Symbol("SURFACE_B"));
        builder.AddRoom(Footprint(1, 1, 1, 3, 3), Symbol("SURFACE_A"), Symbol("SURFACE_B"));
        builder.AddPool(Footprint(0, 6, 6, 2, 2), 0.0f, Symbol("SURFACE_C"), Symbol(), Symbol());
        builder.AddObject(Symbol("OBJECT_STOOL"), Tile(2, 2, 0), 0);
        builder.SetFloors(2);
    }
    source.Set("wall", Symbol("SURFACE_WALL_BRICK"));
    source.Set("mesh", CString("lot_mesh"));
    // Both houses have a sky dome, so the check below can tell that the house kept its own and did
    // not take this one.
    source.Set("skydome", CString("source_sky"));
    source.Set("community_lot", true);
    source.Set<int32_t>("background_colour", 0x336699);
    source.Set("houseid", Symbol("HOUSE_SOURCE"));

    serialization::Object object = NewHouse("HOUSE_MINE");
    object.Set("skydome", CString("my_sky"));
    object.Set("surname", String(L"Ashby"));
    HouseRecord house(object);
    // A room of the house's own from before the takeover: its record must be dropped, so that 2
    // rooms are counted afterwards and not 3.
    house.AddRoom(Footprint(), Symbol(), Symbol());
    house.StealHouseFrom(source, CString("owner-7"));

    EXPECT_EQ(house.GetID(), Symbol("HOUSE_MINE"));
    EXPECT_EQ(house.GetSkyDomeName(), CString("my_sky"));
    EXPECT_EQ(house.GetSurname(), String(L"Ashby"));
    EXPECT_EQ(object.Get<CString>("network_id"), CString("owner-7"));
    EXPECT_EQ(house.GetWallSurface(), Symbol("SURFACE_WALL_BRICK"));
    EXPECT_EQ(house.GetMeshName(), CString("lot_mesh"));
    EXPECT_TRUE(house.IsCommunityLot());
    EXPECT_EQ(house.GetBackgroundColour(), 0x336699);
    EXPECT_EQ(house.GetFloors(), 2);
    EXPECT_EQ(house.GetRoomCount(), 2);
    ExpectRoomsMirrorArray(house);
    // The source's upper room was added second and must still be second, so the order of the rooms
    // is kept.
    EXPECT_EQ(house.GetRoom(1)->GetFootprint().m_Floor, 1);
    EXPECT_EQ(house.GetPoolCount(), 1);
    EXPECT_EQ(house.GetPool(0)->GetPoolSurface(), Symbol("SURFACE_C"));
    EXPECT_EQ(Types(house), std::vector<Symbol>{Symbol("OBJECT_STOOL")});
    EXPECT_EQ(house.GetUniqueObjectCount(), 1);

    // A source without extra data leaves the house a fresh, empty one.
    serialization::Object bare = NewStructObject("House2");
    house.StealHouseFrom(bare, CString());
    EXPECT_TRUE(object.GetObject("extra").IsValid());
    // Finding the first source's extra object here would mean that the house still used the lot
    // from the earlier takeover.
    EXPECT_NE(object.GetObject("extra"), source.GetObject("extra"));
    EXPECT_EQ(house.GetRoomCount(), 0);
    EXPECT_EQ(house.GetRoom(0), nullptr);
    EXPECT_EQ(house.GetObjectCount(), 0);
}

TEST_F(HouseRecordTest, ArraysOfTheWrongKindReadDefaultsAndTakeNothing)
{
    // A damaged save: numbers where rooms, pools and objects should be.
    serialization::Object object = NewHouse();
    const serialization::FieldType number(serialization::TYPE_INT32, 0);
    serialization::Object extra = object.GetObject("extra");
    // The three arrays have 2, 1 and 3 elements, so each count checked below can be traced to its
    // own array.
    extra.Set("rooms", m_Database.CreateArray(number, 2));
    extra.Set("pools", m_Database.CreateArray(number, 1));
    object.Set("objects", m_Database.CreateArray(number, 3));
    HouseRecord house(object);

    // The list still gets one record per element even though the elements are numbers, and such a
    // record reads a footprint of zeros.
    ExpectRoomsMirrorArray(house);
    EXPECT_EQ(house.GetRoom(0)->GetFootprint(), Footprint(0, 0, 0, 0, 0));
    EXPECT_EQ(house.GetPoolCount(), 1);
    EXPECT_EQ(house.GetObjectCount(), 3);
    EXPECT_EQ(house.GetObject(2).GetType(), Symbol());

    EXPECT_NE(house.AddRoom(Footprint(0, 1, 1, 2, 2), Symbol(), Symbol()), nullptr);
    // One add and one removal bring the count back to 2, and the list must still match the array
    // afterwards.
    house.RemoveRoom(house.GetRoom(0));
    ExpectRoomsMirrorArray(house);
    EXPECT_EQ(house.GetRoomCount(), 2);
    // AddPool returns a record even here, but the count stays 1 and index 1 stays null: a non-null
    // result does not mean that the house holds the pool.
    EXPECT_NE(house.AddPool(Footprint(), 0.0f, Symbol(), Symbol(), Symbol()), nullptr);
    EXPECT_EQ(house.GetPoolCount(), 1);
    EXPECT_EQ(house.GetPool(1), nullptr);
    // Unlike the room and pool calls, a failed AddObject shows in its result, which is an invalid
    // record.
    EXPECT_FALSE(house.AddObject(Symbol("OBJECT_STOOL"), Tile(0, 0, 0), 0).IsValid());
    EXPECT_EQ(house.GetObjectCount(), 3);
}

TEST_F(HouseRecordTest, TemplateHomeIsTheFurnishedEighteenTileLotCentredOnTheOrigin)
{
    // A new game starts in the starter household: two rooms, their
    // furniture and a pool, on tiles -9 to 8 as lots are centred on tile
    // (0, 0); new objects number on after the furniture's save ids. The
    // other household's lot follows it, empty.
    ASSERT_EQ(GetHouses().Size(), 2);
    EXPECT_EQ(HouseRecord(GetHouses().GetObject(1)).GetRoomCount(), 0);
    HouseRecord home(GetHouses().GetObject(0));
    EXPECT_EQ(home.GetID(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(home.GetRoomCount(), 2);
    ExpectRoomsMirrorArray(home);
    EXPECT_EQ(home.GetObjectCount(), 21);
    EXPECT_EQ(home.GetPoolCount(), 1);
    // A pool without width could pass the bounds check further down, so its size is checked here
    // first.
    EXPECT_GT(home.GetPool(0)->GetFootprint().m_Width, 0);
    const serialization::Object extra = GetHouses().GetObject(0).GetObject("extra");
    // The fields are read directly with a default of 0. GetLotWidth and GetLotHeight answer 18 for
    // an absent field, which would hide a template without a size.
    EXPECT_EQ(extra.Get<int32_t>("lot_width", 0), 18);
    EXPECT_EQ(extra.Get<int32_t>("lot_height", 0), 18);
    // Objects without a save id read 0, so starting from 0 lets them leave the maximum as it is.
    int32_t highest = 0;
    for (int i = 0; i < home.GetObjectCount(); ++i) {
        const ObjectRecord object = home.GetObject(i);
        const Tile tile = object.GetPosition();
        EXPECT_TRUE(tile.m_X >= -9 && tile.m_X <= 8 && tile.m_Z >= -9 && tile.m_Z <= 8) << object.GetType().c_str();
        highest = std::max(highest, object.GetSaveIDIfExists());
    }
    const Footprint pool = home.GetPool(0)->GetFootprint();
    // The pool's far edge is exclusive, so it may reach 9 where a tile may only reach 8: x 5 with
    // width 4 ends at 9 and has its last tile at 8.
    EXPECT_TRUE(pool.m_X >= -9 && pool.m_X + pool.m_Width <= 9 && pool.m_Z >= -9 && pool.m_Z + pool.m_Depth <= 9);
    // The counter must stand exactly one past the highest id in use; a lower value could give a
    // new object an id that the furniture already has. A missing field reads 0 and fails, since
    // the right side is at least 1.
    EXPECT_EQ(m_Database.GetRoot().Get<int32_t>("next_object_sid", 0), highest + 1);
}

} // namespace
} // namespace qf::app
