// The migration steps of layout versions 5 to 8, each run once on a save of
// that version's layout, built in code and from the hand-written fixtures:
// building indices per lot type, extended action queues, appearance in the
// event data, the moved and sealed social login, free-form career data, their
// triggers, and the sealed token through a save and a load.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameMigrationTestSupport.h"
#include "savegame/generic/SafeSaveFile.h"
#include "definitions/StoredEnumTestSupport.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/SealedText.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Tests set the process's time zone.
ZT_EACH_TEST_ALONE(SaveGameMigration5to8Test);

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::FieldType;
using serialization::Object;

// Element type of the object arrays built here, except the old action queue, which is created from
// a struct so that its elements have declared fields.
constexpr FieldType kMigrationTestObjectType(serialization::TYPE_OBJECT, 0);

// The migration test data sets (object types and goals), a fixed key for
// sealed texts, and saves of an old layout built in code.
class SaveGameMigration5to8Test : public test::SaveMigrationTest {
protected:
    // The base fixture is set up first, then the key source is replaced. With one fixed key for
    // the whole test, a token sealed by a migration step can be opened again by the test and
    // compared with the original text.
    void SetUp() override
    {
        test::SaveMigrationTest::SetUp();
        SealedText::SetKeySource([] { return std::optional<SealedText::Key>(MigrationKey(0x5a)); });
    }

    // Undoes SetUp in reverse order. The key source is static, so it would outlast the test
    // object. Clearing it here also covers the tests that install another source halfway through.
    void TearDown() override
    {
        SealedText::SetKeySource(nullptr);
        test::SaveMigrationTest::TearDown();
    }

    // Fills every byte of the key with one value, so two different fill values give two different
    // keys. The last test relies on that when it swaps 0x5a for 0x44.
    static SealedText::Key MigrationKey(uint8_t fill)
    {
        SealedText::Key key {};
        key.fill(fill);
        return key;
    }

    // A save loaded from a database filled by `fill` and stored as version
    // 13, so that loading runs no step; then marked as of `version`.
    static std::unique_ptr<SaveGame> Load(int version, const std::function<void(Database&)>& fill)
    {
        Database database;
        // The save carries its own enum table, and the order here fixes the numbers: "Vacant" is 0
        // and "Unlocked" is 2. The tests below expect exactly these numbers in the "unlocked"
        // field of the buildings that the steps add.
        test::AddStoredEnum(database, "BuildingUnlockState", { "Vacant", "Constructing", "Unlocked", "ReadyToAddZeb" });
        test::AddStoredEnum(database, "ExistenceState",
                            { "GameRunning", "Deleted", "NewlyCreated", "MansionComplete", "MAZCreate", "AddZebTownmap" });
        fill(database);
        // Written after `fill` has run, so a version number set by `fill` would be overwritten.
        database.GetRoot().Set<int32_t>("version", SaveGame::kCurrentSaveVersion);
        MemoryBuffer image;
        {
            // The inner block ends the writing stream before the image is handed to the stream
            // that the game reads from.
            MemoryBufferStream stream(image);
            EXPECT_TRUE(database.Save(stream));
        }
        auto game = std::make_unique<SaveGame>(std::make_unique<MemoryBufferStream>(image));
        // A failed load is reported but does not stop the function: the ASSERT macros return
        // without a value and so cannot be used in a function that returns the game.
        EXPECT_TRUE(game->IsLoaded());
        // Must come after loading. The steps look at this number to decide whether they apply, and
        // here it changes only in the loaded game, not in the image.
        game->SetCurrentSaveVersion(version);
        return game;
    }

    // Creates the array on first use and returns the existing one afterwards, so repeated AddZeb
    // or AddBuilding calls extend one list.
    static Array RootArray(Database& database, const char* name)
    {
        return database.GetRoot().GetOrCreateArray(name, kMigrationTestObjectType, 0);
    }

    // The array is passed by value but acts as a handle: growing it here also grows the caller's
    // list, as the repeated appends to one `watchers` variable further down need. The old size is
    // the index of the new slot, so a list of 3 becomes 4 and slot 3 gets the object.
    static Object Append(Array array)
    {
        const int count = array.Size();
        array.Resize(count + 1);
        return array.GetOrCreateObject(count);
    }

    // Returns the new entry so that the caller can add more fields to it. The tests find Zebs by
    // position, so the order of the calls matters: the first Zeb added is index 0.
    static Object AddZeb(Database& database, const char* id, const char* type)
    {
        Object zeb = Append(RootArray(database, "zebs"));
        zeb.Set("zebid", Symbol(id));
        zeb.Set("objectType", Symbol(type));
        return zeb;
    }

    // Stores the same number twice, as "index" and as "index_house" in the nested object. A test
    // can then see that a step renumbers the first and leaves the second: 4 becomes index 0 while
    // the house index stays 4.
    static void AddBuilding(Database& database, const char* id, int32_t index)
    {
        Object entry = Append(RootArray(database, "buildingunlocks"));
        entry.Set("buildingid", Symbol(id));
        entry.Set<int32_t>("index", index);
        entry.GetOrCreateObject("extra").Set<int32_t>("index_house", index);
    }

    // Writes only the key of the trigger. That is enough for the removal tests, which look entries
    // up by key.
    static void AddTriggerEntry(Database& database, const char* key)
    {
        Object entry =
            Append(database.GetRoot().GetOrCreateObject("player_data").GetOrCreateArray("triggers", kMigrationTestObjectType, 0));
        entry.Set("triggerid", Symbol(key));
    }

    // Counts through the game's own trigger list instead of the raw data. A count is needed rather
    // than a lookup because one key may occur twice, and a step may remove just one of the two.
    static int CountTriggers(const SaveGame& game, const Symbol& key)
    {
        int count = 0;
        for (const ISaveGame::TriggerData& trigger : game.GetAllTriggers())
            count += trigger.m_Key == key ? 1 : 0;
        return count;
    }

    // Returns the first entry with this id, or a default Object if there is none. Callers either
    // assert that the result is valid or read fields with a default that differs from the expected
    // value, so a missing building cannot pass unnoticed.
    static Object FindBuilding(SaveGame& game, const char* id)
    {
        const Array entries = game.GetRoot().GetArray("buildingunlocks");
        for (int i = 0; i < entries.Size(); ++i)
            if (entries.GetObject(i).Get<Symbol>("buildingid", Symbol()) == Symbol(id))
                return entries.GetObject(i);
        return Object();
    }

    // Keeps list order and duplicates, so comparing the result with a vector checks the order and
    // the number of goals as well as their ids.
    static std::vector<std::string> GoalNew(SaveGame& game)
    {
        std::vector<std::string> ids;
        const Array list = game.GetRoot().GetObject("achievement_data").GetArray("goal_new");
        for (int i = 0; i < list.Size(); ++i)
            ids.emplace_back(list.GetObject(i).Get<Symbol>("goalid", Symbol()).c_str());
        return ids;
    }

    // The bytes of the highest-numbered generation in the save file's folder.
    std::string NewestGenerationBytes() const
    {
        std::string newest;
        // Starts below zero so that a file numbered 0 can still win.
        long long number = -1;
        for (const std::string& name : List("content")) {
            // Compares the leading digits as numbers, because as text "9" would sort after "10". A
            // name without leading digits counts as 0, so it is chosen only if no file has a
            // number above 0 and no other such file came before it.
            const long long value = std::strtoll(name.c_str(), nullptr, 10);
            if (value > number) {
                number = value;
                newest = name;
            }
        }
        // An empty folder gives an empty string, which the caller has to rule out before searching
        // the bytes. Otherwise "token not found" would hold for nothing at all.
        return newest.empty() ? std::string() : zt::ReadFile(Folder("content") + "/" + newest);
    }
};

// New indices follow the order of the old ones within a lot type, not the order of the list. In
// lot type 1 the old indices 4, 5 and 7 belong to office, bank and factory, which become 0, 1 and
// 2 although the factory stands before the bank in the save.
TEST_F(SaveGameMigration5to8Test, Version5NumbersEachLotTypeFromZeroAndAddsThePartyBoat)
{
    std::unique_ptr<SaveGame> game = Load(5, [](Database& database) {
        AddBuilding(database, "OBJECT_MM_FIXTURE_OFFICE", 4);
        AddBuilding(database, "OBJECT_MM_FIXTURE_FACTORY", 7);
        AddBuilding(database, "OBJECT_MM_FIXTURE_BANK", 5);
        // The home and the pet store both start at -1 but end differently: the repair to 0 applies
        // to the home, while the pet store stays unnumbered.
        AddBuilding(database, "OBJECT_MM_PLAYER_HOME", -1);
        AddBuilding(database, "OBJECT_MM_PETSTORE", -1);
        AddBuilding(database, "OBJECT_TEST_UNDEFINED", 6);
    });
    SaveGameMigration(*game).UpgradeFromVersion5();

    struct Case {
        const char* m_Id;
        // An expected -1 is a value really stored in the save, since the check reads this field
        // with the default -99.
        int32_t m_Index;
        int32_t m_LotType; // -1: not written
        int32_t m_HouseIndex;
    };
    const Case cases[] = {
        { "OBJECT_MM_FIXTURE_OFFICE", 0, 1, 4 },
        { "OBJECT_MM_FIXTURE_FACTORY", 2, 1, 7 },
        { "OBJECT_MM_FIXTURE_BANK", 1, 1, 5 },
        // The home is repaired to 0 and then numbered in its lot type.
        { "OBJECT_MM_PLAYER_HOME", 0, 0, 0 },
        // Unnumbered: left out.
        { "OBJECT_MM_PETSTORE", -1, -1, -1 },
        // No lot type: left as it was.
        { "OBJECT_TEST_UNDEFINED", 6, -1, 6 },
    };
    for (const Case& c : cases) {
        const Object entry = FindBuilding(*game, c.m_Id);
        // Stops at a missing entry. Without this, the cases that expect no "lot_type" could be met
        // by a building that is not there.
        ASSERT_TRUE(entry.IsValid()) << c.m_Id;
        EXPECT_EQ(entry.Get<int32_t>("index", -99), c.m_Index) << c.m_Id;
        EXPECT_EQ(entry.Get<int32_t>("lot_type", -1), c.m_LotType) << c.m_Id;
        EXPECT_EQ(entry.GetObject("extra").Get<int32_t>("index_house", -99), c.m_HouseIndex) << c.m_Id;
    }

    const Object boat = FindBuilding(*game, "OBJECT_MM_PARTYBOAT");
    ASSERT_TRUE(boat.IsValid());
    // The six buildings added above and the party boat. A step that added the boat twice or
    // dropped an unnumbered entry would change this count.
    EXPECT_EQ(game->GetRoot().GetArray("buildingunlocks").Size(), 7);
    EXPECT_EQ(boat.Get<int32_t>("unlocked", -1), 2) << "the save's own number of \"Unlocked\"";
    // The default in this and the next checks differs from the expected -1, so a field that was
    // never written fails the test.
    EXPECT_EQ(boat.Get<int64_t>("sublimate_time", 0), -1);
    EXPECT_EQ(boat.Get<int32_t>("index", 0), -1);
    // With index -1 the boat is unnumbered like the pet store, and so it has no lot type either.
    EXPECT_FALSE(boat.HasField("lot_type"));
    EXPECT_EQ(boat.GetObject("extra").Get<int32_t>("index_house", 0), -1);
    // The save was built without this counter, so reading 0 instead of the default -1 shows that
    // the step wrote it.
    EXPECT_EQ(game->GetPlayerData().Get<int32_t>("house_build_count", -1), 0);
    EXPECT_EQ(game->GetCurrentSaveVersion(), 6);
}

// Two Zebs get the same queue and the same voice type and differ in their type and in the "valid"
// flag. The adult's queue must be converted and its voice kept. The pet's queue must be kept and
// its voice repaired, which shows that the two changes do not depend on each other.
TEST_F(SaveGameMigration5to8Test, Version5ExtendsTheQueuesOfValidZebsAndRepairsEveryPetVoice)
{
    Symbol sitAction("ACTION_TEST_SIT");
    Symbol argument("ARG_TEST_CHAIR");
    // Capturing by reference is fine because Load calls the function before it returns.
    std::unique_ptr<SaveGame> game = Load(5, [&](Database& database) {
        // Declares the old element layout in the save itself. The step has to read the queue
        // through this struct and move it to a new one, so the fields need the names and types
        // given here.
        serialization::Struct action = database.CreateStruct("ActionData");
        const std::pair<const char*, serialization::PrimitiveType> fields[] = {
            { "actionID", serialization::TYPE_SYMBOL }, { "phase_index", serialization::TYPE_INT32 },
            { "phaseID", serialization::TYPE_SYMBOL },  { "obj_type", serialization::TYPE_SYMBOL },
            { "obj_x", serialization::TYPE_INT32 },     { "obj_z", serialization::TYPE_INT32 },
            { "obj_id", serialization::TYPE_INT32 },    { "arg2", serialization::TYPE_INT32 },
            { "arg3", serialization::TYPE_INT32 },      { "arg4", serialization::TYPE_SYMBOL },
            { "non_critical", serialization::TYPE_BOOL }, { "cancelled", serialization::TYPE_BOOL },
        };
        for (const auto& [name, type] : fields)
            action.AddField(name, FieldType(type, 0));
        for (const char* zebType : { "OBJECT_ADULT", "OBJECT_DOG_ROBOT" }) {
            const bool pet = std::string(zebType) == "OBJECT_DOG_ROBOT";
            Object zeb = AddZeb(database, pet ? "PET_1" : "ZEB_1", zebType);
            zeb.Set<int32_t>("voice_type", 4);
            Object persistence = database.CreateObject();
            // True for the adult and false for the pet. This flag decides whether the step touches
            // the queue.
            persistence.Set("valid", !pet);
            // Two elements, of which only the first is filled below. The second shows how the step
            // converts an action that holds nothing but defaults.
            Array queue = database.CreateArray(action, 2);
            Object first = queue.GetObject(0);
            first.Set("actionID", sitAction);
            first.Set<int32_t>("phase_index", 2);
            first.Set<int32_t>("obj_x", 11);
            // The numbers in this element all differ, so a field copied into the wrong place would
            // show up.
            first.Set<int32_t>("arg2", 163840);
            first.Set<int32_t>("arg3", 7);
            first.Set("arg4", argument);
            first.Set("cancelled", true);
            persistence.Set("action_queue", queue);
            zeb.Set("zeb_persistence", persistence);
        }
    });
    // Taken before the step runs, so that the pet's queue can be compared afterwards with what it
    // was.
    const Array petQueue = game->GetRoot().GetArray("zebs").GetObject(1).GetObject("zeb_persistence").GetArray("action_queue");
    SaveGameMigration(*game).UpgradeFromVersion5();

    const Array zebs = game->GetRoot().GetArray("zebs");
    // Looked up again after the step, because a converted queue has another element struct than
    // the one that was built.
    const Array queue = zebs.GetObject(0).GetObject("zeb_persistence").GetArray("action_queue");
    ASSERT_EQ(queue.Size(), 2);
    // The parameter of the array's element type is the index of its struct in the database. It
    // leads to the struct's name, which must be that of the extended layout.
    EXPECT_EQ(std::string(game->GetDatabase().GetStruct(queue.GetElementType().m_Parameter).GetName()), "ActionData2");
    const Object first = queue.GetObject(0);
    EXPECT_EQ(first.Get<Symbol>("actionID", Symbol()), sitAction);
    EXPECT_EQ(first.Get<int32_t>("phase_index", 0), 2);
    EXPECT_EQ(first.Get<int32_t>("obj_x", 0), 11);
    EXPECT_EQ(first.Get<int32_t>("arg2", 0), 163840);
    EXPECT_EQ(first.Get<int32_t>("arg3", 0), 7);
    EXPECT_TRUE(first.Get<bool>("cancelled", false));
    // The symbol from "arg4" ends up in "arg6" of the nested object as its integer value, which is
    // why the comparison converts the symbol to int.
    EXPECT_EQ(first.GetObject("extra").Get<int32_t>("arg6", 0), int(argument));
    // Reading with the default "X" tells the two cases apart: a missing field would give "X",
    // while a field holding the empty symbol gives the empty symbol.
    EXPECT_EQ(first.GetObject("extra").Get<Symbol>("arg5", Symbol("X")), Symbol());
    // The second element was never filled: its "arg4" is the empty symbol.
    const Object second = queue.GetObject(1);
    // The empty symbol converts to 0. The default -1 would show if the step had skipped elements
    // that were never filled.
    EXPECT_EQ(second.GetObject("extra").Get<int32_t>("arg6", -1), 0);
    EXPECT_TRUE(second.GetObject("extra").HasField("arg5"));
    EXPECT_EQ(zebs.GetObject(0).Get<int32_t>("voice_type", -1), 4) << "not a pet";

    const Object pet = zebs.GetObject(1);
    EXPECT_EQ(pet.GetObject("zeb_persistence").GetArray("action_queue"), petQueue) << "an invalid Zeb keeps its queue";
    // The repair changes 4 to 1 even though this Zeb's persistence is invalid.
    EXPECT_EQ(pet.Get<int32_t>("voice_type", -1), 1);
}

// A watcher changes only if both its type and its conditional match. The second entry has the
// right type with another building, the third the right building with another type, and both must
// stay as they are. The fourth repeats the first, so a step that stopped at its first match would
// fail.
TEST_F(SaveGameMigration5to8Test, Version5RetargetsOnlyConstructBusinessWatchers)
{
    std::unique_ptr<SaveGame> game = Load(5, [](Database& database) {
        Array watchers = database.GetRoot().GetOrCreateObject("goal_data").GetOrCreateArray("watcher_list",
                                                                                            kMigrationTestObjectType, 0);
        const std::pair<const char*, const char*> entries[] = {
            { "WATCHERTYPE_CONSTRUCTBUILDING", "OBJECT_ABSTRACT_BUSINESS" },
            { "WATCHERTYPE_CONSTRUCTBUILDING", "OBJECT_MM_SALON" },
            { "WATCHERTYPE_TEST_OTHER", "OBJECT_ABSTRACT_BUSINESS" },
            { "WATCHERTYPE_CONSTRUCTBUILDING", "OBJECT_ABSTRACT_BUSINESS" },
        };
        for (const auto& [type, conditional] : entries) {
            Object watcher = Append(watchers);
            watcher.Set("watcher_type", Symbol(type));
            watcher.Set("conditional", Symbol(conditional));
        }
    });
    SaveGameMigration(*game).UpgradeFromVersion5();
    const Array watchers = game->GetRoot().GetObject("goal_data").GetArray("watcher_list");
    const char* expected[] = { "OBJECT_ABSTRACT_TOWN_BUILDING", "OBJECT_MM_SALON", "OBJECT_ABSTRACT_BUSINESS",
                               "OBJECT_ABSTRACT_TOWN_BUILDING" };
    // The loop below reads four entries by index, so a list of another size must end the test
    // here.
    ASSERT_EQ(watchers.Size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watchers.GetObject(i).Get<Symbol>("conditional", Symbol()), Symbol(expected[i])) << i;
}

TEST_F(SaveGameMigration5to8Test, Version6CopiesTheAppearanceIntoTheEventDataAndAddsTheSalon)
{
    // In a POSIX zone string the sign is reversed, so "ZTA-2" is two hours ahead of UTC and has no
    // daylight saving. The trigger times expected below are midnights in this zone; without a
    // fixed zone they would shift with the machine that runs the test.
    test::ScopedTimeZone zone("ZTA-2");
    std::unique_ptr<SaveGame> game = Load(6, [](Database& database) {
        // The same key stands before and after another one. Removing one entry must leave one of
        // this key and must not disturb the entry between them.
        AddTriggerEntry(database, "EVENT_TOMS_BAREFOOT_DAY");
        AddTriggerEntry(database, "EVENT_TEST_KEPT");
        AddTriggerEntry(database, "EVENT_TOMS_BAREFOOT_DAY");
        Object dressed = AddZeb(database, "ZEB_1", "OBJECT_ADULT");
        // Sets three of the appearance keys and one foreign key. The step works from its own list
        // of 17 keys, so the keys missing here are filled in and the foreign one is not taken
        // over.
        Object look = database.CreateObject();
        look.Set("age", Symbol("AGE_ADULT"));
        look.Set("hair", Symbol("HAIR_TEST_BUN"));
        look.Set("fxColor", Symbol("COLOR_TEST_RED"));
        look.Set("not_an_appearance_key", Symbol("X"));
        dressed.Set("maz_description", look);
        // The event data exists already and holds a value of its own. The step must add to this
        // object, not replace it.
        dressed.GetOrCreateObject("event_extra").Set("kept", 3);
        AddZeb(database, "ZEB_2", "OBJECT_ADULT");
        database.GetRoot().GetOrCreateObject("leaderboard_keeper");
    });
    // Fetched before the step, to show afterwards that the Zeb still has its own appearance and
    // that the event data received a separate object.
    const Object ownLook = game->GetRoot().GetArray("zebs").GetObject(0).GetObject("maz_description");
    SaveGameMigration(*game).UpgradeFromVersion6();

    EXPECT_EQ(CountTriggers(*game, Symbol("EVENT_TOMS_BAREFOOT_DAY")), 1) << "only the first entry goes";
    EXPECT_EQ(CountTriggers(*game, Symbol("EVENT_TEST_KEPT")), 1);
    const Array zebs = game->GetRoot().GetArray("zebs");
    const Object dressed = zebs.GetObject(0);
    EXPECT_EQ(dressed.GetObject("maz_description"), ownLook);
    EXPECT_EQ(dressed.GetObject("event_extra").Get<int32_t>("kept", 0), 3);
    const Object copied = dressed.GetObject("event_extra").GetObject("maz_description");
    ASSERT_TRUE(copied.IsValid());
    EXPECT_NE(copied, ownLook);
    // Seventeen fields although only three of them were set: each missing key is written as an
    // empty symbol, as the check of "leftEye" also shows.
    EXPECT_EQ(copied.GetFieldCount(), 17);
    EXPECT_EQ(copied.Get<Symbol>("age", Symbol()), Symbol("AGE_ADULT"));
    EXPECT_EQ(copied.Get<Symbol>("hair", Symbol()), Symbol("HAIR_TEST_BUN"));
    EXPECT_EQ(copied.Get<Symbol>("fxColor", Symbol()), Symbol("COLOR_TEST_RED"));
    EXPECT_TRUE(copied.HasField("leftEye"));
    EXPECT_FALSE(copied.HasField("not_an_appearance_key"));
    // A Zeb without appearance or event data gets both, with empty symbols.
    const Object bare = zebs.GetObject(1).GetObject("event_extra").GetObject("maz_description");
    ASSERT_TRUE(bare.IsValid());
    EXPECT_EQ(bare.GetFieldCount(), 17);
    EXPECT_EQ(bare.Get<Symbol>("skin", Symbol("X")), Symbol());

    EXPECT_TRUE(game->GetRoot().GetObject("leaderboard_keeper").Get<bool>("background_update_enabled", false));
    // 2 is the number of "Unlocked" in the enum table that Load stores in the save.
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SALON").Get<int32_t>("unlocked", -1), 2) << "unlocked";
    using Trigger = ISaveGame::TriggerData;
    // 1344981600 is 22:00 UTC, which is midnight in the test's zone. The second content pack
    // follows 1209600 seconds later, exactly 14 days. Both triggers carry -1 as their second time.
    EXPECT_EQ(game->GetTrigger(Symbol(EVENT_UNLOCK_SALON_CONTENT_PACK_1)),
              Trigger(Symbol(EVENT_UNLOCK_SALON_CONTENT_PACK_1), Symbol(), Trigger::kLasting, 1344981600, -1));
    EXPECT_EQ(game->GetTrigger(Symbol(EVENT_UNLOCK_SALON_CONTENT_PACK_2)),
              Trigger(Symbol(EVENT_UNLOCK_SALON_CONTENT_PACK_2), Symbol(), Trigger::kLasting, 1346191200, -1));
    EXPECT_EQ(game->GetCurrentSaveVersion(), 7);
}

// The old social data, with the fields the step reads among `fields`.
void MigrationTestSocialData(Database& database, std::initializer_list<const char*> fields)
{
    // The object is created even if `fields` is empty. Names not handled below are ignored without
    // a message, so a misspelt one simply leaves its field out.
    Object social = database.GetRoot().GetOrCreateObject("facebook_data");
    // Each name is copied into a std::string so that the comparisons below compare text. With
    // plain const char pointers they would compare addresses.
    for (const std::string field : fields) {
        if (field == "facebook_enabled")
            social.Set("facebook_enabled", true);
        else if (field == "saved_user_id")
            social.Set<int64_t>("saved_user_id", 1234567890123LL);
        else if (field == "saved_user_name")
            social.Set("saved_user_name", CString("Ada Zeb"));
        else if (field == "accessToken")
            social.Set("accessToken", CString("EAAB-known-token-0001"));
        else if (field == "expirationDate")
            social.Set("expirationDate", 1.5e9);
    }
}

// Follows each old field to its new place: the enabled flag goes to "login_data", the user's id
// and name to its "facebook" object, and the token and its expiry date to "extra" below that. The
// old object must be gone afterwards, as it held the token in plain text.
TEST_F(SaveGameMigration5to8Test, Version7MovesTheLoginAndSealsTheToken)
{
    test::ScopedTimeZone zone("ZTA-2");
    std::unique_ptr<SaveGame> game = Load(7, [](Database& database) {
        MigrationTestSocialData(database,
                                { "facebook_enabled", "saved_user_id", "saved_user_name", "accessToken", "expirationDate" });
        database.GetRoot().GetOrCreateObject("visit_keeper").Set("visits", 4);
        for (const char* id : { "ZEB_1", "ZEB_2" }) {
            Object zeb = AddZeb(database, id, "OBJECT_ADULT");
            // Three slots without content. The step has to empty the list whatever it holds, and a
            // list that started empty would prove nothing.
            Array watchers = database.CreateArray(kMigrationTestObjectType, 3);
            zeb.Set("watcher_list", watchers);
        }
    });
    SaveGameMigration(*game).UpgradeFromVersion7();

    Object root = game->GetRoot();
    EXPECT_FALSE(root.HasField("facebook_data"));
    EXPECT_FALSE(root.HasField("visit_keeper"));
    const Object login = root.GetObject("login_data");
    EXPECT_TRUE(login.Get<bool>("enabled", false));
    const Object account = login.GetObject("facebook");
    EXPECT_TRUE(account.Get<bool>("logged_in", false));
    // The id needs more than 32 bits, so passing it through a 32-bit integer on the way would
    // change it.
    EXPECT_EQ(account.Get<int64_t>("user_id", 0), 1234567890123LL);
    EXPECT_EQ(account.Get<CString>("display_name", CString()), CString("Ada Zeb"));
    const Object extra = account.GetObject("extra");
    EXPECT_EQ(extra.Get<double>("expirationDate", 0.0), 1.5e9);
    const CString stored = extra.Get<CString>("accessToken", CString());
    // The prefix is nine characters long and marks a sealed text. The next two checks complete the
    // picture: the plain token does not occur in the stored text, and opening that text with the
    // fixture's key gives the token back.
    EXPECT_EQ(stored.substr(0, 9), CString("sealed:1:"));
    EXPECT_EQ(stored.find("EAAB-known-token-0001"), CString::npos);
    EXPECT_EQ(SealedText::Open(stored), CString("EAAB-known-token-0001"));

    const Array zebs = root.GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i)
        EXPECT_EQ(zebs.GetObject(i).GetArray("watcher_list").Size(), 0) << i;
    // 0 is "Vacant" in the stored enum table. The default -1 keeps a missing building from passing
    // as vacant.
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SCHOOL").Get<int32_t>("unlocked", -1), 0) << "vacant";
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_COMMUNITYCENTER").Get<int32_t>("unlocked", -1), 0) << "vacant";

    using Trigger = ISaveGame::TriggerData;
    // All three end at the same time, 12 days after the first start. The message trigger starts
    // 86400 seconds, one day, after the other two. The starts and the end are midnights in the
    // test's zone.
    const Trigger expected[] = {
        { Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER), Symbol(), Trigger::kLasting, 1349301600, 1350338400 },
        { Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_DIALOG), Symbol(), Trigger::kOneShot, 1349301600, 1350338400 },
        { Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_MSG), Symbol(), Trigger::kOneShot, 1349388000, 1350338400 },
    };
    for (const Trigger& trigger : expected)
        EXPECT_EQ(game->GetTrigger(trigger.m_Key), trigger) << trigger.m_Key.c_str();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 8);
}

// Without a key the token cannot be sealed, and the step then leaves it out instead of storing it
// as it is. The rest of the move still happens: the account counts as logged in, the expiry date
// is kept and the old object is removed.
TEST_F(SaveGameMigration5to8Test, Version7WithOnlyATokenOrWithoutAKeyNeverStoresItPlain)
{
    struct Case {
        const char* m_Name;
        bool m_WithKey;
        bool m_TokenStored;
    };
    // The case with a key has to come first. The empty key source installed for the second case
    // stays in place until TearDown, so in the other order both cases would run without a key.
    const Case cases[] = { { "with a key", true, true }, { "without a key", false, false } };
    for (const Case& c : cases) {
        if (!c.m_WithKey)
            SealedText::SetKeySource([] { return std::optional<SealedText::Key>(); });
        std::unique_ptr<SaveGame> game =
            Load(7, [](Database& database) { MigrationTestSocialData(database, { "accessToken", "expirationDate" }); });
        SaveGameMigration(*game).UpgradeFromVersion7();
        const Object account = game->GetRoot().GetObject("login_data").GetObject("facebook");
        EXPECT_TRUE(account.Get<bool>("logged_in", false)) << c.m_Name;
        // Fields that the old data lacked must stay absent. A default id or name would look like a
        // real one to later code.
        EXPECT_FALSE(account.HasField("user_id")) << c.m_Name;
        EXPECT_FALSE(account.HasField("display_name")) << c.m_Name;
        EXPECT_FALSE(game->GetRoot().GetObject("login_data").HasField("enabled")) << c.m_Name;
        const Object extra = account.GetObject("extra");
        EXPECT_EQ(extra.HasField("accessToken"), c.m_TokenStored) << c.m_Name;
        EXPECT_TRUE(extra.HasField("expirationDate")) << c.m_Name;
        EXPECT_EQ(extra.Get<CString>("accessToken", CString()).find("EAAB"), CString::npos) << c.m_Name;
        EXPECT_FALSE(game->GetRoot().HasField("facebook_data")) << c.m_Name;
    }
}

TEST_F(SaveGameMigration5to8Test, Version7WithoutSocialDataMakesNoLoginData)
{
    std::unique_ptr<SaveGame> game = Load(7, [](Database&) {});
    // Shows that loading alone does not create the object. Otherwise the check after the step
    // would say nothing about the step.
    ASSERT_FALSE(game->GetRoot().HasField("login_data"));
    SaveGameMigration(*game).UpgradeFromVersion7();
    EXPECT_FALSE(game->GetRoot().HasField("login_data"));
    // The version moves on even when there is no login to move, so that the next step applies.
    EXPECT_EQ(game->GetCurrentSaveVersion(), 8);
}

TEST_F(SaveGameMigration5to8Test, Version8MakesStructuredCareerDataFreeFormWithItsSixFields)
{
    std::unique_ptr<SaveGame> game = Load(8, [](Database& database) {
        // Declares eight fields, of which the step keeps six. "promotion_day" and "bonus_paid" are
        // filled below as well, so their absence afterwards means they were dropped, not that they
        // were never set.
        serialization::Struct career = database.CreateStruct("CareerExtra");
        const std::pair<const char*, serialization::PrimitiveType> fields[] = {
            { "career_requested", serialization::TYPE_SYMBOL }, { "promotion_day", serialization::TYPE_INT32 },
            { "start_day", serialization::TYPE_SYMBOL },        { "abs_work_start_time", serialization::TYPE_INT32 },
            { "days_worked", serialization::TYPE_INT32 },       { "at_work", serialization::TYPE_BOOL },
            { "workplace", serialization::TYPE_SYMBOL },        { "bonus_paid", serialization::TYPE_BOOL },
        };
        for (const auto& [name, type] : fields)
            career.AddField(name, FieldType(type, 0));
        Object structured = database.CreateObject(career);
        structured.Set("career_requested", Symbol("CAREER_TEST_CHEF"));
        structured.Set<int32_t>("promotion_day", 9);
        structured.Set("start_day", Symbol("DAY_MON"));
        structured.Set<int32_t>("abs_work_start_time", 540);
        structured.Set<int32_t>("days_worked", 12);
        structured.Set("at_work", true);
        structured.Set("workplace", Symbol("OBJECT_MM_FIXTURE_OFFICE"));
        structured.Set("bonus_paid", true);
        AddZeb(database, "ZEB_1", "OBJECT_ADULT").Set("career_extra", structured);
        // Career data that is free-form already. The step must leave it alone, including the field
        // "custom", which a structured object would lose.
        Object loose = database.CreateObject();
        loose.Set<int32_t>("days_worked", 3);
        loose.Set("custom", Symbol("KEPT"));
        AddZeb(database, "ZEB_2", "OBJECT_ADULT").Set("career_extra", loose);
        // A Zeb without career data, for which the step must not create any.
        AddZeb(database, "ZEB_3", "OBJECT_ADULT");
        AddTriggerEntry(database, "EVENT_CHRISTMAS_ITEMS_UNLOCKED");
    });
    // This handle is used again after the step, so the checks also rely on the step changing the
    // Zebs in place and not building a new array.
    const Array zebs = game->GetRoot().GetArray("zebs");
    const Object loose = zebs.GetObject(1).GetObject("career_extra");
    SaveGameMigration(*game).UpgradeFromVersion8();

    const Object career = zebs.GetObject(0).GetObject("career_extra");
    ASSERT_TRUE(career.IsValid());
    // A negative struct index means that the object belongs to no struct.
    EXPECT_LT(career.GetStructIndex(), 0) << "free-form";
    EXPECT_EQ(career.GetFieldCount(), 6);
    EXPECT_EQ(career.Get<int32_t>("days_worked", 0), 12);
    EXPECT_EQ(career.Get<Symbol>("career_requested", Symbol()), Symbol("CAREER_TEST_CHEF"));
    EXPECT_EQ(career.Get<Symbol>("start_day", Symbol()), Symbol("DAY_MON"));
    EXPECT_EQ(career.Get<int32_t>("abs_work_start_time", 0), 540);
    EXPECT_TRUE(career.Get<bool>("at_work", false));
    EXPECT_EQ(career.Get<Symbol>("workplace", Symbol()), Symbol("OBJECT_MM_FIXTURE_OFFICE"));
    EXPECT_FALSE(career.HasField("promotion_day"));
    EXPECT_FALSE(career.HasField("bonus_paid"));
    EXPECT_EQ(zebs.GetObject(1).GetObject("career_extra"), loose);
    EXPECT_EQ(loose.Get<Symbol>("custom", Symbol()), Symbol("KEPT"));
    EXPECT_FALSE(zebs.GetObject(2).GetObject("career_extra").IsValid());
    EXPECT_EQ(CountTriggers(*game, Symbol(EVENT_CHRISTMAS_ITEMS_UNLOCKED)), 0);
    EXPECT_EQ(game->GetCurrentSaveVersion(), 9);
}

// Each step must act only on a save of its own version. The save holds data that steps 7 and 8
// would remove and has no party boat or salon added by the steps, so a step that ran wrongly would
// leave a trace in one of the checks.
TEST_F(SaveGameMigration5to8Test, StepsLeaveANewerSaveAloneAndStoreTheDeveloperOffset)
{
    std::unique_ptr<SaveGame> game = Load(9, [](Database& database) {
        AddTriggerEntry(database, "EVENT_CHRISTMAS_ITEMS_UNLOCKED");
        MigrationTestSocialData(database, { "accessToken" });
    });
    // Counted after loading, so the later comparison shows only what the steps did.
    const int buildings = game->GetRoot().GetArray("buildingunlocks").Size();
    SaveGameMigration(*game).UpgradeFromVersion5();
    SaveGameMigration(*game).UpgradeFromVersion6();
    SaveGameMigration(*game).UpgradeFromVersion7();
    SaveGameMigration(*game).UpgradeFromVersion8();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 9);
    EXPECT_EQ(game->GetRoot().GetArray("buildingunlocks").Size(), buildings);
    EXPECT_TRUE(game->GetRoot().HasField("facebook_data"));
    EXPECT_EQ(CountTriggers(*game, Symbol(EVENT_CHRISTMAS_ITEMS_UNLOCKED)), 1);

    // The offset is added to the version that a step writes: step 8 normally writes 9, and with an
    // offset of 2 it writes 11.
    SaveGame::SetDebugSavegameVersionOffset(2);
    // The save stands at 9, where step 8 does nothing, so it is set back to 8 for the step to run.
    game->SetCurrentSaveVersion(8);
    SaveGameMigration(*game).UpgradeFromVersion8();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 11);
}

// ---- The hand-written fixtures v05 to v08 ----

constexpr const char* kMigration5to8FixtureToken = "EAAB-fixture-token-0007";

// Runs the same step on a save that was not built by the helpers above, and also covers the order
// of the goals, which the tests built in code leave out.
TEST_F(SaveGameMigration5to8Test, Version5FixtureNumbersLotTypesExtendsQueuesAndSortsTutorials)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v05");
    // The third Zeb is the pet. Its queue is fetched before the step, for the same comparison as
    // in the test built in code.
    const Object pet = game->GetRoot().GetArray("zebs").GetObject(2);
    const Array petQueue = pet.GetObject("zeb_persistence").GetArray("action_queue");
    SaveGameMigration(*game).UpgradeFromVersion5();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 6);

    struct Case {
        const char* m_Id;
        int32_t m_Index;
        int32_t m_LotType;
    };
    // Numbering starts again in each lot type: 0, 1 and 2 in lot type 1, and 0 in lot types 0 and
    // 2. The pet store gets a number here, unlike in the test built in code, where its index was
    // -1.
    const Case cases[] = {
        { "OBJECT_MM_FIXTURE_OFFICE", 0, 1 }, { "OBJECT_MM_FIXTURE_FACTORY", 2, 1 },
        { "OBJECT_MM_FIXTURE_BANK", 1, 1 },   { "OBJECT_MM_PLAYER_HOME", 0, 0 },
        { "OBJECT_MM_PETSTORE", 0, 2 },
    };
    for (const Case& c : cases) {
        const Object entry = FindBuilding(*game, c.m_Id);
        EXPECT_EQ(entry.Get<int32_t>("index", -99), c.m_Index) << c.m_Id;
        EXPECT_EQ(entry.Get<int32_t>("lot_type", -99), c.m_LotType) << c.m_Id;
    }
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_PLAYER_HOME").GetObject("extra").Get<int32_t>("index_house", -1), 0);
    const Array buildings = game->GetRoot().GetArray("buildingunlocks");
    // Read by position and not by id, to check that the new building is added at the end of the
    // list.
    const Object boat = buildings.GetObject(buildings.Size() - 1);
    EXPECT_EQ(boat.Get<Symbol>("buildingid", Symbol()), Symbol(OBJECT_MM_PARTYBOAT));
    EXPECT_EQ(boat.Get<int32_t>("unlocked", -1), 2);

    const Array queue = game->GetRoot().GetArray("zebs").GetObject(0).GetObject("zeb_persistence").GetArray("action_queue");
    ASSERT_EQ(queue.Size(), 2);
    EXPECT_EQ(std::string(game->GetDatabase().GetStruct(queue.GetElementType().m_Parameter).GetName()), "ActionData2");
    EXPECT_EQ(queue.GetObject(0).Get<int32_t>("arg2", 0), 163840);
    // The first action's argument is the salon's symbol, kept as an integer. The second action has
    // an empty argument, which becomes 0.
    EXPECT_EQ(queue.GetObject(0).GetObject("extra").Get<int32_t>("arg6", 0), int(Symbol(OBJECT_MM_SALON)));
    EXPECT_EQ(queue.GetObject(1).GetObject("extra").Get<int32_t>("arg6", -1), 0);
    EXPECT_TRUE(queue.GetObject(1).GetObject("extra").HasField("arg5"));
    EXPECT_EQ(pet.GetObject("zeb_persistence").GetArray("action_queue"), petQueue);
    EXPECT_EQ(pet.Get<int32_t>("voice_type", -1), 1);

    const Array watchers = game->GetRoot().GetObject("goal_data").GetArray("watcher_list");
    EXPECT_EQ(watchers.GetObject(watchers.Size() - 1).Get<Symbol>("conditional", Symbol()),
              Symbol(OBJECT_ABSTRACT_TOWN_BUILDING));
    // The tutorials in release order, the undefined id in its place, and the
    // goal that stood first after them moved to the end for release 5's.
    const std::vector<std::string> order = { "GOAL_TUTE_V1_A", "GOAL_FIXTURE_UNDEFINED",  "GOAL_TUTE_V2",
                                             "GOAL_TUTE_V3",   "GOAL_TUTE_V4",            "GOAL_TUTE_V5",
                                             "GOAL_REPEAT_V1", "GOAL_NEW_V4",             "GOAL_BUYHOUSE_1_QUALITY",
                                             "GOAL_BUYHOUSE_1_QUALITY" };
    // The comparison covers order and length, so the goal that stands twice at the end must really
    // occur twice.
    EXPECT_EQ(GoalOrder(*game), order);
    EXPECT_EQ(game->GetPlayerData().Get<int32_t>("house_build_count", -1), 0);
}

TEST_F(SaveGameMigration5to8Test, Version6FixtureCopiesTheAppearanceAndAddsTheSalon)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v06");
    // Makes sure the trigger is there exactly once before the step. Its absence afterwards is then
    // the work of the step, which removes a single entry.
    ASSERT_EQ(TriggersWithKey(*game, "EVENT_TOMS_BAREFOOT_DAY").size(), 1u);
    SaveGameMigration(*game).UpgradeFromVersion6();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 7);
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_TOMS_BAREFOOT_DAY").empty());
    const Object player = game->GetRoot().GetArray("zebs").GetObject(0);
    const Object copied = player.GetObject("event_extra").GetObject("maz_description");
    EXPECT_EQ(copied.GetFieldCount(), 17);
    EXPECT_EQ(copied.Get<Symbol>("hair", Symbol()), Symbol("HAIR_FIXTURE_BUN"));
    EXPECT_EQ(copied.Get<Symbol>("legs", Symbol("X")), Symbol());
    // A value that was in the event data before the step, which must outlast the adding of the
    // appearance.
    EXPECT_EQ(player.GetObject("event_extra").Get<int32_t>("fixture_sentinel", 0), 77);
    EXPECT_TRUE(game->GetRoot().GetObject("leaderboard_keeper").Get<bool>("background_update_enabled", false));
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SALON").Get<int32_t>("unlocked", -1), 2);
    // Exactly one trigger for each content pack, so adding one twice would fail too.
    EXPECT_EQ(TriggersWithKey(*game, "EVENT_UNLOCK_SALON_CONTENT_PACK_1").size(), 1u);
    EXPECT_EQ(TriggersWithKey(*game, "EVENT_UNLOCK_SALON_CONTENT_PACK_2").size(), 1u);
}

// Opens the fixture anew for each case because the step changes the game. The second case strips
// the old social data down to the token, so the two cases together show that each new field
// depends on its own old field, while the token alone is enough for a logged-in account.
TEST_F(SaveGameMigration5to8Test, Version7FixtureMovesTheLoginSealedAndCreatesAchievements)
{
    struct Case {
        const char* m_Name;
        bool m_TokenOnly;
    };
    for (const Case& c : { Case { "all fields", false }, Case { "token only", true } }) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v07");
        if (c.m_TokenOnly) {
            Object social = game->GetRoot().GetObject("facebook_data");
            for (const char* key : { "facebook_enabled", "saved_user_id", "saved_user_name", "expirationDate" })
                social.Unset(key);
            // Any login data already in the save is removed as well. Fields left in it could
            // otherwise be mistaken for ones the step wrote.
            game->GetRoot().Unset("login_data");
        }
        SaveGameMigration(*game).UpgradeFromVersion7();
        EXPECT_EQ(game->GetCurrentSaveVersion(), 8) << c.m_Name;
        const Object root = game->GetRoot();
        EXPECT_FALSE(root.HasField("facebook_data")) << c.m_Name;
        EXPECT_FALSE(root.HasField("visit_keeper")) << c.m_Name;
        const Object login = root.GetObject("login_data");
        const Object account = login.GetObject("facebook");
        EXPECT_TRUE(account.Get<bool>("logged_in", false)) << c.m_Name;
        // Checks both directions at once: the field must exist when its source did and must be
        // absent when it did not.
        EXPECT_EQ(login.HasField("enabled"), !c.m_TokenOnly) << c.m_Name;
        EXPECT_EQ(account.HasField("user_id"), !c.m_TokenOnly) << c.m_Name;
        EXPECT_EQ(account.HasField("display_name"), !c.m_TokenOnly) << c.m_Name;
        if (!c.m_TokenOnly) {
            EXPECT_EQ(account.Get<int64_t>("user_id", 0), 100001234567890LL);
            EXPECT_EQ(account.Get<CString>("display_name", CString()), CString("Fixture Player"));
            EXPECT_EQ(account.GetObject("extra").Get<double>("expirationDate", 0.0), 1356998400.0);
        }
        const CString stored = account.GetObject("extra").Get<CString>("accessToken", CString());
        EXPECT_TRUE(SealedText::IsSealed(stored)) << c.m_Name;
        EXPECT_EQ(stored.find(kMigration5to8FixtureToken), CString::npos) << c.m_Name;
        // Sealed text that cannot be opened would pass the two checks above, so the token is also
        // read back with the key.
        EXPECT_EQ(SealedText::Open(stored), CString(kMigration5to8FixtureToken)) << c.m_Name;

        const Array zebs = root.GetArray("zebs");
        for (int i = 0; i < zebs.Size(); ++i)
            EXPECT_EQ(zebs.GetObject(i).GetArray("watcher_list").Size(), 0) << c.m_Name << i;
        // The two achievements must appear once each and in this order. After step 8, the next
        // test expects a third one behind them.
        EXPECT_EQ(GoalNew(*game), (std::vector<std::string> { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B" })) << c.m_Name;
        EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SCHOOL").Get<int32_t>("unlocked", -1), 0) << c.m_Name;
        EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_COMMUNITYCENTER").Get<int32_t>("unlocked", -1), 0) << c.m_Name;
    }
}

TEST_F(SaveGameMigration5to8Test, Version8FixtureKeepsSixCareerFieldsAndDropsTheChristmasTrigger)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v08");
    // Without exactly one such trigger at the start, finding none at the end would not show that
    // the step removed it.
    ASSERT_EQ(TriggersWithKey(*game, "EVENT_CHRISTMAS_ITEMS_UNLOCKED").size(), 1u);
    SaveGameMigration(*game).UpgradeFromVersion8();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 9);
    const Object career = game->GetRoot().GetArray("zebs").GetObject(0).GetObject("career_extra");
    EXPECT_LT(career.GetStructIndex(), 0);
    EXPECT_EQ(career.GetFieldCount(), 6);
    EXPECT_EQ(career.Get<int32_t>("days_worked", 0), 12);
    EXPECT_EQ(career.Get<Symbol>("workplace", Symbol()), Symbol("OBJECT_MM_FIXTURE_OFFICE"));
    // This fixture field is not among the six that are kept.
    EXPECT_FALSE(career.HasField("promotion_pending"));
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_CHRISTMAS_ITEMS_UNLOCKED").empty());
    EXPECT_EQ(GoalNew(*game),
              (std::vector<std::string> { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B", "ACHIEVEMENT_V8" }));
}

// Goes the whole way through the file: the version 7 fixture is loaded, saved, searched for the
// plain token and loaded again, first under the same key and then under another one. The steps
// alone cannot show what finally reaches the disk.
TEST_F(SaveGameMigration5to8Test, Version7TokenNeverReachesTheSaveFileAndAnotherKeyOpensToNothing)
{
    PlaceAsNewestGeneration("v07");
    // The save file must be reopened after the fixture has been put in place and before the first
    // load, so that this load finds the fixture as the newest generation.
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    {
        std::shared_ptr<SaveGame> game = LoadOne();
        ASSERT_NE(game, nullptr);
        // Writes the migrated game, which gives the file that the checks below search.
        ASSERT_TRUE(game->Save());
    }
    const std::string written = NewestGenerationBytes();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.find(kMigration5to8FixtureToken), std::string::npos);
    {
        // Searches the content as the game reads it, in addition to the raw bytes on disk. The
        // token could be absent from the bytes merely because the file stores its content in
        // another form.
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        ASSERT_NE(reader, nullptr);
        std::string streamed;
        char buffer[4096];
        // Collects all pieces before searching, because a token split between two reads of 4096
        // bytes would be missed if each piece were searched alone. The loop ends when a read
        // returns 0 or a negative number.
        for (int got; (got = reader->Read(buffer, int(sizeof(buffer)))) > 0;)
            streamed.append(buffer, size_t(got));
        EXPECT_FALSE(streamed.empty());
        EXPECT_EQ(streamed.find(kMigration5to8FixtureToken), std::string::npos);
    }

    std::shared_ptr<SaveGame> again = LoadOne();
    ASSERT_NE(again, nullptr);
    const CString stored = again->GetRoot().GetObject("login_data").GetObject("facebook").GetObject("extra").Get<CString>(
        "accessToken", CString());
    // The sealed token has now been through a save and a load and still opens under the key that
    // sealed it.
    EXPECT_EQ(SealedText::Open(stored), CString(kMigration5to8FixtureToken));

    // From here on every opening uses a different key, as on a device that did not write this
    // save.
    SealedText::SetKeySource([] { return std::optional<SealedText::Key>(MigrationKey(0x44)); });
    std::shared_ptr<SaveGame> otherDevice = LoadOne();
    ASSERT_NE(otherDevice, nullptr) << "the load succeeds under another key";
    const CString foreign = otherDevice->GetRoot().GetObject("login_data").GetObject("facebook").GetObject("extra").Get<CString>(
        "accessToken", CString());
    // Under the wrong key the result is empty, not some garbled text that could be taken for a
    // token. The save itself still loads, so only the login is lost.
    EXPECT_FALSE(SealedText::Open(foreign));
}

} // namespace
} // namespace qf::app
