// Tests of the house templates over template databases built in code and over
// the published "houses" data set: look-ups, unlocking, prices, copies into the
// save game and the developer tools' rewriting.
#include "data/HouseTemplateData.h"

#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/Triggers.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "save/TestSaveGame.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::app::TestAppEngine;
using qf::app::HouseCost;
using qf::app::Cost;
using qf::app::HouseTemplateData;
using qf::app::SYMBOL_HOUSE_EMPTY_LOT;
using qf::app::SYMBOL_HOUSE_INTRO_MANSION;
using qf::app::SYMBOL_HOUSE_PLAYER_HOME;
using qf::app::SYMBOL_OBJECT_HOUSE_BRC_LOT_HOUSE_1;
using qf::app::TestSaveGame;
using qf::app::Symbol;
using qf::app::Time;
using qf::app::Triggers;
using qf::app::test::DataSetFolders;
using qf::serialization::Array;
using qf::serialization::Database;
using qf::serialization::FieldType;
using qf::serialization::Object;
using qf::serialization::TYPE_OBJECT;

// Turns short descriptions of templates and rules into the bytes of a database file, writes them
// to the shipped data folder and has HouseTemplateData load them through ApplyDatabaseUpdate. The
// fixture owns the instance under test and an engine whose save game supplies the house count, the
// triggers and the database for clones. Tests call Load before they query, except where the
// missing database is the point. The last test loads the published file instead, so its expected
// ids and indexes follow the shipped content.
struct HouseTestTemplate {
    const char* m_Id;
    // Null leaves the field out of the record, which then reads as the empty symbol in a search by
    // town object type.
    const char* m_TownObjectType = nullptr;
    // False is not written at all, so ordinary templates also exercise the default that
    // GetHouseTemplateIDs reads for "community_lot".
    bool m_Community = false;
    // 0 leaves the side out of "extra" (no "extra" at all when both are 0).
    int m_Width = 18;
    int m_Height = 18;
    const char* m_Description = nullptr;
    const char* m_Thumbnail = nullptr;
    // One placed object per entry; nullopt leaves "floor" out of its state.
    std::vector<std::optional<int>> m_Floors = {};
};

// One entry of "house_templates_extra". A null event or an empty house count leaves its field out,
// and HouseTemplateIsUnlocked then reads the empty symbol or 0 houses. The order of the rules
// matters, because the first one within reach decides.
struct HouseTestRule {
    const char* m_Id;
    const char* m_Event;
    std::optional<int> m_RequiredHouses;
};

// Creates the array at its full size; the callers then fill each slot with Set. `parent` is a
// handle passed by value, so the new array still lands in the caller's record.
Array HouseTestArray(Object parent, const char* name, int size)
{
    return parent.GetOrCreateArray(name, FieldType(TYPE_OBJECT, 0), size);
}

// A template database image with the given templates and unlock rules.
std::string MakeHouseTestImage(const std::vector<HouseTestTemplate>& templates, const std::vector<HouseTestRule>& rules)
{
    Database database;
    Object root = database.GetRoot();
    root.Set<int32_t>("stream_version", 1);
    root.Set<int32_t>("version", 1);
    Array houses = HouseTestArray(root, "houses", int(templates.size()));
    for (size_t i = 0; i < templates.size(); ++i) {
        const HouseTestTemplate& source = templates[i];
        Object house = database.CreateObject();
        house.Set("houseid", Symbol(source.m_Id));
        if (source.m_TownObjectType)
            house.Set("town_object_type", Symbol(source.m_TownObjectType));
        if (source.m_Community)
            house.Set("community_lot", true);
        // Width 36 with height 0 writes an "extra" that holds only "lot_width", which is how a
        // half-given size reaches the look-up.
        if (source.m_Width || source.m_Height) {
            Object extra = house.GetOrCreateObject("extra");
            if (source.m_Width)
                extra.Set<int32_t>("lot_width", source.m_Width);
            if (source.m_Height)
                extra.Set<int32_t>("lot_height", source.m_Height);
        }
        if (source.m_Description)
            house.Set("description", Symbol(source.m_Description));
        if (source.m_Thumbnail)
            house.Set("thumbnail", source.m_Thumbnail);
        Array objects = HouseTestArray(house, "objects", int(source.m_Floors.size()));
        for (size_t j = 0; j < source.m_Floors.size(); ++j) {
            Object placed = database.CreateObject();
            // The ids start at 100 so that none is 0 beforehand: the reset done by
            // SaveHouseTemplates would otherwise not show.
            placed.Set<int32_t>("sid", int32_t(100 + j));
            Object state = placed.GetOrCreateObject("state");
            // A field that saving has to drop, since only "floor" may survive in the state.
            state.Set("mood", "kept until saved");
            // A floor of 0 is written as a field while nullopt writes none. The two differ in the
            // image but must come out of a save alike.
            if (source.m_Floors[j])
                state.Set<int32_t>("floor", *source.m_Floors[j]);
            objects.Set(int(j), placed);
        }
        houses.Set(int(i), house);
    }
    Array extras = HouseTestArray(root, "house_templates_extra", int(rules.size()));
    for (size_t i = 0; i < rules.size(); ++i) {
        Object rule = database.CreateObject();
        rule.Set("houseid", Symbol(rules[i].m_Id));
        if (rules[i].m_Event)
            rule.Set("unlock_event", Symbol(rules[i].m_Event));
        if (rules[i].m_RequiredHouses)
            rule.Set<int32_t>("required_houses", *rules[i].m_RequiredHouses);
        extras.Set(int(i), rule);
    }
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    // The empty string reports the failure, and Load asserts on it before anything is written to
    // disk.
    if (!database.Save(stream))
        return std::string();
    // The size is passed along because the image is binary and may contain zero bytes, at which a
    // plain C string would end.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// "/tmp" of the virtual file system, below the test process's root.
const std::string& HouseTestTmpFolder()
{
    // The initialiser of a static local runs once, so the folder is created and mounted on the
    // first call and later calls reuse it. A test that saves must call this beforehand.
    static const std::string folder = [] {
        std::string path = zt::MakeTempDir("vfs-tmp");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), CString(path.c_str()), "/tmp");
        return path;
    }();
    return folder;
}

// A game layer host with a save game, a fixed clock, and templates loaded
// from a shipped data file written for the test.
class HouseTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSetFolders::Get().Reset();
        // The time that trigger records are measured against: one that starts at 0 has begun at
        // 1000, one that starts at 5000 has not.
        Time::m_Time.SetFixedNowUTC(1000);
        m_Save = std::make_shared<TestSaveGame>();
        // HouseTemplateData asks the engine for the save game on each unlock or clone call, so a
        // test can install another one and the next query uses it.
        m_Engine.SetSaveGame(m_Save);
    }
    // The clock is shared by the whole process, so a time left fixed would carry over into tests
    // that run later.
    void TearDown() override { Time::m_Time.ClearFixedNowUTC(); }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this
    // function, not the test that called it. A second call in one test writes the same data name
    // again and loads the new image.
    void Load(const std::vector<HouseTestTemplate>& templates, const std::vector<HouseTestRule>& rules = {})
    {
        const std::string image = MakeHouseTestImage(templates, rules);
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped("house_test_templates", image));
        m_Data.ApplyDatabaseUpdate("/published/data/house_test_templates.sb");
        ASSERT_NE(m_Data.GetDatabase(), nullptr);
    }

    TestAppEngine m_Engine;
    std::shared_ptr<TestSaveGame> m_Save;
    // A plain member and not HouseTemplateData::m_Instance. GoogleTest builds a new fixture for
    // each test, so each one starts without a database.
    HouseTemplateData m_Data;
};

TEST_F(HouseTemplates, LookUpsTakeTheFirstMatchAndDefaults)
{
    // HOUSE_TEST_A stands at 0 and at 2 with different texts, and HOUSE_TEST_B has two rules with
    // different events, so an answer taken from the later entry would show.
    Load({ { "HOUSE_TEST_A", "OBJECT_TEST_HOUSE", false, 18, 18, "STRING_TEST_A", "thumb_a" },
           { "HOUSE_TEST_B" },
           { "HOUSE_TEST_A", "OBJECT_TEST_OTHER", false, 18, 18, "STRING_TEST_A2", "thumb_a2" },
           { "HOUSE_TEST_C" } },
         { { "HOUSE_TEST_B", "EVENT_TEST_B", 0 }, { "HOUSE_TEST_B", "EVENT_TEST_B2", 0 } });

    struct IndexCase {
        int m_Index;
        const char* m_Id;
    };
    // The indexes -1 and 4 lie one step outside the four templates, on either side.
    for (const IndexCase& c : { IndexCase { -1, "" }, { 0, "HOUSE_TEST_A" }, { 3, "HOUSE_TEST_C" }, { 4, "" } })
        EXPECT_EQ(m_Data.GetHouseIDFromIndex(c.m_Index), Symbol(c.m_Id)) << c.m_Index;

    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_A")), 0);
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_C")), 3);
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_NONE")), -1);
    EXPECT_TRUE(m_Data.HasHouseWithID(Symbol("HOUSE_TEST_B")));
    EXPECT_FALSE(m_Data.HasHouseWithID(Symbol("HOUSE_TEST_NONE")));

    // This reaches the second HOUSE_TEST_A record, which a search by id does not find.
    EXPECT_EQ(m_Data.GetHouseIndexByTownObjectType(Symbol("OBJECT_TEST_OTHER")), 2);
    // The empty symbol finds the first template without a town object type.
    EXPECT_EQ(m_Data.GetHouseIndexByTownObjectType(Symbol()), 1);
    EXPECT_FALSE(m_Data.HasHouseWithTownObjectType(Symbol("OBJECT_TEST_NONE")));
    EXPECT_TRUE(m_Data.HasHouseWithTownObjectType(Symbol("OBJECT_TEST_HOUSE")));

    EXPECT_EQ(m_Data.GetHouseObjectByID(Symbol("HOUSE_TEST_A")).GetSymbol("description"), Symbol("STRING_TEST_A"));
    EXPECT_FALSE(m_Data.GetHouseObjectByID(Symbol("HOUSE_TEST_NONE")).IsValid());
    EXPECT_EQ(m_Data.GetHouseTemplateDescription(Symbol("HOUSE_TEST_A")), Symbol("STRING_TEST_A"));
    EXPECT_EQ(m_Data.GetHouseTemplateDescription(Symbol("HOUSE_TEST_B")), Symbol());
    // Here the template itself is missing, while the case before lacks only the field. Both have
    // to read as the empty symbol.
    EXPECT_EQ(m_Data.GetHouseTemplateDescription(Symbol("HOUSE_TEST_NONE")), Symbol());
    EXPECT_EQ(m_Data.GetHouseTemplateThumbnail(Symbol("HOUSE_TEST_A")), CString("thumb_a"));
    EXPECT_EQ(m_Data.GetHouseTemplateThumbnail(Symbol("HOUSE_TEST_B")), CString());
    EXPECT_EQ(m_Data.GetHouseTemplateUnlockEvent(Symbol("HOUSE_TEST_B")), Symbol("EVENT_TEST_B"));
    EXPECT_EQ(m_Data.GetHouseTemplateUnlockEvent(Symbol("HOUSE_TEST_A")), Symbol());
}

TEST_F(HouseTemplates, WithoutADatabaseEveryQueryGivesItsDefault)
{
    EXPECT_EQ(m_Data.GetDatabase(), nullptr);
    EXPECT_EQ(m_Data.GetHouseIDFromIndex(0), Symbol());
    EXPECT_EQ(m_Data.GetHouseIndexByID(SYMBOL_HOUSE_EMPTY_LOT), -1);
    // Without a database there are no rules, and a template without a rule counts as unlocked.
    EXPECT_TRUE(m_Data.HouseTemplateIsUnlocked(SYMBOL_HOUSE_EMPTY_LOT));
    HouseCost lots;
    // A map is passed, though it is empty, so the answer is -1. The 0 is kept for a null map.
    EXPECT_EQ(m_Data.GetHouseTownValueByID(SYMBOL_HOUSE_EMPTY_LOT, &lots.GetHouseCosts()), -1);
    EXPECT_FALSE(m_Data.CloneHouseObjectByIndex(0).IsValid());
    // This call and the next must stop at the failed id search, before they use the null database
    // pointer. Getting past them without a crash is the check.
    m_Data.AddEmptyHouseTemplate(Symbol("HOUSE_TEST_NEW"));
    m_Data.ReplaceHouseTemplate(SYMBOL_HOUSE_EMPTY_LOT, m_Save->GetPlayerData());
    EXPECT_FALSE(m_Data.SaveHouseTemplates());
}

TEST_F(HouseTemplates, UnlockCases)
{
    struct Case {
        const char* m_Name;
        int m_HouseCount;
        // Records of the save game's triggers.
        qf::app::ISaveGame::TriggerList m_Triggers;
        const char* m_Id;
        bool m_Expected;
    };
    const Symbol unlockA("EVENT_TEST_UNLOCK_A");
    const Symbol unlockB("EVENT_TEST_UNLOCK_B");
    using Record = qf::app::ISaveGame::TriggerData;
    const Record activeA(unlockA, Symbol(), Record::kLasting, 0, -1);
    const Record activeB(unlockB, Symbol(), Record::kLasting, 0, -1);
    // Starts at 5000, after the fixed time of 1000, so the record exists but is not active yet.
    const Record laterB(unlockB, Symbol(), Record::kLasting, 5000, -1);
    // The rule for 3 houses comes before the one for 1 house. In the reverse order the rule for 1
    // house would decide for a player with 3 as well, and the first rule would never be seen to
    // win.
    Load({ { "HOUSE_TEST_TWO_RULES" }, { "HOUSE_TEST_OUT_OF_REACH" }, { "HOUSE_TEST_NO_EVENT" },
           { "HOUSE_TEST_FREE" }, { "HOUSE_TEST_EVENT" } },
         { { "HOUSE_TEST_TWO_RULES", "EVENT_TEST_UNLOCK_A", 3 },
           { "HOUSE_TEST_TWO_RULES", "EVENT_TEST_UNLOCK_B", 1 },
           { "HOUSE_TEST_OUT_OF_REACH", "EVENT_TEST_UNLOCK_A", 5 },
           { "HOUSE_TEST_NO_EVENT", nullptr, std::nullopt },
           { "HOUSE_TEST_EVENT", "EVENT_TEST_UNLOCK_B", std::nullopt } });
    // In the third case 3 houses satisfy the first rule, which asks for event A. Only B is set, so
    // the answer is false although the second rule would have said true: the search ends at the
    // first rule within reach.
    const Case cases[] = {
        // With 2 houses the first rule (3 houses) is passed over: the second decides.
        { "second rule decides, its event set", 2, { activeB }, "HOUSE_TEST_TWO_RULES", true },
        { "second rule decides, only the first rule's event set", 2, { activeA }, "HOUSE_TEST_TWO_RULES", false },
        { "first rule decides with 3 houses", 3, { activeB }, "HOUSE_TEST_TWO_RULES", false },
        { "no rule within reach: unlocked", 0, {}, "HOUSE_TEST_TWO_RULES", true },
        { "the only rule needs more houses: unlocked", 4, {}, "HOUSE_TEST_OUT_OF_REACH", true },
        { "the only rule is met and its event is not set", 5, {}, "HOUSE_TEST_OUT_OF_REACH", false },
        { "a rule without event", 0, {}, "HOUSE_TEST_NO_EVENT", true },
        { "no rule at all", 0, {}, "HOUSE_TEST_FREE", true },
        { "an unknown id", 0, {}, "HOUSE_TEST_UNKNOWN", true },
        { "an event that has not started", 0, { laterB }, "HOUSE_TEST_EVENT", false },
    };
    for (const Case& c : cases) {
        // Each case gets a new save game, so triggers and house counts do not pile up from one row
        // to the next. It takes effect only once the engine has been given it below.
        m_Save = std::make_shared<TestSaveGame>();
        m_Save->SetHouseCount(c.m_HouseCount);
        for (const Record& record : c.m_Triggers)
            m_Save->AddTrigger(record);
        m_Engine.SetSaveGame(m_Save);
        EXPECT_EQ(m_Data.HouseTemplateIsUnlocked(Symbol(c.m_Id)), c.m_Expected) << c.m_Name;
    }
}

TEST_F(HouseTemplates, AskingTwiceAboutAOneShotUnlockAnswersTheSameAndKeepsTheRecord)
{
    Load({ { "HOUSE_TEST_ONE_SHOT" } }, { { "HOUSE_TEST_ONE_SHOT", "EVENT_TEST_ONE_SHOT", 0 } });
    using Record = qf::app::ISaveGame::TriggerData;
    const Record unlock(Symbol("EVENT_TEST_ONE_SHOT"), Symbol("OBJECT_TEST_VALUE"), Record::kOneShot, 0, -1);
    m_Save->AddTrigger(unlock);

    // If asking used the event up, the second answer would be false and the record would be gone
    // from the list compared below.
    EXPECT_TRUE(m_Data.HouseTemplateIsUnlocked(Symbol("HOUSE_TEST_ONE_SHOT")));
    EXPECT_TRUE(m_Data.HouseTemplateIsUnlocked(Symbol("HOUSE_TEST_ONE_SHOT")));
    EXPECT_EQ(m_Save->GetAllTriggers(), qf::app::ISaveGame::TriggerList { unlock });

    // Placing the house is what consumes the event.
    Symbol value;
    EXPECT_TRUE(Triggers::Get().IsTriggered(Symbol("EVENT_TEST_ONE_SHOT"), value));
    // The rule asks for 0 houses and is still within reach, so it is the spent event that locks
    // the template now.
    EXPECT_FALSE(m_Data.HouseTemplateIsUnlocked(Symbol("HOUSE_TEST_ONE_SHOT")));
}

TEST_F(HouseTemplates, TownValueCases)
{
    // HOUSE_TEST_VALUE appears twice, so in the null cost case the scan moves on to the second
    // record, finds the same null entry and still ends with -1.
    Load({ { "HOUSE_TEST_VALUE" }, { "HOUSE_TEST_VALUE" }, { "HOUSE_04" }, { "HOUSE_TEST_UNPRICED" } });
    struct Case {
        const char* m_Name;
        std::optional<Cost> m_Cost;  // nullopt: a null cost pointer
        bool m_InMap;
        std::optional<Cost> m_House04;  // nullopt with m_House04InMap: a null pointer
        bool m_House04InMap;
        int32_t m_Expected;
    };
    // The members are lifestyle points, Zebcoins and town value, in that order: { 10, 500, 750 }
    // gives 750 and { 0, 1200, 0 } gives 1200.
    const Cost reference { 0, 20000, 0 };
    // In the last row the sum is 2147483647 + 500 * 10 + 10000 = 2147498647, which is 15000 above
    // the largest 32-bit value and is therefore held at INT32_MAX.
    const Case cases[] = {
        { "its own town value", Cost { 10, 500, 750 }, true, reference, true, 750 },
        { "no lifestyle points: the Zebcoin cost", Cost { 0, 1200, 0 }, true, reference, true, 1200 },
        { "lifestyle points priced against HOUSE_04", Cost { 10, 1200, 0 }, true, reference, true, 35000 },
        { "HOUSE_04 missing from the map", Cost { 10, 1200, 0 }, true, std::nullopt, false, -1 },
        { "HOUSE_04 with a null cost", Cost { 10, 1200, 0 }, true, std::nullopt, true, -1 },
        { "the id missing from the map", Cost {}, false, reference, true, -1 },
        { "the id with a null cost", std::nullopt, true, reference, true, -1 },
        { "a sum beyond 32 bits is held at the largest value", Cost { 10, 0, 0 }, true, Cost { 0, INT32_MAX, 0 },
          true, INT32_MAX },
    };
    for (const Case& c : cases) {
        HouseCost lots;
        if (c.m_InMap) {
            // Writing nullptr through the map's operator[] leaves a key that is present without a
            // cost. That is a different path from a missing key, and both have to give -1.
            if (c.m_Cost)
                lots.SetHouseCost(Symbol("HOUSE_TEST_VALUE"), *c.m_Cost);
            else
                lots.GetHouseCosts()[Symbol("HOUSE_TEST_VALUE")] = nullptr;
        }
        if (c.m_House04InMap) {
            if (c.m_House04)
                lots.SetHouseCost(Symbol("HOUSE_04"), *c.m_House04);
            else
                lots.GetHouseCosts()[Symbol("HOUSE_04")] = nullptr;
        }
        EXPECT_EQ(m_Data.GetHouseTownValueByID(Symbol("HOUSE_TEST_VALUE"), &lots.GetHouseCosts()), c.m_Expected)
            << c.m_Name;
    }
    HouseCost lots;
    // The town value of 300 would be returned if the map alone counted, but the template scan has
    // to match before the map is read.
    lots.SetHouseCost(Symbol("HOUSE_TEST_ELSEWHERE"), Cost { 0, 0, 300 });
    EXPECT_EQ(m_Data.GetHouseTownValueByID(Symbol("HOUSE_TEST_VALUE"), nullptr), 0) << "no map";
    EXPECT_EQ(m_Data.GetHouseTownValueByID(Symbol("HOUSE_TEST_ELSEWHERE"), &lots.GetHouseCosts()), -1)
        << "a cost without a template";
}

TEST_F(HouseTemplates, TemplateIdsAppendBySizeAndCommunityFlag)
{
    Load({ { "HOUSE_TEST_SMALL" },
           { "HOUSE_TEST_WIDE", nullptr, false, 36, 18 },
           { "HOUSE_TEST_COMMUNITY", nullptr, true, 18, 18 },
           { "HOUSE_TEST_DEFAULT_SIZE", nullptr, false, 0, 0 },
           { "HOUSE_TEST_HALF_GIVEN", nullptr, false, 36, 0 } });
    // The entry already there shows that the calls append. The second call adds its ids behind
    // those of the first, and within one call the order is that of the data.
    vnstl::vector<Symbol> ids = { Symbol("HOUSE_TEST_ALREADY_THERE") };
    m_Data.GetHouseTemplateIDs(ids, false, 18, 18);
    m_Data.GetHouseTemplateIDs(ids, false, 36, 18);
    // HOUSE_TEST_DEFAULT_SIZE has no "extra" and counts as 18 x 18. HOUSE_TEST_HALF_GIVEN gives
    // only its width and counts as 36 x 18.
    const vnstl::vector<Symbol> expected = { Symbol("HOUSE_TEST_ALREADY_THERE"), Symbol("HOUSE_TEST_SMALL"),
                                             Symbol("HOUSE_TEST_DEFAULT_SIZE"), Symbol("HOUSE_TEST_WIDE"),
                                             Symbol("HOUSE_TEST_HALF_GIVEN") };
    EXPECT_EQ(ids, expected);

    vnstl::vector<Symbol> withCommunity;
    m_Data.GetHouseTemplateIDs(withCommunity, true, 18, 18);
    // The flag adds community lots to the others and does not select them alone. They keep their
    // place in the data order.
    EXPECT_EQ(withCommunity, (vnstl::vector<Symbol> { Symbol("HOUSE_TEST_SMALL"), Symbol("HOUSE_TEST_COMMUNITY"),
                                                      Symbol("HOUSE_TEST_DEFAULT_SIZE") }));
}

TEST_F(HouseTemplates, ClonesAreFreshCopiesInTheSaveGame)
{
    Load({ { "HOUSE_TEST_A", nullptr, false, 18, 18, nullptr, nullptr, { 2, std::nullopt } }, { "HOUSE_TEST_B" } });
    // With two templates, -1 and 2 are the nearest indexes outside.
    for (int index : { -1, 2 })
        EXPECT_FALSE(m_Data.CloneHouseObjectByIndex(index).IsValid()) << index;

    Object first = m_Data.CloneHouseObjectByIndex(0);
    const Object second = m_Data.CloneHouseObjectByIndex(0);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(first.GetDatabase(), &m_Save->GetDatabase());
    EXPECT_NE(first.GetObjectIndex(), second.GetObjectIndex()) << "two houses from one template share nothing";
    EXPECT_EQ(Symbol(first.GetSymbol("houseid")), Symbol("HOUSE_TEST_A"));
    const Array firstObjects = first.GetArray("objects");
    const Array secondObjects = second.GetArray("objects");
    ASSERT_EQ(firstObjects.Size(), 2);
    // The nested arrays must differ as well. A copy of only the outer record would let furniture
    // changes in one house appear in the other.
    EXPECT_NE(firstObjects.GetObjectIndex(), secondObjects.GetObjectIndex());
    EXPECT_EQ(firstObjects.GetObject(0).GetObject("state").Get<int32_t>("floor", 0), 2);

    first.Set("houseid", Symbol("HOUSE_TEST_CHANGED"));
    EXPECT_EQ(m_Data.GetHouseIDFromIndex(0), Symbol("HOUSE_TEST_A")) << "the template is untouched";

    // Index 0 is still valid, so only the missing save game can make this clone fail.
    m_Engine.SetSaveGame(nullptr);
    EXPECT_FALSE(m_Data.CloneHouseObjectByIndex(0).IsValid());
}

TEST_F(HouseTemplates, ReplaceAndAddEmptyTemplates)
{
    Load({ { "HOUSE_TEST_A" }, { "HOUSE_EMPTY_LOT", nullptr, false, 18, 18, "STRING_TEST_EMPTY", nullptr, { 1 } } });

    // A house record of the save game replaces the template of its id.
    Object record = m_Save->GetDatabase().CreateObject();
    record.Set("houseid", Symbol("HOUSE_TEST_A"));
    record.Set("thumbnail", "from_the_save");
    // `record` lives in the save game's database, so its contents have to be copied across. The
    // ownership check two lines down would fail if the template merely pointed at it.
    m_Data.ReplaceHouseTemplate(Symbol("HOUSE_TEST_A"), record);
    EXPECT_EQ(m_Data.GetHouseTemplateThumbnail(Symbol("HOUSE_TEST_A")), CString("from_the_save"));
    EXPECT_EQ(m_Data.GetHouseObjectByID(Symbol("HOUSE_TEST_A")).GetDatabase(), m_Data.GetDatabase().get());
    m_Data.ReplaceHouseTemplate(Symbol("HOUSE_TEST_UNKNOWN"), record);
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_UNKNOWN")), -1);

    m_Data.AddEmptyHouseTemplate(Symbol("HOUSE_TEST_NEW_1"));
    m_Data.AddEmptyHouseTemplate(Symbol("HOUSE_TEST_NEW_2"));
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_NEW_1")), 2);
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_NEW_2")), 3);
    // The new id must be set on the copy. Set on the original, it would rename index 1, and the
    // second add would find no empty lot to copy.
    EXPECT_EQ(m_Data.GetHouseIDFromIndex(1), SYMBOL_HOUSE_EMPTY_LOT) << "the empty lot keeps its id";
    EXPECT_EQ(m_Data.GetHouseTemplateDescription(Symbol("HOUSE_TEST_NEW_2")), Symbol("STRING_TEST_EMPTY"));
    const Object added = m_Data.GetHouseObjectByID(Symbol("HOUSE_TEST_NEW_1"));
    const Object empty = m_Data.GetHouseObjectByID(SYMBOL_HOUSE_EMPTY_LOT);
    // The placed objects are copied too, so furnishing the new template leaves the empty lot as it
    // is.
    EXPECT_NE(added.GetArray("objects").GetObjectIndex(), empty.GetArray("objects").GetObjectIndex());
    EXPECT_NE(added.GetObjectIndex(), m_Data.GetHouseObjectByID(Symbol("HOUSE_TEST_NEW_2")).GetObjectIndex());
}

TEST_F(HouseTemplates, AddEmptyTemplateWithoutEmptyLotChangesNothing)
{
    Load({ { "HOUSE_TEST_A" } });
    m_Data.AddEmptyHouseTemplate(Symbol("HOUSE_TEST_NEW"));
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_NEW")), -1);
    // Index 1 is still outside the templates, so the array was not enlarged before the empty lot
    // was found missing.
    EXPECT_EQ(m_Data.GetHouseIDFromIndex(1), Symbol());
}

TEST_F(HouseTemplates, SaveNormalisesPlacedObjectsAndWritesThroughTheTmpMount)
{
    // Mounts "/tmp" as a side effect, which has to happen before the save writes to kSavePath.
    const std::string folder = HouseTestTmpFolder();
    // The folder is shared within the process. With any earlier file removed, the existence check
    // below proves that this save wrote one.
    std::filesystem::remove(folder + "/houses.sb");
    Load({ { "HOUSE_TEST_A", nullptr, false, 18, 18, nullptr, nullptr, { 3, 0, std::nullopt } } });
    ASSERT_TRUE(m_Data.SaveHouseTemplates());
    ASSERT_TRUE(std::filesystem::exists(folder + "/houses.sb"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/houses.sb.tmp"));

    // Reads the file back into a separate database, because the records in m_Data are changed by
    // the save even if nothing reaches the disk.
    Database written { CString(HouseTemplateData::kSavePath) };
    ASSERT_TRUE(written.IsValid());
    const Array objects = written.GetRoot().GetArray("houses").GetObject(0).GetArray("objects");
    ASSERT_EQ(objects.Size(), 3);
    struct Expected {
        bool m_HasFloor;
        int32_t m_Floor;
    };
    const Expected expected[] = { { true, 3 }, { false, 0 }, { false, 0 } };
    for (int i = 0; i < 3; ++i) {
        const Object placed = objects.GetObject(i);
        // The default of -1 keeps a missing "sid" from passing as a 0.
        EXPECT_EQ(placed.Get<int32_t>("sid", -1), 0) << i;
        const Object state = placed.GetObject("state");
        // The state object has to be there even when it ends up with no fields.
        ASSERT_TRUE(state.IsValid()) << i;
        EXPECT_FALSE(state.HasField("mood")) << i;
        EXPECT_EQ(state.HasField("floor"), expected[i].m_HasFloor) << i;
        EXPECT_EQ(state.Get<int32_t>("floor", 0), expected[i].m_Floor) << i;
    }
}

TEST_F(HouseTemplates, ADataFileThatDoesNotLoadKeepsTheCurrentTemplates)
{
    Load({ { "HOUSE_TEST_A" } });
    ASSERT_TRUE(DataSetFolders::Get().WriteShipped("house_test_damaged", "not a database image"));
    // Neither a file with damaged contents nor a path without a file may replace the loaded
    // database.
    m_Data.ApplyDatabaseUpdate("/published/data/house_test_damaged.sb");
    m_Data.ApplyDatabaseUpdate("/published/data/house_test_missing.sb");
    EXPECT_TRUE(m_Data.HasHouseWithID(Symbol("HOUSE_TEST_A")));

    // A newer data set replaces the templates for every later query.
    Load({ { "HOUSE_TEST_B" } });
    // The new data set takes the place of the old one as a whole; templates that it lacks are gone
    // and not merged in.
    EXPECT_FALSE(m_Data.HasHouseWithID(Symbol("HOUSE_TEST_A")));
    EXPECT_TRUE(m_Data.HasHouseWithID(Symbol("HOUSE_TEST_B")));
}

TEST_F(HouseTemplates, PublishedHousesLoadFromTheBuiltContent)
{
    const std::string bytes = zt::ReadFile(ZT_PUBLISHED_CONTENT_DIR "/data/houses.sb");
    ASSERT_FALSE(bytes.empty()) << "the content step did not publish data/houses.sb";
    // Stored under the real data set name so that DataUpdater can find it; the next line takes the
    // path from there instead of a fixed one.
    ASSERT_TRUE(DataSetFolders::Get().WriteShipped(HouseTemplateData::kDataSetName, bytes));
    m_Data.ApplyDatabaseUpdate(qf::app::DataUpdater::GetLatestFileFor(HouseTemplateData::kDataSetName));
    ASSERT_NE(m_Data.GetDatabase(), nullptr);

    EXPECT_EQ(qf::app::DataUpdater::GetOriginalVersionsFor(HouseTemplateData::kDataSetName).m_StreamVersion, 1);
    EXPECT_EQ(m_Data.GetHouseIDFromIndex(0), SYMBOL_HOUSE_EMPTY_LOT);
    EXPECT_TRUE(m_Data.HasHouseWithTownObjectType(SYMBOL_OBJECT_HOUSE_BRC_LOT_HOUSE_1));
    vnstl::vector<Symbol> small;
    m_Data.GetHouseTemplateIDs(small, false, 18, 18);
    // Lists the published 18 x 18 templates that are not community lots, in data order. Adding,
    // removing or moving one in the content means changing this list.
    EXPECT_EQ(small, (vnstl::vector<Symbol> { SYMBOL_HOUSE_EMPTY_LOT, SYMBOL_HOUSE_PLAYER_HOME, Symbol("HOUSE_01"),
                                              Symbol("HOUSE_HAUNTED") }));
    EXPECT_TRUE(m_Data.HouseTemplateIsUnlocked(SYMBOL_HOUSE_PLAYER_HOME));
    m_Save->SetHouseCount(1);
    // False can only come from a rule that 1 house satisfies and whose event is not active, since
    // a rule out of reach would leave the mansion unlocked.
    EXPECT_FALSE(m_Data.HouseTemplateIsUnlocked(SYMBOL_HOUSE_INTRO_MANSION));
    EXPECT_TRUE(m_Data.CloneHouseObjectByIndex(1).IsValid());

    m_Data.AddEmptyHouseTemplate(Symbol("HOUSE_TEST_FROM_EMPTY_LOT"));
    // The copy is appended, so index 6 also says that the published set holds six templates.
    EXPECT_EQ(m_Data.GetHouseIndexByID(Symbol("HOUSE_TEST_FROM_EMPTY_LOT")), 6);
}

} // namespace
