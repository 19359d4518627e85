// The save game's house list over a new game from the published template:
// looking houses up, creating and taking over houses, setting up a house made
// by a migration, and the town-wide questions about placed objects.
#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "qf/serialization/Struct.h"
#include "buildmode/Footprint.h"
#include "worldgrid/Tile.h"

#include "TestSupport.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::Object;

// Fixture that builds houses inside a save's own database and, for the price and ownership
// questions, loads a small set of seat types.
class SaveGameHousesTest : public test::SaveGameTest {
protected:
    void TearDown() override
    {
        // Members are destroyed only after TearDown, so without this the factory would outlast the
        // base fixture's clean-up. In tests that load no seat types the pointer is null and the
        // reset does nothing.
        m_Factory.reset();
        test::SaveGameTest::TearDown();
    }

    // A house object of the save's own struct, with a room and an object.
    static Object NewTemplateHouse(SaveGame& game, const char* id, const char* objectType)
    {
        // The house must come from the game's own database, because for a new id
        // ModifyOrCreateHouseRecord puts this very object into "houses" without copying it.
        Database& database = game.GetDatabase();
        Object house = database.CreateObject(database.GetStruct("House2"));
        house.Set("houseid", Symbol(id));
        house.Set("extra", database.CreateObject());
        house.GetOrCreateArray("objects", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        // The record is only a temporary way to write: the room and the object go into the house
        // object behind the handle and remain when the record is gone.
        HouseRecord record(house);
        record.AddRoom(Footprint(), Symbol("SURFACE_TEST_FLOOR"), Symbol("SURFACE_TEST_WALL"));
        record.AddObject(Symbol(objectType), Tile(0, 0, 0), 0);
        return house;
    }

    // Priced seats, loaded as the game's object factory.
    void LoadSeatTypes()
    {
        // Both priced seats derive from the abstract one, so a question about the abstract type
        // must find either: 500 for gold, 80 for plain.
        test::HouseObjectTypesBuilder types;
        types.AddType("OBJECT_ABSTRACT_SEAT");
        types.AddPricedType("OBJECT_SEAT_GOLD", "OBJECT_ABSTRACT_SEAT", 500, 1);
        types.AddPricedType("OBJECT_SEAT_PLAIN", "OBJECT_ABSTRACT_SEAT", 80, 1);
        // The fatal checks need a function returning void. The file is written below the test's
        // root, while Reload gets the path as seen from that root.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/seat_types.sb", types.Image()));
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/tmp/seat_types.sb")));
    }

    std::unique_ptr<ObjectFactory> m_Factory;
};

TEST_F(SaveGameHousesTest, NewGameListsTheTemplatesHousesByIdAndBuilding)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    const Array houses = game.GetRoot().GetArray("houses");
    ASSERT_EQ(game.GetHouseRecordCount(), houses.Size());
    // At least one house is required before element 0 is read below.
    ASSERT_GE(game.GetHouseRecordCount(), 1);
    const SaveGame::HouseRecordPointer home = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
    ASSERT_NE(home, nullptr);
    // Equal handles mean that the record works on the array's own element, so a change made
    // through the record is a change to the save.
    EXPECT_EQ(home->GetRecordObject(), houses.GetObject(0));
    EXPECT_EQ(game.GetHouses().GetHouseRecordWithTownObjectType(home->GetTownObjectType()), home);
    EXPECT_EQ(game.GetHouseRecord(Symbol("HOUSE_TEST_NONE")), nullptr);
    EXPECT_EQ(game.GetHouses().GetHouseRecordWithTownObjectType(Symbol("OBJECT_TEST_NONE")), nullptr);
}

TEST_F(SaveGameHousesTest, ModifyOrCreateAddsANewHouseAndTakesOverAKnownOne)
{
    SaveGame game;
    const int before = game.GetHouseRecordCount();
    // The template carries another id on purpose: the record's SetID has to overwrite it, or the
    // lookup by the new id would find nothing.
    game.ModifyOrCreateHouseRecord(Symbol("HOUSE_TEST_NEW"), NewTemplateHouse(game, "HOUSE_TEST_TEMPLATE", "OBJECT_A"));
    ASSERT_EQ(game.GetHouseRecordCount(), before + 1);
    EXPECT_EQ(game.GetRoot().GetArray("houses").Size(), before + 1);
    const SaveGame::HouseRecordPointer created = game.GetHouseRecord(Symbol("HOUSE_TEST_NEW"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetID(), Symbol("HOUSE_TEST_NEW"));
    // The count before the call is the index of the appended house. This is the same object that
    // the record holds, which keeps the list and the array in step.
    EXPECT_EQ(game.GetRoot().GetArray("houses").GetObject(before), created->GetRecordObject());

    const SaveGame::HouseRecordPointer home = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
    // The surname is set so that there is something to lose; the template house has none, and a
    // takeover that copied every field would wipe it.
    home->SetSurname(L"Testfamily");
    const Symbol building = home->GetTownObjectType();
    game.ModifyOrCreateHouseRecord(Symbol("HOUSE_PLAYER_HOME"),
                                   NewTemplateHouse(game, "HOUSE_TEST_TEMPLATE", "OBJECT_B"));
    EXPECT_EQ(game.GetHouseRecordCount(), before + 1);
    EXPECT_EQ(game.GetRoot().GetArray("houses").Size(), before + 1);
    // Comparing pointers shows that the record itself survives, so code that already holds it sees
    // the new contents without looking it up again.
    EXPECT_EQ(game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME")), home) << "the same record takes over";
    EXPECT_EQ(home->GetID(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(home->GetTownObjectType(), building);
    EXPECT_EQ(home->GetSurname(), String(L"Testfamily"));
    // Exactly one room and one object, as NewTemplateHouse makes them: the old contents are
    // replaced, not added to.
    ASSERT_EQ(home->GetRoomCount(), 1) << "the rooms follow the template";
    ASSERT_EQ(home->GetObjectCount(), 1);
    EXPECT_EQ(home->GetObject(0).GetType(), Symbol("OBJECT_B"));
}

TEST_F(SaveGameHousesTest, ReplacingTakesOverWithTheNetworkIdAndAnUnknownIdChangesNothing)
{
    SaveGame game;
    const int before = game.GetHouseRecordCount();
    game.GetHouses().ReplaceHouseRecord(Symbol("HOUSE_PLAYER_HOME"), NewTemplateHouse(game, "HOUSE_TEST_T", "OBJECT_C"),
                            CString("friend-7"));
    const SaveGame::HouseRecordPointer home = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(home->GetRecordObject().Get<CString>("network_id"), CString("friend-7"));
    EXPECT_EQ(home->GetObject(0).GetType(), Symbol("OBJECT_C"));

    // With an unknown id the call returns before anything is cloned or appended, so the count
    // stays and the home keeps the object from the first replacement.
    game.GetHouses().ReplaceHouseRecord(Symbol("HOUSE_TEST_UNKNOWN"), NewTemplateHouse(game, "HOUSE_TEST_T", "OBJECT_D"),
                            CString("friend-8"));
    EXPECT_EQ(game.GetHouseRecordCount(), before);
    EXPECT_EQ(game.GetHouseRecord(Symbol("HOUSE_TEST_UNKNOWN")), nullptr);
    EXPECT_EQ(home->GetObject(0).GetType(), Symbol("OBJECT_C"));
}

TEST_F(SaveGameHousesTest, SetupPutsRoomsWhereTheSavesStructsSay)
{
    SaveGame game;
    Database& database = game.GetDatabase();
    // The first half depends on this struct: SetupNewHouseRecord picks the place for the rooms by
    // it, and without it the rooms would land on the house itself.
    ASSERT_TRUE(database.GetStruct("Room2").IsValid());
    Object house = database.CreateObject(database.GetStruct("House2"));
    game.SetupNewHouseRecord(house, Symbol("HOUSE_TEST_MIGRATED"), Symbol("OBJECT_TEST_LOT"));
    EXPECT_EQ(house.GetSymbol("houseid"), Symbol("HOUSE_TEST_MIGRATED"));
    EXPECT_EQ(house.GetSymbol("town_object_type"), Symbol("OBJECT_TEST_LOT"));
    const Array rooms2 = house.GetObject("extra").GetArray("rooms");
    ASSERT_TRUE(rooms2.IsValid());
    EXPECT_EQ(rooms2.Size(), 0);
    // The rooms must be in one place only; with "Room2" declared, the house gets no array of its
    // own.
    EXPECT_FALSE(house.GetArray("rooms").IsValid());

    // A save without "Room2" (nor "Room"): the house gets its own "rooms".
    SaveGame older(nullptr);
    // There is no house struct to build on here, so a plain object is used, and the rooms become
    // an array of plain objects.
    Object oldHouse = older.GetDatabase().CreateObject();
    older.SetupNewHouseRecord(oldHouse, Symbol("HOUSE_TEST_OLD"), Symbol());
    const Array rooms = oldHouse.GetArray("rooms");
    ASSERT_TRUE(rooms.IsValid());
    EXPECT_EQ(rooms.Size(), 0);
    // "extra" is set in both cases; only its "rooms" depend on the struct.
    EXPECT_TRUE(oldHouse.GetObject("extra").IsValid());
    EXPECT_FALSE(oldHouse.GetObject("extra").GetArray("rooms").IsValid());
}

TEST_F(SaveGameHousesTest, TownWideObjectQueriesSkipHousesOffTheMapAndCommunityLotsWhenAsked)
{
    // The types give the prices and the parent links that the questions below rely on.
    LoadSeatTypes();
    SaveGame game;
    const SaveGame::HouseRecordPointer home = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
    ASSERT_NE(home, nullptr);
    // A building symbol that converts to 0 marks a house as off the map, and both questions skip
    // such a house. The home must not be one, or the plain seat would not count.
    ASSERT_NE(int(home->GetTownObjectType()), 0);
    home->AddObject(Symbol("OBJECT_SEAT_PLAIN"), Tile(1, 1, 0), 0);

    // A house that is not on the town map holds the dearest seat.
    game.ModifyOrCreateHouseRecord(Symbol("HOUSE_TEST_OFFMAP"),
                                   NewTemplateHouse(game, "HOUSE_TEST_OFFMAP", "OBJECT_SEAT_GOLD"));
    // The gold seat at 500 is in the save, but its house has no building, so the home's plain seat
    // at 80 is the highest.
    EXPECT_EQ(game.GetHouses().GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_SEAT")), 80);
    EXPECT_FALSE(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_SEAT_GOLD"), false));

    // A community lot on the map.
    Object lot = NewTemplateHouse(game, "HOUSE_TEST_PARK", "OBJECT_SEAT_GOLD");
    lot.Set("town_object_type", Symbol("OBJECT_TEST_PARK"));
    lot.Set<bool>("community_lot", true);
    game.ModifyOrCreateHouseRecord(Symbol("HOUSE_TEST_PARK"), lot);
    // The price question has no option to pass over community lots, so the park counts: the larger
    // of 80 and 500 is 500.
    EXPECT_EQ(game.GetHouses().GetHighestPricedObject(Symbol("OBJECT_ABSTRACT_SEAT")), 500);
    EXPECT_TRUE(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_ABSTRACT_SEAT"), false));
    EXPECT_TRUE(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_SEAT_GOLD"), false));
    // The park is the only house on the map with a gold seat, so passing over community lots
    // leaves no owner. The plain seat is still found, as the home is no community lot.
    EXPECT_FALSE(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_SEAT_GOLD"), true));
    EXPECT_TRUE(game.GetHouses().SomeoneOwnsObject(Symbol("OBJECT_SEAT_PLAIN"), true));
}

} // namespace
} // namespace qf::app
