// Tests of the Zeb record over the template's player Zeb and over unusual
// Zeb objects made in the same save database: defaults, home and location,
// the persisted running action, crash safe mode, death and the age tests.
#include "savegame/ZebRecord.h"

#include "savegame/BuffKeeper.h"
#include "savegame/MotiveFactory.h"
#include "RecordingSceneGame.h"
#include "savegame/SaveGameTestSupport.h"
#include "TestAppEngine.h"
#include "savegame/ZebRecordTestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "symbols/Tweaks.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <memory>
#include <vector>

namespace qf::app::test {

namespace {

using serialization::Object;

// The expected values come from the published template, so a change to its player Zeb has to be
// followed here.
TEST_F(ZebRecordTest, TemplatePlayerZebReadsItsStoredValues)
{
    ZebRecord record = PlayerRecord();
    EXPECT_EQ(record.GetID(), Symbol("ZEB_PLAYER_CREATED"));
    EXPECT_EQ(record.GetObjectType(), Symbol("OBJECT_ADULT"));
    EXPECT_EQ(record.GetHome(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(record.GetVoice(), 2);
    EXPECT_TRUE(record.BuffsEnabled());
    EXPECT_FALSE(record.IsDead());
    EXPECT_FALSE(record.HasActiveAction());
    EXPECT_TRUE(record.IsAdult());
    EXPECT_TRUE(record.IsHuman());
    EXPECT_FALSE(record.IsMale());
    EXPECT_FALSE(record.IsPet());
    EXPECT_EQ(record.GetFirstName(), StringFromCString("Robin"));
    const MAZDescription look = record.GetMAZDescription(MAZDescription::Default);
    EXPECT_EQ(look.GetBaseModel(), Symbol("adult_female"));
    EXPECT_EQ(look.m_Hair, Symbol("hair_long"));
    EXPECT_EQ(record.GetMAZDescription(MAZDescription::Naked).m_Type, MAZDescription::Naked);
    // Building the record and reading looks from it must not mark the outfit as changed.
    EXPECT_FALSE(record.HasOutfitChanged());
}

TEST_F(ZebRecordTest, RecordsSharingPlacesReadZebsOfEveryLayout)
{
    // One set of places serves records over Zebs of the save's struct, of a
    // struct laid out otherwise (its needs too) and of no struct, in turns:
    // each record must read its own Zeb's fields.
    serialization::Database& database = Game().GetDatabase();
    // The same need fields in another order and with another number type, so a position or type
    // remembered from the save's own struct would read the wrong data.
    serialization::Struct need = database.CreateStruct("OtherNeed");
    need.AddField("adjust", serialization::FieldType(serialization::TYPE_DOUBLE, 0));
    need.AddField("value", serialization::FieldType(serialization::TYPE_INT16, 0));
    need.AddField("motiveid", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    serialization::Struct other = database.CreateStruct("OtherZeb");
    other.AddField("motives", serialization::FieldType(serialization::TYPE_ARRAY,
                                                       database.AllocateArrayField(serialization::TYPE_STRUCT,
                                                                                   need.GetIndex())));
    other.AddField("objectType", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    // The id is stored as a C string here, yet GetID must still return it as a Symbol.
    other.AddField("zebid", serialization::FieldType(serialization::TYPE_CSTRING, 0));
    Object otherZeb = database.CreateObject(other);
    otherZeb.Set("zebid", "ZEB_OTHER_LAYOUT");
    otherZeb.Set("objectType", Symbol("OBJECT_CHILD"));
    serialization::Array needs = database.CreateArray(need, 1);
    needs.GetObject(0).Set("motiveid", Symbol("MOTIVE_HUNGER"));
    needs.GetObject(0).Set("value", 42);
    otherZeb.Set("motives", needs);

    Object adHoc = database.CreateObject();
    adHoc.Set("zebid", Symbol("ZEB_AD_HOC"));
    // In the third layout the needs are references to objects without a struct, so their fields
    // have to be found by name.
    serialization::Array adHocNeeds = database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    Object adHocNeed = database.CreateObject();
    adHocNeed.Set("value", 7.5f);
    adHocNeed.Set("motiveid", Symbol("MOTIVE_ENERGY"));
    adHocNeeds.Set(0, adHocNeed);
    adHoc.Set("motives", adHocNeeds);

    const Object player = Game().GetRoot().GetArray("zebs").GetObject(0);
    ZebRecord::Places places;
    // The first round meets the places empty. In the second, the player is read after the ad-hoc
    // Zeb has used them, so each change from one layout to the next is covered.
    for (int round = 0; round < 2; ++round) {
        ZebRecord first(&Game(), Game().GetDatabasePointer(), player, places);
        EXPECT_EQ(first.GetID(), Symbol("ZEB_PLAYER_CREATED"));
        EXPECT_EQ(first.GetObjectType(), Symbol("OBJECT_ADULT"));
        ZebRecord second(&Game(), Game().GetDatabasePointer(), otherZeb, places);
        EXPECT_EQ(second.GetID(), Symbol("ZEB_OTHER_LAYOUT"));
        EXPECT_EQ(second.GetObjectType(), Symbol("OBJECT_CHILD"));
        // An INT16 of 42 comes back as the float 42.
        EXPECT_EQ(second.GetMotiveLevel(Symbol("MOTIVE_HUNGER")), 42.0f);
        ZebRecord third(&Game(), Game().GetDatabasePointer(), adHoc, places);
        EXPECT_EQ(third.GetID(), Symbol("ZEB_AD_HOC"));
        // The Zeb has no such field. OBJECT_CHILD here would mean that the lookup of the record
        // before it was used again.
        EXPECT_EQ(third.GetObjectType(), Symbol());
        EXPECT_EQ(third.GetMotiveLevel(Symbol("MOTIVE_ENERGY")), 7.5f);
        // Hunger belongs to the second Zeb's needs and must not show up in the third's.
        EXPECT_FALSE(third.GetMotiveKeeper().HasMotive(Symbol("MOTIVE_HUNGER")));
    }
}

// Covers both sides of a bare Zeb: getters answer with defaults for absent fields, while building
// the record already adds the objects it writes into.
TEST_F(ZebRecordTest, ZebWithoutFieldsReadsTheDefaultsAndGainsItsObjects)
{
    Object zeb = NewZeb("ZEB_TEST_BARE");
    ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
    EXPECT_EQ(record.GetHome(), Symbol(LIMBO));
    // With no stored location the home is reported, and an absent home reads as LIMBO.
    EXPECT_EQ(record.GetMapLocation(), Symbol(LIMBO));
    EXPECT_EQ(record.GetVoice(), 0);
    EXPECT_TRUE(record.BuffsEnabled());
    EXPECT_FALSE(record.GetInspireOnLoadFlag());
    EXPECT_FALSE(record.IsDead());
    EXPECT_TRUE(record.IsPet()) << "no sex stored";
    EXPECT_FALSE(record.IsHuman());
    EXPECT_EQ(int(record.GetPreviousLocation()), 0);
    EXPECT_EQ(record.GetMAZDescription(MAZDescription::Default), MAZDescription());
    EXPECT_EQ(int(record.GetMAZDescription(MAZDescription::Default).m_Age), 0);

    // The record gave the object an "event_extra" and an empty
    // "relationships" of the save's struct; what it writes is saved.
    ASSERT_TRUE(zeb.GetObject("event_extra").IsValid());
    const serialization::Array relationships = zeb.GetArray("relationships");
    EXPECT_TRUE(relationships.IsValid());
    EXPECT_EQ(relationships.Size(), 0);
    record.SetInspireOnLoadFlag(true);
    record.SetVoice(3);
    // Goes through the file, so the two values can come back only if the record wrote them into
    // the Zeb's own object.
    const std::shared_ptr<SaveGame> saved = SaveAndLoad();
    ASSERT_NE(saved, nullptr);
    const Object reloaded = FindZeb(*saved, "ZEB_TEST_BARE");
    ASSERT_TRUE(reloaded.IsValid());
    ZebRecord again(saved.get(), saved->GetDatabasePointer(), reloaded);
    EXPECT_TRUE(again.GetInspireOnLoadFlag());
    EXPECT_EQ(again.GetVoice(), 3);
}

TEST_F(ZebRecordTest, HomeChangesKeepThePreviousHomeOnlyWhenItChanges)
{
    ZebRecord record(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_MOVER"));
    record.SetHome(Symbol("HOUSE_A"));
    EXPECT_EQ(record.GetHome(), Symbol("HOUSE_A"));
    // The Zeb had no home before. The LIMBO that GetHome reports in that case is not recorded as a
    // previous home.
    EXPECT_EQ(int(record.GetPreviousHome()), 0);
    // Planted directly in the object as a marker: if setting the same home again wrote anything,
    // HOUSE_A would replace HOUSE_OLD.
    record.GetZebObject().Set("previous_home", Symbol("HOUSE_OLD"));
    record.SetHome(Symbol("HOUSE_A"));
    EXPECT_EQ(record.GetPreviousHome(), Symbol("HOUSE_OLD")) << "the same home writes nothing";
    record.SetHome(Symbol("HOUSE_B"));
    EXPECT_EQ(record.GetPreviousHome(), Symbol("HOUSE_A"));
    // No location was ever set for this Zeb, so the answer moves with the home.
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_B")) << "an absent location follows the home";
}

TEST_F(ZebRecordTest, MapLocationIgnoresTownEmptyAndTheCurrentPlace)
{
    struct Case {
        const char* m_Target;
        bool m_Moves;
    };
    // The cases share the template's player Zeb, and the first three expect it still at home. The
    // one that moves it therefore has to stay last.
    const Case cases[] = {
        { "TOWN", false },
        { "", false },
        { "HOUSE_PLAYER_HOME", false },
        { "HOUSE_NEIGHBOUR", true },
    };
    for (const Case& c : cases) {
        ZebRecord record = PlayerRecord();
        Object persistence = record.GetZebObject().GetObject("zeb_persistence");
        // Set again for each case, so a false value afterwards can come only from the move.
        persistence.Set("valid", true);
        record.SetMapLocation(Symbol(c.m_Target));
        EXPECT_EQ(record.GetMapLocation(), c.m_Moves ? Symbol(c.m_Target) : Symbol("HOUSE_PLAYER_HOME")) << c.m_Target;
        // A real move makes the persisted state invalid, while an ignored target leaves it valid.
        EXPECT_EQ(record.IsPersistentStateValid(), !c.m_Moves) << c.m_Target;
    }
}

// The location's read keeps the key's string index and entry between reads;
// it follows writes made through the record and through the object itself,
// a key that was not yet a string, a removed entry, and another image.
TEST_F(ZebRecordTest, MapLocationFollowsEveryChangeOfItsEntry)
{
    // A bare database and no save game are enough for location reads, and nothing else writes
    // strings or objects that would disturb the setup.
    auto database = std::make_shared<serialization::Database>();
    Object zeb = database->CreateObject();
    // A second handle to the object the record reads its location from, so the test can change
    // entries without the record taking part.
    Object extra = zeb.GetOrCreateObject("event_extra");
    ZebRecord record(nullptr, database, zeb);
    // This first read happens before "map_location" exists as a string in the database, so the
    // record must not remember for good that the key is missing.
    EXPECT_EQ(record.GetMapLocation(), Symbol(LIMBO)) << "neither a location nor a home";
    extra.Set("map_location", Symbol("HOUSE_A"));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_A")) << "a key that became a string";
    record.SetMapLocation(Symbol("HOUSE_B"));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_B"));
    // With the entry gone, the read has to fall back to the home and not return HOUSE_B from the
    // place it remembers.
    extra.Unset("map_location");
    zeb.Set("home", Symbol("HOUSE_HOME"));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_HOME")) << "a removed entry";
    // Adding another field first makes the location's entry return at a different position.
    extra.Set("other", 5);
    extra.Set("map_location", Symbol("HOUSE_C"));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_C")) << "an entry added again further on";

    // An image whose strings and entries lie elsewhere, with an ad-hoc
    // object where the record's location object was.
    serialization::Database other;
    // These take the first places among the strings, so the key's string index differs from the
    // one in the first database.
    for (const char* text : {"SOME", "STRINGS", "FIRST"})
        other.GetCData(text);
    Object moved;
    // Creates objects until one has the same index as the record's location object. After the load
    // that index is still usable but leads to different contents.
    while (moved.GetObjectIndex() < extra.GetObjectIndex())
        moved = other.CreateObject();
    ASSERT_EQ(moved.GetObjectIndex(), extra.GetObjectIndex());
    // Comes before the location, so its entry does not lie first in the object.
    moved.Set("padding", 1.5f);
    moved.Set("map_location", Symbol("HOUSE_D"));
    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(other.Save(output));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    // Replaces the contents of the database the record already holds. The record is not rebuilt,
    // so its next read has to notice the change by itself.
    ASSERT_TRUE(database->Load(input));
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_D")) << "another image";
}

TEST_F(ZebRecordTest, InitializeFillsAnEmptyMapLocationWithTheHome)
{
    ZebRecord record(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_NEW"));
    record.SetHome(Symbol("HOUSE_A"));
    record.Initialize();
    // Reads the stored field directly, because GetMapLocation would return the home even if
    // Initialize had stored nothing.
    EXPECT_EQ(record.GetZebObject().GetObject("event_extra").Get<Symbol>("map_location", Symbol()),
              Symbol("HOUSE_A"));
    record.SetMapLocation(Symbol("HOUSE_B"));
    // A second Initialize must not pull the Zeb back to HOUSE_A: the location is no longer empty.
    record.Initialize();
    EXPECT_EQ(record.GetMapLocation(), Symbol("HOUSE_B"));
}

// Here the location is already filled and differs from the home. Initialize overrides it when the
// home has a house record and leaves it alone otherwise.
TEST_F(ZebRecordTest, InitializePlacesTheZebAtAHomeWithAHouseRecord)
{
    struct Case {
        const char* m_Home;
        const char* m_Expected;
    };
    const Case cases[] = {
        { "HOUSE_PLAYER_HOME", "HOUSE_PLAYER_HOME" }, // the template's house
        { "HOUSE_WITHOUT_RECORD", "HOUSE_ELSEWHERE" },
    };
    for (const Case& c : cases) {
        // Both cases add a Zeb with the same id. That does no harm, since each record is built
        // over its object and not found by id.
        Object zeb = NewZeb("ZEB_TEST_PLACED");
        zeb.GetOrCreateObject("event_extra").Set("map_location", Symbol("HOUSE_ELSEWHERE"));
        zeb.Set("home", Symbol(c.m_Home));
        ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
        record.Initialize();
        EXPECT_EQ(record.GetMapLocation(), Symbol(c.m_Expected)) << c.m_Home;
    }
}

TEST_F(ZebRecordTest, ActiveActionLeavesOutWalksIdleActionsAndUnknownIds)
{
    // Records find actions through this shared instance. It is put back at the end, before the
    // local factory goes out of scope and would leave the pointer dangling.
    ActionFactory* previous = ActionFactory::m_Instance;
    ActionDatabaseBuilder builder;
    builder.Add("ACTION_WALKTO");
    builder.Add("ACTION_WALKTO_AVOID");
    // The two test actions differ in the "Idle" flag, which is what excludes the second. The walks
    // are added without flags and have to be recognised by their ids.
    builder.SetActionFlags(builder.Add("ACTION_TEST_COOK"), { "Zeb", "Solo" });
    builder.SetActionFlags(builder.Add("ACTION_TEST_IDLE"), { "Idle", "Zeb" });
    ActionFactory actions;
    ASSERT_TRUE(actions.ApplyDatabase(builder.Get()));
    ActionFactory::m_Instance = &actions;

    struct Case {
        const char* m_Action;
        bool m_Active;
    };
    // ACTION_TEST_NONE is not in the factory, so an id left in a save after its action disappeared
    // counts as no action.
    const Case cases[] = {
        { "ACTION_TEST_COOK", true },  { "ACTION_WALKTO", false },  { "ACTION_WALKTO_AVOID", false },
        { "ACTION_TEST_IDLE", false }, { "ACTION_TEST_NONE", false }, { "", false },
    };
    for (const Case& c : cases) {
        Object zeb = NewZeb("ZEB_TEST_BUSY");
        SetRunningAction(zeb, c.m_Action, "OBJECT_STOVE");
        ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
        EXPECT_EQ(record.HasActiveAction(), c.m_Active) << c.m_Action;
        EXPECT_EQ(record.GetActiveAction(), c.m_Active ? Symbol(c.m_Action) : Symbol()) << c.m_Action;
        // The queue holds OBJECT_STOVE in each case, so the argument has to be withheld along with
        // the action.
        EXPECT_EQ(record.GetActiveActionArg4(), c.m_Active ? Symbol("OBJECT_STOVE") : Symbol()) << c.m_Action;
    }
    // An empty queue, and none at all.
    Object zeb = NewZeb("ZEB_TEST_QUEUELESS");
    // First there is no "zeb_persistence" at all, then an empty one without a queue. Neither may
    // be read as a running action.
    EXPECT_FALSE(ZebRecord(&Game(), Game().GetDatabasePointer(), zeb).HasActiveAction());
    zeb.GetOrCreateObject("zeb_persistence");
    EXPECT_FALSE(ZebRecord(&Game(), Game().GetDatabasePointer(), zeb).HasActiveAction());
    ActionFactory::m_Instance = previous;
}

TEST_F(ZebRecordTest, RepeatedCrashesMarkEveryRecordBuiltAsNotToBeRestored)
{
    struct Case {
        int m_Crashes;
        bool m_SafeModeDisabled;
        bool m_Valid;
    };
    // One crash is tolerated and two are the threshold. The last case repeats the count of two
    // with safe mode disabled, and the state stays valid.
    const Case cases[] = {
        { 0, false, true }, { 1, false, true }, { 2, false, false }, { 7, false, false }, { 2, true, true },
    };
    for (const Case& c : cases) {
        // Registers itself when built and leaves at the end of each pass, so the counts must be
        // set before the records below are created.
        ZebRecordTestApplication application;
        application.m_CrashCount = c.m_Crashes;
        application.m_SafeModeDisabled = c.m_SafeModeDisabled;
        Object player = PlayerZeb();
        // The cases share the player Zeb and an earlier one may have cleared the flag, so it is
        // set again.
        player.GetObject("zeb_persistence").Set("valid", true);
        Object bare = NewZeb("ZEB_TEST_CRASH");
        // Two records are built under the same crash count to show that the first does not use up
        // the check for the second.
        const ZebRecord first(&Game(), Game().GetDatabasePointer(), player);
        const ZebRecord second(&Game(), Game().GetDatabasePointer(), bare);
        EXPECT_EQ(first.IsPersistentStateValid(), c.m_Valid) << c.m_Crashes;
        if (!c.m_Valid) {
            // The bare Zeb had no persisted state, so finding the field shows that building the
            // record wrote the mark there as well.
            EXPECT_TRUE(bare.GetObject("zeb_persistence").HasField("valid")) << c.m_Crashes;
        }
    }
}

TEST_F(ZebRecordTest, DeadZebKeepsOnlyAgeAndSex)
{
    ZebRecord record = PlayerRecord();
    // Cleared first, so the changed outfit seen below is the work of SetDead.
    record.ClearOutfitChanged();
    record.SetDead(true);
    EXPECT_TRUE(record.IsDead());
    EXPECT_TRUE(record.HasOutfitChanged());
    // Everything except age and sex keeps its default, so the comparison fails if any other part
    // of the look survives.
    MAZDescription expected;
    expected.m_Age = MAZDescription::AgeAdult;
    expected.m_Sex = MAZDescription::SexFemale;
    EXPECT_EQ(record.GetMAZDescription(MAZDescription::Default), expected);
    // Death reduces the default look alone; the naked one keeps its hair.
    EXPECT_EQ(record.GetMAZDescription(MAZDescription::Naked).m_Hair, Symbol("hair_long"));
    // A record built again reads the flag from the save.
    EXPECT_TRUE(ZebRecord(&Game(), Game().GetDatabasePointer(), PlayerZeb()).IsDead());
    // Coming back to life clears the flag, but the parts of the look removed at death were not
    // kept anywhere to return from.
    record.SetDead(false);
    EXPECT_FALSE(record.IsDead());
    EXPECT_EQ(int(record.GetMAZDescription(MAZDescription::Default).m_Hair), 0) << "the look is not restored";
}

TEST_F(ZebRecordTest, AgeAndSpeciesTestsReadTheMainLook)
{
    struct Case {
        const char* m_Age;
        const char* m_Sex;
        bool m_Child, m_Babysit, m_Human, m_Male, m_Pet, m_PoolCleaner, m_PeeCleaner;
    };
    // The tween is a child that needs no babysitting. The two cleaners are neither human nor pet,
    // though their sex is still read, and the dog has an empty sex.
    const Case cases[] = {
        { "infant", "male", true, true, true, true, false, false, false },
        { "toddler", "female", true, true, true, false, false, false, false },
        { "tween", "male", true, false, true, true, false, false, false },
        { "adult", "female", false, false, true, false, false, false, false },
        { "dog", "", false, false, false, false, true, false, false },
        { "pool_cleaner", "male", false, false, false, true, false, true, false },
        { "pee_cleaner", "female", false, false, false, false, false, false, true },
    };
    for (const Case& c : cases) {
        Object zeb = NewZeb("ZEB_TEST_AGED");
        // The ages and sexes are written as plain symbols into the stored look, so the tests read
        // what a save would contain.
        Object look = zeb.GetOrCreateObject("event_extra").GetOrCreateObject("maz_description");
        look.Set("age", Symbol(c.m_Age));
        look.Set("sex", Symbol(c.m_Sex));
        const ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
        EXPECT_EQ(record.IsChild(), c.m_Child) << c.m_Age;
        EXPECT_EQ(record.RequiresBabysitting(), c.m_Babysit) << c.m_Age;
        EXPECT_EQ(record.IsHuman(), c.m_Human) << c.m_Age;
        EXPECT_EQ(record.IsMale(), c.m_Male) << c.m_Age;
        EXPECT_EQ(record.IsPet(), c.m_Pet) << c.m_Age;
        EXPECT_EQ(record.IsPoolCleaner(), c.m_PoolCleaner) << c.m_Age;
        EXPECT_EQ(record.IsPeeCleaner(), c.m_PeeCleaner) << c.m_Age;
    }
}

// The age and sex reads keep the outfit's and the keys' lookups between
// reads; they follow an outfit added late, its entries rewritten or removed,
// and another object put in the outfit's place.
TEST_F(ZebRecordTest, AgeReadsFollowEveryChangeOfTheMainLook)
{
    auto database = std::make_shared<serialization::Database>();
    Object zeb = database->CreateObject();
    Object extra = zeb.GetOrCreateObject("event_extra");
    const ZebRecord record(nullptr, database, zeb);
    EXPECT_FALSE(record.IsHuman()) << "no look yet";
    // With no look there is no sex, and that is enough for the pet test, although the Zeb is not
    // human either.
    EXPECT_TRUE(record.IsPet()) << "no look yet";

    Object look = extra.GetOrCreateObject("maz_description");
    // The sex goes in before the age, so the two keys have different positions to remember.
    look.Set("sex", Symbol("male"));
    look.Set("age", Symbol("tween"));
    EXPECT_TRUE(record.IsChild()) << "a look added later";
    EXPECT_TRUE(record.IsMale());
    look.Set("age", Symbol("adult"));
    EXPECT_TRUE(record.IsAdult()) << "a grown-up tween";
    EXPECT_FALSE(record.IsChild());
    // The remembered place of the age must not go on answering "adult" once its entry is removed.
    look.Unset("age");
    EXPECT_FALSE(record.IsHuman()) << "a removed age";
    // Takes up a position first, so the age comes back somewhere other than where it was.
    look.Set("padding", 2);
    look.Set("age", Symbol("infant"));
    EXPECT_TRUE(record.RequiresBabysitting()) << "an age added again further on";

    // This look has its age first and no sex at all, so positions remembered from the former look
    // do not fit it.
    Object other = database->CreateObject();
    other.Set("age", Symbol("toddler"));
    extra.Set("maz_description", other);
    EXPECT_TRUE(record.IsToddler()) << "another look in its place";
    // The former look was male. A pet here shows that the sex was looked up again in the new
    // object.
    EXPECT_TRUE(record.IsPet()) << "the other look has no sex";
}

TEST_F(ZebRecordTest, LastUpdateTimeIsNowInMillisecondsHeldWithinRange)
{
    struct Case {
        int64_t m_Now;
        int64_t m_Stored;
    };
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The clock gives seconds and the save holds milliseconds. The largest value,
    // 9223372036854775807, would overflow when multiplied, so it is held at 9223372036854775
    // seconds and stored as 9223372036854775000; the smallest is held at the same figure with a
    // minus sign.
    const Case cases[] = {
        { 1700000000, int64_t(1700000000) * 1000 },
        { -5, -5000 },
        { kMax, kMax / 1000 * 1000 },
        { -kMax - 1, -(kMax / 1000) * 1000 },
    };
    ZebRecord record(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_CLOCK"));
    for (const Case& c : cases) {
        // Fixes the shared clock so that the stored time is exact. It is released after the loop,
        // or later tests would go on seeing the last case's time.
        Time::m_Time.SetFixedNowUTC(c.m_Now);
        record.ResetLastUpdateTime();
        EXPECT_EQ(record.GetZebObject().GetObject("zeb_persistence").Get<int64_t>("last_update_time", 0), c.m_Stored)
            << c.m_Now;
    }
    Time::m_Time.ClearFixedNowUTC();
}

// Counts the goal checks the record asks for.
class ZebRecordGoalKeeper final : public IGoalKeeper {
public:
    // Keeps the count of calls and the arguments of the latest one, which is enough to tell a
    // missing check from a repeated one.
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override
    {
        ++m_Checks;
        m_Symbol = symbol;
        m_Type = type;
    }
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }

    int m_Checks = 0;
    Symbol m_Symbol;
    GoalType m_Type = GoalTypeNone;
};

TEST_F(ZebRecordTest, ReachingTheHighestMotiveLevelChecksTheGoalsOnce)
{
    // The highest level and the list of motives come from this shared factory, which is exchanged
    // for the test and put back at the end.
    MotiveFactory* previous = MotiveFactory::m_Instance;
    MotiveFactory motives;
    motives.ApplyDatabaseUpdate("/published/data/motives.sb");
    MotiveFactory::m_Instance = &motives;
    ASSERT_GT(motives.m_Highest, 0.0f);
    TestAppEngine engine;
    RecordingSceneGame scene;
    ZebRecordGoalKeeper goals;
    // The record is given no goal keeper. It reaches this one through the engine's current scene
    // game, so both links have to be in place before a level changes.
    scene.SetGoalKeeper(&goals);
    engine.SetSceneGame(&scene);

    ZebRecord record = PlayerRecord();
    record.Initialize();
    const Symbol hunger(MOTIVE_HUNGER);
    ASSERT_TRUE(record.GetMotiveKeeper().HasMotive(hunger));
    const float top = motives.m_Highest;
    // Starts one below the top, so the next call is certain to cross into the highest level
    // whatever the template stored.
    record.SetMotiveLevel(hunger, top - 1.0f);
    EXPECT_EQ(goals.m_Checks, 0);
    record.SetMotiveLevel(hunger, top);
    EXPECT_EQ(goals.m_Checks, 1);
    EXPECT_EQ(goals.m_Symbol, hunger);
    EXPECT_EQ(goals.m_Type, MaxMotive);
    record.SetMotiveLevel(hunger, top);
    // A level above the top is held at the top. Since the motive was there already, this is no new
    // arrival and asks for no check.
    record.SetMotiveLevel(hunger, top + 50.0f);
    EXPECT_EQ(goals.m_Checks, 1) << "already at the top";
    EXPECT_FLOAT_EQ(record.GetMotiveLevel(hunger), top);

    // Every other held motive reaches the top once, each checked once. The
    // template's own motives and those Initialize added share their ids.
    record.SetMotivesMax();
    const serialization::Array& elements = record.GetMotiveKeeper().GetArray();
    // A set, because the array can hold two elements with one id, and those count as one motive.
    std::set<Symbol> ids;
    for (int i = 0; i < elements.Size(); ++i)
        ids.insert(elements.GetObject(i).Get<Symbol>("motiveid", Symbol()));
    const int held = int(ids.size());
    EXPECT_EQ(goals.m_Checks, held);
    EXPECT_FLOAT_EQ(record.GetMotiveAverage(), top);
    // A motive the Zeb does not hold is not raised by SetMotivesMax and reads as the fixed missing
    // level.
    EXPECT_FLOAT_EQ(record.GetMotiveLevel(Symbol("MOTIVE_TEST_NOT_HELD")), MotiveKeeper::kMissingMotiveLevel);
    MotiveFactory::m_Instance = previous;
}

TEST_F(ZebRecordTest, SpeedTestsBuzzedFirst)
{
    const float buzzed = Tweaks::MOVE_BUZZED_FACTOR;
    const float crashed = Tweaks::MOVE_CRASHED_FACTOR;
    // Two different factors, neither of them 1, so each result shows which one was applied. They
    // are shared values and are restored at the end.
    Tweaks::MOVE_BUZZED_FACTOR = 1.5f;
    Tweaks::MOVE_CRASHED_FACTOR = 0.5f;
    struct Case {
        std::vector<SymbolConstant> m_Buffs;
        float m_Speed;
        bool m_Platinum;
    };
    // With both buffs the result is 1.5, not 0.5 and not their product 0.75: being buzzed decides
    // alone, even when the other buff was added first. Exhausted and sleepy use the crashed
    // factor, and platinum leaves the speed at 1.
    const Case cases[] = {
        { {}, 1.0f, false },
        { { BUFF_CRASHED, BUFF_BUZZED }, 1.5f, false },
        { { BUFF_EXHAUSTED }, 0.5f, false },
        { { BUFF_SLEEPY, BUFF_PLATINUM }, 0.5f, true },
        { { BUFF_PLATINUM }, 1.0f, true },
    };
    for (const Case& c : cases) {
        Object zeb = NewZeb("ZEB_TEST_BUFFED");
        // Gives the new Zeb an empty array for its buffs before a record is built over it.
        zeb.GetOrCreateArray("buffs", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        {
            // This record is gone before the next is built, so the buffs tested below have to come
            // from the Zeb's object.
            ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
            for (SymbolConstant buff : c.m_Buffs)
                record.GetBuffKeeper().AddBuff(Symbol(buff));
        }
        const ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
        EXPECT_FLOAT_EQ(record.SpeedMultiplier(), c.m_Speed) << c.m_Buffs.size();
        EXPECT_EQ(record.HasPlatinumMood(), c.m_Platinum) << c.m_Buffs.size();
    }
    Tweaks::MOVE_BUZZED_FACTOR = buzzed;
    Tweaks::MOVE_CRASHED_FACTOR = crashed;
}

TEST_F(ZebRecordTest, SaveWritesThePersonaOfTheTraitKeeper)
{
    ZebRecord record = PlayerRecord();
    record.GetTraitKeeper().SetPersona(Symbol("PERSONA_TEST"));
    // Setting it alone leaves the stored record as the template made it.
    EXPECT_NE(PlayerZeb().Get<Symbol>("persona", Symbol()), Symbol("PERSONA_TEST"));
    // The trait keeper holds the persona in memory until Save copies it into the Zeb's object.
    record.Save();
    EXPECT_EQ(PlayerZeb().Get<Symbol>("persona", Symbol()), Symbol("PERSONA_TEST"));
    // A new record starts with its own trait keeper, so it can know the persona only from the
    // saved field.
    EXPECT_EQ(PlayerRecord().GetTraitKeeper().GetPersona(), Symbol("PERSONA_TEST"));
}

} // namespace

} // namespace qf::app::test
