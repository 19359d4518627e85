// The save migration chain on hand-written old saves: each step for the
// layouts 1 to 4 over its own fixture, the version test every step makes,
// and every fixture opened through the save list and brought to the
// current layout without losing what the steps do not touch.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameMigrationTestSupport.h"
#include "VNStdC/DateTime.h"
#include "qf/SealedText.h"
#include "qf/serialization/Struct.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Tests set the process's time zone.
ZT_EACH_TEST_ALONE(SaveMigration);

namespace qf::app {
namespace {

using test::SaveMigrationTest;
using test::ScopedTimeZone;

using SaveMigration = SaveMigrationTest;

// Two hours ahead of UTC, in the POSIX spelling (the sign is inverted).
constexpr const char kMigrationZoneAhead[] = "ZTT-2";

// The tests take two of these from a UTC midnight. In a zone two hours ahead, local midnight falls
// at 22:00 UTC of the day before: 1329350400 - 7200 = 1329343200 for 16 February 2012.
constexpr int64_t kMigrationHour = 3600;
// 00:00 UTC of the dates the steps name.
constexpr int64_t kMigration16Feb2012 = 1329350400;
// Seven days after the date above: 1329350400 + 7 * 86400 = 1329955200.
constexpr int64_t kMigration23Feb2012 = 1329955200;
constexpr int64_t kMigration15Mar2012 = 1331769600;
constexpr int64_t kMigration30Mar2012 = 1333065600;
// Both triggers of step 2 end on this date, though they start on different ones.
constexpr int64_t kMigration15Apr2012 = 1334448000;
constexpr int64_t kMigration17May2012 = 1337212800;
// 26 April 2012, 08:00:01 UTC.
constexpr int64_t kMigrationEasterEnd = 1335427201;

// Expects the key to occur exactly once. The check is not fatal, so with no match a default
// trigger is returned instead of reading the front of an empty list, and with several matches the
// first is used.
ISaveGame::TriggerData OnlyTrigger(const SaveGame& game, const char* key)
{
    const std::vector<ISaveGame::TriggerData> found = SaveMigrationTest::TriggersWithKey(game, key);
    EXPECT_EQ(found.size(), 1u) << key;
    return found.empty() ? ISaveGame::TriggerData() : found.front();
}

// The index is the position in the root's "zebs" array. The fixtures' sentinel Zeb is at 0.
serialization::Object MigratedZebObject(SaveGame& game, int index)
{
    return game.GetRoot().GetArray("zebs").GetObject(index);
}

// Follows the first relationship of the Zeb to its "bilateral" record. Zebs 0 and 1 lead to one
// and the same record, so comparing the two results tests that it is still shared.
serialization::Object Bilateral(SaveGame& game, int zeb)
{
    return MigratedZebObject(game, zeb).GetArray("relationships").GetObject(0).GetObject("bilateral");
}

// Lists the facings in the first house only, in stored order, so a test can compare all of them at
// once. A missing field shows as -999, which is no facing used here.
std::vector<int32_t> Facings(SaveGame& game)
{
    std::vector<int32_t> facings;
    const serialization::Array objects = game.GetRoot().GetArray("houses").GetObject(0).GetArray("objects");
    for (int i = 0; i < objects.Size(); ++i)
        facings.push_back(objects.GetObject(i).Get<int32_t>("facing", -999));
    return facings;
}

// Drops the first `from` ids and ignores the order of the rest, while duplicates still count. The
// start is capped at the list's length, so a list that is too short gives an empty set instead of
// an iterator past the end.
std::multiset<std::string> AsSet(const std::vector<std::string>& ids, size_t from)
{
    return std::multiset<std::string>(ids.begin() + std::ptrdiff_t(std::min(from, ids.size())), ids.end());
}

TEST_F(SaveMigration, StepsRunExactlyWhenTheStoredVersionIsAtMostTheirNumber)
{
    using Step = void (SaveGameMigration::*)();
    // The entry at index n - 1 is the step that upgrades from version n.
    const Step steps[] = { &SaveGameMigration::UpgradeFromVersion1, &SaveGameMigration::UpgradeFromVersion2,
                           &SaveGameMigration::UpgradeFromVersion3, &SaveGameMigration::UpgradeFromVersion4 };
    struct Case {
        int m_Offset;
        int m_Stored;
    };
    for (int step = 1; step <= 4; ++step) {
        // Each step meets a version below its number, equal to it and above it, and then the equal
        // one again with a debug offset of 2.
        for (const Case c : { Case { 0, step - 1 }, Case { 0, step }, Case { 0, step + 1 }, Case { 2, step } }) {
            SaveGame::SetDebugSavegameVersionOffset(c.m_Offset);
            // One fixture serves all four steps because the stored version is overwritten on the
            // next line. Only the number decides whether a step runs, not the layout the file
            // really has.
            std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
            game->SetCurrentSaveVersion(c.m_Stored);
            // Each of the four steps adds at least one trigger here when it runs, even if the
            // fixture already has one with that key, so a growing count shows that the step ran.
            const size_t before = game->GetAllTriggers().size();
            (SaveGameMigration(*game).*steps[step - 1])();
            const bool ran = c.m_Stored <= step;
            // Steps 1 and 2 store the plain next number, while 3 and 4 add the debug offset. With
            // offset 2 and a matching stored version, step 2 gives 3 but step 3 gives 3 + 1 + 2 =
            // 6. A step that does not run leaves the stored number alone.
            const int expected = !ran ? c.m_Stored : step <= 2 ? step + 1 : step + 1 + c.m_Offset;
            EXPECT_EQ(game->GetCurrentSaveVersion(), expected) << "step " << step << " stored " << c.m_Stored;
            EXPECT_EQ(game->GetAllTriggers().size() > before, ran) << "step " << step << " stored " << c.m_Stored;
        }
    }
    // The offset is static and would otherwise carry over into saves opened later.
    SaveGame::SetDebugSavegameVersionOffset(0);
}

TEST_F(SaveMigration, Version1SharesOneExtendedRelationshipRecordAndDatesItsTriggersLocally)
{
    ScopedTimeZone zone(kMigrationZoneAhead);
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v01");
    // Taken before the step runs, so that the array in the new record can be compared with the
    // very one the old record held.
    const serialization::Array commodities = Bilateral(*game, 0).GetArray("commodities");
    ASSERT_TRUE(commodities.IsValid());
    // Without this the later sharing checks would prove nothing about the step.
    ASSERT_EQ(Bilateral(*game, 0), Bilateral(*game, 1)) << "the fixture shares one record";

    SaveGameMigration(*game).UpgradeFromVersion1();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 2);
    serialization::Object first = Bilateral(*game, 0);
    const serialization::Object second = Bilateral(*game, 1);
    ASSERT_TRUE(first.IsValid());
    // The step replaces the record with one of a wider struct, so the values below have to be
    // carried over one by one.
    EXPECT_STREQ(first.GetStruct().GetName(), "BilateralRelationship2");
    EXPECT_EQ(first, second) << "still one shared record";
    EXPECT_EQ(first.Get<Symbol>("state", Symbol()), Symbol("RELATIONSHIP_FIXTURE_FRIENDS"));
    EXPECT_EQ(first.Get<int32_t>("flags", 0), 5);
    EXPECT_FLOAT_EQ(first.Get<float>("friendship_level", 0), 42.5f);
    EXPECT_FLOAT_EQ(first.Get<float>("romance_level", 0), 3.25f);
    EXPECT_EQ(first.GetArray("commodities"), commodities) << "referenced, not copied";
    EXPECT_TRUE(first.GetObject("extra").IsValid());
    // Writing through one Zeb's handle and reading through the other's shows that both reach the
    // same storage, not just equal copies.
    first.Set("state", Symbol("RELATIONSHIP_FIXTURE_CHANGED"));
    EXPECT_EQ(second.Get<Symbol>("state", Symbol()), Symbol("RELATIONSHIP_FIXTURE_CHANGED"));
    first.GetObject("extra").Set<int32_t>("probe", 3);
    EXPECT_EQ(second.GetObject("extra").Get<int32_t>("probe", 0), 3) << "a live extra, shared too";

    const ISaveGame::TriggerData pink = OnlyTrigger(*game, "EVENT_PINK_UNLOCK");
    EXPECT_EQ(pink.m_Start, kMigration16Feb2012 - 2 * kMigrationHour) << "22:00 UTC on 15 February 2012";
    // Lasting triggers hold -1 where the dated ones hold an end time.
    EXPECT_EQ(pink.m_End, -1);
    EXPECT_EQ(pink.m_Type, ISaveGame::TriggerData::kLasting);
    EXPECT_EQ(pink.m_Value, Symbol());
    const ISaveGame::TriggerData fire = OnlyTrigger(*game, "EVENT_FIRE_UNLOCK");
    EXPECT_EQ(fire.m_Start, kMigration23Feb2012 - 2 * kMigrationHour);
    EXPECT_EQ(fire.m_End, -1);

    const size_t triggers = game->GetAllTriggers().size();
    // The stored version is now 2, above this step's number, so the call has to return without
    // adding its triggers again.
    SaveGameMigration(*game).UpgradeFromVersion1();
    EXPECT_EQ(game->GetAllTriggers().size(), triggers) << "a second run changes nothing";
}

TEST_F(SaveMigration, Version2ExtendsBuildingUnlocksTurnsOverriddenObjectsAndAddsItsGoals)
{
    ScopedTimeZone zone(kMigrationZoneAhead);
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v02");
    // A known order with two tutorials in front makes the places of the added goals predictable.
    SetGoalOrder(*game, { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B", "GOAL_REPEAT_V1", "GOAL_BUYHOUSE_1_QUALITY" });
    SaveGameMigration(*game).UpgradeFromVersion2();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 3);

    const serialization::Array unlocks = game->GetRoot().GetArray("buildingunlocks");
    ASSERT_EQ(unlocks.Size(), 3);
    // The entry at index 1 is the pet store, and has a value in each field that the rebuilt entry
    // must take over.
    const serialization::Object store = unlocks.GetObject(1);
    EXPECT_STREQ(store.GetStruct().GetName(), "BuildingUnlock2");
    EXPECT_EQ(store.Get<Symbol>("buildingid", Symbol()), Symbol("OBJECT_MM_PETSTORE"));
    EXPECT_EQ(store.Get<int32_t>("unlocked", -1), 2);
    EXPECT_EQ(store.Get<int64_t>("sublimate_time", 0), 99);
    EXPECT_EQ(store.Get<int32_t>("reward_countdown_millis", 0), 500);
    EXPECT_EQ(store.Get<int32_t>("index", 0), 3);
    EXPECT_EQ(store.Get<int64_t>("last_update", 0), 1500);
    EXPECT_EQ(store.Get<Symbol>("alarmid", Symbol()), Symbol("ALARM_FIXTURE"));
    // The index is also copied into the new "extra" record, so both read 3.
    EXPECT_EQ(store.GetObject("extra").Get<int32_t>("index_house", -1), 3);

    // 135 + 90 wraps to -135; 0 + 30 is no rotation of the eight and becomes
    // 90; a type derived from an overridden one takes its offset; the others
    // (a plain type, an undefined one) keep their facing.
    EXPECT_EQ(Facings(*game), (std::vector<int32_t> { -135, 90, 90, 45, 45 }));

    const ISaveGame::TriggerData japanese = OnlyTrigger(*game, "EVENT_JAPANESE_UNLOCK");
    // Start and end are both local midnights, so each lies two hours before the UTC date.
    EXPECT_EQ(japanese.m_Start, kMigration15Mar2012 - 2 * kMigrationHour);
    EXPECT_EQ(japanese.m_End, kMigration15Apr2012 - 2 * kMigrationHour);
    const ISaveGame::TriggerData neo = OnlyTrigger(*game, "EVENT_NEOTOKYO_UNLOCK");
    EXPECT_EQ(neo.m_Start, kMigration30Mar2012 - 2 * kMigrationHour);
    EXPECT_EQ(neo.m_End, kMigration15Apr2012 - 2 * kMigrationHour);

    const std::vector<std::string> order = GoalOrder(*game);
    // Four goals were set, and the step adds the three main goals of release 3: one tutorial and
    // two others.
    ASSERT_EQ(order.size(), 7u);
    // The new tutorial goes in behind the tutorials already at the front and ahead of the ordinary
    // goals.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string> { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B", "GOAL_TUTE_V3" }));
    // Only membership is checked from here on, because the order of the goals behind the tutorials
    // is not part of what this test fixes.
    EXPECT_EQ(AsSet(order, 3), (std::multiset<std::string> { "GOAL_REPEAT_V1", "GOAL_BUYHOUSE_1_QUALITY",
                                                             "GOAL_NEW_V3_A", "GOAL_NEW_V3_B" }));
}

TEST_F(SaveMigration, Version2WithoutRotationOverridesStillRebuildsTheUnlocks)
{
    test::ObjectsDatabaseBuilder types;
    // The same type names as in the default set, but without "extra"."angle_offset", so no type
    // has a rotation to apply.
    types.AddType("OBJECT_TEST_ROTATED_90");
    types.AddType("OBJECT_TEST_ROTATED_30");
    InstallObjectTypes(types);
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v02");
    SaveGameMigration(*game).UpgradeFromVersion2();
    // These are the fixture's own facings, which shows that nothing was turned.
    EXPECT_EQ(Facings(*game), (std::vector<int32_t> { 135, 0, 0, 45, 45 }));
    // With no override among the types, the step adds neither of its two triggers. Rebuilding the
    // unlocks does not depend on that, as the checks below show.
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_JAPANESE_UNLOCK").empty());
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_NEOTOKYO_UNLOCK").empty());
    const serialization::Object store = game->GetRoot().GetArray("buildingunlocks").GetObject(1);
    EXPECT_STREQ(store.GetStruct().GetName(), "BuildingUnlock2");
    EXPECT_EQ(store.GetObject("extra").Get<int32_t>("index_house", -1), 3);
}

TEST_F(SaveMigration, Version3AddsEasterAlwaysAndThePetStoreTriggerOnlyWhenItStands)
{
    ScopedTimeZone zone(kMigrationZoneAhead);
    for (const bool unlocked : { true, false }) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v03");
        // Locks the pet store for the second round. The Easter trigger is still expected then, but
        // the store's own is not.
        if (!unlocked)
            game->GetRoot().GetArray("buildingunlocks").GetObject(1).Set<int32_t>("unlocked", 0);
        // The same date is worked out before and after the step, so the test also holds when local
        // midnight passes in between. The zeros for month and day leave today's values in place.
        VN::StdC::DateTime before(VN::StdC::DateTime::kTimeFrameLocal);
        before.Set(2000, 0, 0, 0, 0, 0);
        SaveGameMigration(*game).UpgradeFromVersion3();
        VN::StdC::DateTime after(VN::StdC::DateTime::kTimeFrameLocal);
        after.Set(2000, 0, 0, 0, 0, 0);
        EXPECT_EQ(game->GetCurrentSaveVersion(), 4);

        const ISaveGame::TriggerData easter = OnlyTrigger(*game, "EVENT_EASTER_ITEMS_AVAILABLE");
        // DateTime counts its seconds from a different start than the triggers do, so the value
        // for 1970 is subtracted to get seconds since then.
        VN::StdC::DateTime origin;
        origin.Set(1970, 1, 1, 0, 0, 0);
        EXPECT_TRUE(easter.m_Start == before.GetSeconds() - origin.GetSeconds() ||
                    easter.m_Start == after.GetSeconds() - origin.GetSeconds())
            << "the year 2000 with today's local month and day, as the released game dated it";
        EXPECT_EQ(easter.m_End, kMigrationEasterEnd);
        const std::vector<ISaveGame::TriggerData> store = TriggersWithKey(*game, "EVENT_PETSTORE_BUILT");
        ASSERT_EQ(store.size(), unlocked ? 1u : 0u);
        if (unlocked) {
            // Local midnight of 1 January 1970 is two hours before the UTC one, which gives -7200.
            EXPECT_EQ(store.front().m_Start, -2 * kMigrationHour);
            EXPECT_EQ(store.front().m_End, -1);
        }
    }
}

TEST_F(SaveMigration, Version4AddsTheDogPackTriggerAndItsGoals)
{
    ScopedTimeZone zone(kMigrationZoneAhead);
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
    SetGoalOrder(*game, { "GOAL_TUTE_V1_A", "GOAL_REPEAT_V1" });
    SaveGameMigration(*game).UpgradeFromVersion4();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 5);
    const ISaveGame::TriggerData dogs = OnlyTrigger(*game, "EVENT_DOGPACK_1_UNLOCK");
    EXPECT_EQ(dogs.m_Start, kMigration17May2012 - 2 * kMigrationHour);
    EXPECT_EQ(dogs.m_End, -1);
    const std::vector<std::string> order = GoalOrder(*game);
    // Two goals were set, and two of release 4 are added. GOAL_TUTE_V5 has to stay out.
    ASSERT_EQ(order.size(), 4u);
    // Again the new tutorial follows the existing one and comes before the repeatable goal.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2),
              (std::vector<std::string> { "GOAL_TUTE_V1_A", "GOAL_TUTE_V4" }));
    EXPECT_EQ(AsSet(order, 2), (std::multiset<std::string> { "GOAL_REPEAT_V1", "GOAL_NEW_V4" }));
}

// ---- The whole chain, as the save list opens each fixture ------------------

struct ChainExpectation {
    const char* m_Fixture;
    // The version expected after loading, which is also what a save and reload must keep.
    int m_Version;
    // What GetInspireAllZebs must return after loading. It is false only in the row whose progress
    // is reset.
    bool m_InspireAll;
    // When false, the progress must equal the kFixture constants. When true, it must be level 1
    // with no money, under a new synchronization value that is not 0.
    bool m_ProgressReset;
};

// One row for each name in AllFixtures. The chain test loops over this table and only compares its
// length with that list.
const ChainExpectation kMigrationChainCases[] = {
    { "v01", SaveGame::kCurrentSaveVersion, true, false },
    { "v02", SaveGame::kCurrentSaveVersion, true, false },
    { "v03", SaveGame::kCurrentSaveVersion, true, false },
    { "v04", SaveGame::kCurrentSaveVersion, true, false },
    { "v05", SaveGame::kCurrentSaveVersion, true, false },
    { "v06", SaveGame::kCurrentSaveVersion, true, false },
    { "v07", SaveGame::kCurrentSaveVersion, true, false },
    { "v08", SaveGame::kCurrentSaveVersion, true, false },
    { "noversion", SaveGame::kCurrentSaveVersion, true, false },
    // A newer release's save keeps its number and runs no step.
    { "v20", 20, true, false },
    // Without a synchronization value the progress values are reset.
    { "v13sync0", SaveGame::kCurrentSaveVersion, false, true },
};

// Runs the database tool; its output, and whether it exited with 0.
std::string MigrationRunZdb(const char* command, const std::string& path, bool& succeeded)
{
    // The quotes keep a path with spaces in one piece, and 2>&1 puts the tool's error messages
    // into the returned text.
    const std::string line = std::string(ZT_ZDB_BINARY) + " " + command + " '" + path + "' 2>&1";
    std::string output;
    // Set first, so that the early return below also reports failure.
    succeeded = false;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        return "popen failed";
    char buffer[512];
    // The output is read to its end before pclose waits for the tool, so the tool cannot block on
    // a full pipe. A line longer than the buffer arrives in pieces and is joined again.
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose returns the wait status, which is 0 only for a normal exit with code 0.
    succeeded = pclose(pipe) == 0;
    return output;
}

// Empty when `zdb check` accepts the file; else what it says.
std::string MigrationDumpCheck(const std::string& path)
{
    bool succeeded = false;
    const std::string output = MigrationRunZdb("check", path, succeeded);
    // A failure without any output becomes "failed", since an empty result would read as success.
    return succeeded ? std::string() : output.empty() ? "failed" : output;
}

// `zdb dump` with the values of the fields every save changes (the save
// time, the key and the values scrambled with it) masked.
std::string MigrationMaskedDump(const std::string& path)
{
    // Saving picks a new key and scrambles the progress values with it, so the stored numbers
    // differ between two saves of the same game.
    static const char* const kMasked[] = { "realtime", "synchronization", "money", "lifeStylePoints",
                                           "currency3", "level", "xp" };
    bool succeeded = false;
    const std::string dump = MigrationRunZdb("dump", path, succeeded);
    EXPECT_TRUE(succeeded) << dump;
    std::string masked;
    // Lines left in which the value of the last masked name may still turn up.
    int pending = 0;
    size_t start = 0;
    while (start < dump.size()) {
        size_t end = dump.find('\n', start);
        // The last line may lack a newline. Its end is then the end of the text, and `start` moves
        // past it, which ends the loop.
        if (end == std::string::npos)
            end = dump.size();
        std::string line = dump.substr(start, end - start);
        start = end + 1;
        for (const char* name : kMasked) {
            // The count of 3 covers the name's own line and the two after it. If the name's line
            // has no value, the count drops to 2, then to 1 on the next line, and after one more
            // line the search is given up.
            if (line.find(std::string("\"name\": \"") + name + "\"") != std::string::npos)
                pending = 3;
        }
        if (pending > 0 && line.find("\"value\":") != std::string::npos) {
            // Everything from "value" to the end of the line is replaced, including a trailing
            // comma. Both dumps are cut in the same way, so they stay comparable.
            line = line.substr(0, line.find("\"value\":")) + "\"value\": masked";
            pending = 0;
        } else if (pending > 0) {
            --pending;
        }
        masked += line + "\n";
    }
    return masked;
}

// The newest generation's bytes, written to a file of the test's own.
std::string NewestGenerationFile(const std::string& root, const std::string& name)
{
    std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
    EXPECT_NE(reader, nullptr);
    // The check above does not stop the function, so it returns an empty path here before the
    // reader is used.
    if (!reader)
        return std::string();
    const ByteVector bytes = reader->Read();
    // The bytes are already in memory, so the reader is let go before the copy is written.
    reader.reset();
    const std::string path = root + "/tmp/" + name + ".sb";
    EXPECT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    return path;
}

TEST_F(SaveMigration, EveryFixtureOpensThroughTheSaveListAtTheCurrentVersion)
{
    // Catches a fixture added to one of the two lists but not to the other.
    EXPECT_EQ(AllFixtures().size(), std::size(kMigrationChainCases));
    for (const ChainExpectation& c : kMigrationChainCases) {
        SCOPED_TRACE(c.m_Fixture);
        // Placing the fixture makes it newer than the generations saved in the previous round, so
        // it is the one LoadOne opens.
        PlaceAsNewestGeneration(c.m_Fixture);
        std::shared_ptr<SaveGame> game = LoadOne();
        ASSERT_TRUE(game);
        serialization::Object root = game->GetRoot();
        EXPECT_EQ(game->GetCurrentSaveVersion(), c.m_Version);
        // Two getters report the version, and the chain must leave them in agreement.
        EXPECT_EQ(game->GetSavegameVersion(), c.m_Version);
        // The goals have a version number of their own. It is expected at 3 for each fixture,
        // including the one from a newer release.
        EXPECT_EQ(root.Get<int32_t>("goal_version", 0), 3);
        EXPECT_EQ(game->GetInspireAllZebs(), c.m_InspireAll);
        // What no step touches survives: the root's, the player data's and a Zeb's.
        EXPECT_EQ(root.Get<Symbol>("fixture_sentinel", Symbol()), Symbol("SENTINEL_ROOT"));
        EXPECT_EQ(game->GetPlayerData().Get<Symbol>("fixture_sentinel", Symbol()), Symbol("SENTINEL_PLAYER_DATA"));
        EXPECT_EQ(MigratedZebObject(*game, 0).GetObject("event_extra").Get<int32_t>("fixture_sentinel", 0), 77);
        EXPECT_STREQ(MigratedZebObject(*game, 0).Get("name", ""), "Fixture Sentinel");
        if (c.m_ProgressReset) {
            EXPECT_EQ(game->GetMetascoreLevel(), 1);
            EXPECT_EQ(game->GetMoney(), 0);
            // A reset also chooses a new synchronization value, since 0 counts as having none.
            EXPECT_NE(game->GetSynchronizationValue(), 0u);
        } else {
            ExpectFixtureProgress(*game, c.m_Fixture);
        }
        // The relationship record stays shared through the whole chain.
        EXPECT_EQ(Bilateral(*game, 0), Bilateral(*game, 1));
        EXPECT_EQ(Bilateral(*game, 0).Get<int32_t>("flags", 0), 5);

        // Remembered from the loaded game rather than taken from the constants, so the same
        // comparisons also fit the fixture whose progress was reset.
        const int level = game->GetMetascoreLevel();
        const int xp = game->GetMetascoreXP();
        const int money = game->GetMoney();
        const int lifestyle = game->GetLifestylePoints();
        ASSERT_TRUE(game->Save());
        // An empty string means that the tool accepted the file.
        EXPECT_EQ(MigrationDumpCheck(NewestGenerationFile(m_Root, std::string("migrated_") + c.m_Fixture)), "");

        // Released first, so that the next values come from the written file and not from the game
        // still open.
        game.reset();
        std::shared_ptr<SaveGame> again = LoadOne();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetCurrentSaveVersion(), c.m_Version);
        EXPECT_EQ(again->GetMetascoreLevel(), level);
        EXPECT_EQ(again->GetMetascoreXP(), xp);
        EXPECT_EQ(again->GetMoney(), money);
        EXPECT_EQ(again->GetLifestylePoints(), lifestyle);
        // Each fixture holds what the earlier steps added, so every trigger
        // of a step exists once.
        EXPECT_EQ(TriggersWithKey(*again, "EVENT_PINK_UNLOCK").size(), 1u);
        EXPECT_EQ(TriggersWithKey(*again, "EVENT_DOGPACK_1_UNLOCK").size(), 1u);

        // Saved and loaded again, the database is the same but for the
        // fields every save changes.
        ASSERT_TRUE(again->Save());
        // The second save is the baseline because it was made from a file already in its final
        // layout. A third save that differs from it means that loading still changes something.
        const std::string second = MigrationMaskedDump(NewestGenerationFile(m_Root, "second"));
        again.reset();
        std::shared_ptr<SaveGame> third = LoadOne();
        ASSERT_TRUE(third);
        ASSERT_TRUE(third->Save());
        EXPECT_EQ(MigrationMaskedDump(NewestGenerationFile(m_Root, "third")), second);
        EXPECT_EQ(third->GetMoney(), money);
        EXPECT_EQ(third->GetMetascoreLevel(), level);
        EXPECT_EQ(third->GetMetascoreXP(), xp);
    }
}

// Finds a house by its "houseid". The result is an invalid object if the save has none, which the
// checks on the numbered houses rely on.
serialization::Object MigrationHouse(SaveGame& game, const char* id)
{
    return SaveMigrationTest::FindEntry(game, "houses", "houseid", id);
}

// The same lookup for a building's unlock entry. It returns the first match only.
serialization::Object MigrationUnlock(SaveGame& game, const char* id)
{
    return SaveMigrationTest::FindEntry(game, "buildingunlocks", "buildingid", id);
}

// The version-1 fixture holds a row of every later step in its own layout:
// whatever each step converts is still there for it when the chain reaches it.
TEST_F(SaveMigration, Version1FixtureCarriesTheRowsOfEveryLaterStep)
{
    static const char kToken[] = "EAAB-fixture-token-0001";
    SealedText::Key key {};
    key.fill(0x3c);
    // The key source has to be in place before loading, because the chain seals the login token
    // while the save opens. The lambda holds its own copy of the key, so it does not depend on the
    // local variable.
    SealedText::SetKeySource([key] { return std::optional<SealedText::Key>(key); });
    PlaceAsNewestGeneration("v01");
    std::shared_ptr<SaveGame> game = LoadOne();
    ASSERT_TRUE(game);
    const serialization::Object root = game->GetRoot();
    EXPECT_EQ(game->GetCurrentSaveVersion(), SaveGame::kCurrentSaveVersion);
    EXPECT_EQ(root.Get<int32_t>("goal_version", 0), 3);
    ExpectFixtureProgress(*game, "v01");
    EXPECT_STREQ(Bilateral(*game, 0).GetStruct().GetName(), "BilateralRelationship2");
    EXPECT_EQ(Bilateral(*game, 0), Bilateral(*game, 1));
    const serialization::Object player = MigratedZebObject(*game, 0);

    // Workplaces numbered from 0 in their lot type in their old order, with
    // the lot type stored; the home without an index given 0; the business
    // watcher retargeted.
    struct Numbered {
        const char* m_Building;
        int32_t m_Index;
    };
    // The new numbers follow the old order and not the order of this list: the bank comes before
    // the factory. The default of -9 keeps a missing field from passing for index 0.
    for (const Numbered n : { Numbered { "OBJECT_MM_FIXTURE_OFFICE", 0 }, Numbered { "OBJECT_MM_FIXTURE_FACTORY", 2 },
                              Numbered { "OBJECT_MM_FIXTURE_BANK", 1 } }) {
        EXPECT_EQ(MigrationUnlock(*game, n.m_Building).Get<int32_t>("index", -9), n.m_Index) << n.m_Building;
        EXPECT_EQ(MigrationUnlock(*game, n.m_Building).Get<int32_t>("lot_type", -9), 1) << n.m_Building;
    }
    EXPECT_EQ(MigrationUnlock(*game, "OBJECT_MM_PLAYER_HOME").Get<int32_t>("index", -9), 0);
    // The buildings steps 5, 6, 7 and 10 add, each once.
    for (const char* id : { "OBJECT_MM_PARTYBOAT", "OBJECT_MM_SALON", "OBJECT_MM_SCHOOL", "OBJECT_MM_COMMUNITYCENTER",
                            "OBJECT_MM_SWIMMINGCENTER" }) {
        const serialization::Array unlocks = root.GetArray("buildingunlocks");
        // Counted by hand because MigrationUnlock stops at the first match and would hide a
        // building added twice.
        int count = 0;
        for (int i = 0; i < unlocks.Size(); ++i)
            count += unlocks.GetObject(i).Get<Symbol>("buildingid", Symbol()) == Symbol(id) ? 1 : 0;
        EXPECT_EQ(count, 1) << id;
    }
    const serialization::Array watchers = root.GetObject("goal_data").GetArray("watcher_list");
    // The count shows that no watcher was lost or added while the second one was given its new
    // target.
    ASSERT_EQ(watchers.Size(), 2);
    EXPECT_EQ(watchers.GetObject(1).Get<Symbol>("conditional", Symbol()), Symbol("OBJECT_ABSTRACT_TOWN_BUILDING"));

    // The triggers steps 6 and 8 remove are gone; the build-mode locks too.
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_TOMS_BAREFOOT_DAY").empty());
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_CHRISTMAS_ITEMS_UNLOCKED").empty());
    for (const char* field : { "build_mode_lock_tab", "build_mode_lock_force_quit", "build_mode_pulse_tabs",
                               "build_mode_lock_categories", "build_mode_lock_object_types" })
        EXPECT_FALSE(root.HasField(field)) << field;

    // Queued actions: extended, the "arg4" symbol's number kept, then given
    // a tile and their index.
    const serialization::Array queue = player.GetObject("zeb_persistence").GetArray("action_queue");
    ASSERT_EQ(queue.Size(), 2);
    EXPECT_STREQ(queue.GetObject(0).GetStruct().GetName(), "ActionData2");
    const serialization::Object first = queue.GetObject(0).GetObject("extra");
    // A symbol converts to an integer, and that number is stored here. It is compared with the
    // number the same symbol has in this process.
    EXPECT_EQ(first.Get<int32_t>("arg6", 0), int32_t(int(Symbol("OBJECT_MM_SALON"))));
    EXPECT_EQ(first.Get<int32_t>("argIndex", -1), 163840);
    EXPECT_EQ(first.GetFieldType("argTile"), serialization::FieldType(serialization::TYPE_BYTES, 12));
    // The default differs from the expected tile, so a field that cannot be read does not pass for
    // the zero tile.
    EXPECT_EQ(first.Get<Tile>("argTile", Tile(9, 9, 9)), Tile(0, 0, 0));
    const serialization::Object second = queue.GetObject(1).GetObject("extra");
    // The second action has nothing to carry over, so it must get a real 0 and a real empty
    // symbol. The defaults -1 and "unset" would show up if the fields were missing.
    EXPECT_EQ(second.Get<int32_t>("arg6", -1), 0);
    EXPECT_EQ(second.Get<Symbol>("arg5", Symbol("unset")), Symbol());

    // The appearance copied into the event data; the leaderboard updates.
    EXPECT_EQ(player.GetObject("event_extra").GetObject("maz_description").Get<Symbol>("hair", Symbol()),
              Symbol("HAIR_FIXTURE_BUN"));
    EXPECT_TRUE(root.GetObject("leaderboard_keeper").Get<bool>("background_update_enabled", false));
    // The score was in the fixture already, so this shows that the record was extended and not
    // replaced.
    EXPECT_EQ(root.GetObject("leaderboard_keeper").Get<int32_t>("best_score", 0), 17);

    // The social login moved, its token sealed; the Zebs' watchers cleared.
    EXPECT_FALSE(root.HasField("facebook_data"));
    EXPECT_FALSE(root.HasField("visit_keeper"));
    const serialization::Object account = root.GetObject("login_data").GetObject("facebook");
    EXPECT_EQ(account.Get<int64_t>("user_id", 0), 100001234567890LL);
    EXPECT_EQ(account.Get<CString>("display_name", CString()), CString("Fixture Player"));
    const CString stored = account.GetObject("extra").Get<CString>("accessToken", CString());
    // Two checks are needed: the stored text must be in sealed form, and opening it with the same
    // key must give back the original token.
    EXPECT_TRUE(SealedText::IsSealed(stored));
    EXPECT_EQ(SealedText::Open(stored), CString(kToken));
    EXPECT_EQ(player.GetArray("watcher_list").Size(), 0);

    // Career data free-form with its six fields.
    const serialization::Object career = player.GetObject("career_extra");
    EXPECT_LT(career.GetStructIndex(), 0);
    // The default of 0 differs from 12, so a value lost in the conversion to a free-form record
    // would be noticed.
    EXPECT_EQ(career.Get<int32_t>("days_worked", 0), 12);
    EXPECT_EQ(career.Get<Symbol>("workplace", Symbol()), Symbol("OBJECT_MM_FIXTURE_OFFICE"));
    EXPECT_FALSE(career.HasField("shift_bonus"));
    EXPECT_FALSE(career.HasField("promotion_pending"));

    // The lake's ducks and feeding spot moved, the puddles gone, the other
    // lot's duck where it was.
    const serialization::Array lake = MigrationHouse(*game, "LAKE").GetArray("objects");
    // With the puddles removed the remaining objects close up, so the ducks are at 0 and the
    // feeding spot at 1.
    ASSERT_EQ(lake.Size(), 2);
    EXPECT_EQ(lake.GetObject(0).Get<Symbol>("type", Symbol()), Symbol("OBJECT_DUCKS"));
    EXPECT_EQ(PlaceOf(lake.GetObject(0)), Tile(-6, -2, 0));
    EXPECT_EQ(PlaceOf(lake.GetObject(1)), Tile(-7, 2, 0));
    // Shows that the move is tied to the lake and not to the object type.
    EXPECT_EQ(PlaceOf(MigrationHouse(*game, "PARK").GetArray("objects").GetObject(0)), Tile(8, 9, 0));

    // Every house a "House2" with its rooms in "extra"."rooms".
    const serialization::Array houses = root.GetArray("houses");
    for (int i = 0; i < houses.Size(); ++i) {
        const serialization::Object house = houses.GetObject(i);
        SCOPED_TRACE(house.Get<Symbol>("houseid", Symbol()).c_str());
        EXPECT_STREQ(house.GetStruct().GetName(), "House2");
        // The rooms leave the old array, so readers cannot find the same room in two places.
        EXPECT_EQ(house.GetArray("rooms").Size(), 0);
        EXPECT_TRUE(house.GetObject("extra").GetArray("rooms").IsValid());
    }
    // Seven numbered houses, 16 to 22, must exist after the chain.
    for (int number = 16; number <= 22; ++number)
        EXPECT_TRUE(MigrationHouse(*game, ("HOUSE_BRC_NPC_HOUSE_" + std::to_string(number)).c_str()).IsValid()) << number;
    for (const char* id : { "HOUSE_PLAYER_HOME", "LAKE" }) {
        const serialization::Array rooms = MigrationHouse(*game, id).GetObject("extra").GetArray("rooms");
        // Looks at one home and one public lot, each with a single room, to see that the room
        // itself was converted along with its place.
        ASSERT_EQ(rooms.Size(), 1) << id;
        EXPECT_STREQ(rooms.GetObject(0).GetStruct().GetName(), "Room2") << id;
    }
    EXPECT_EQ(MigrationHouse(*game, "HOUSE_PLAYER_HOME").GetObject("extra").GetArray("rooms").GetObject(0).Get<int32_t>(
                  "width", 0),
              6);

    // The Zeb's position in tiles.
    EXPECT_EQ(PlaceOf(player.GetObject("object_record")), Tile(3, 2, 0));

    // A building the save does not list yet joins the extended entries.
    game->SetBuildingState(Symbol("OBJECT_MM_FIXTURE_LATE_BUILDING"), SaveGame::kBuildingUnlocked, 0, 0, 0);
    EXPECT_TRUE(game->IsBuildingUnlocked(Symbol("OBJECT_MM_FIXTURE_LATE_BUILDING")));

    // The token never reaches the written save in plain.
    ASSERT_TRUE(game->Save());
    // The game is closed before the file is read, so the bytes are those of the finished save.
    game.reset();
    std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
    ASSERT_NE(reader, nullptr);
    const ByteVector bytes = reader->Read();
    // The whole file is searched as raw bytes, so a plain copy of the token in any field would be
    // found, not only one in the login data.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(kToken), std::string::npos);
    // Removes the test's key, as the source is set for the whole process.
    SealedText::SetKeySource(nullptr);
}

TEST_F(SaveMigration, ChainRunAgainOnAMigratedDatabaseChangesNothing)
{
    PlaceAsNewestGeneration("v01");
    std::shared_ptr<SaveGame> game = LoadOne();
    ASSERT_TRUE(game);
    const size_t triggers = game->GetAllTriggers().size();
    const std::vector<std::string> order = GoalOrder(*game);
    // The stored version is already above 4, so each of these steps must turn back at its version
    // test. Called in the order of the chain, a step that ran anyway would add triggers or goals
    // and change the values compared below.
    SaveGameMigration(*game).UpgradeFromVersion1();
    SaveGameMigration(*game).UpgradeFromVersion2();
    SaveGameMigration(*game).UpgradeFromVersion3();
    SaveGameMigration(*game).UpgradeFromVersion4();
    // The goal updates go by the separate goal version, which the chain has already raised to 3.
    SaveGameMigration(*game).UpdateGoalsFromVersion1();
    SaveGameMigration(*game).UpdateGoalsFromVersion2();
    EXPECT_EQ(game->GetAllTriggers().size(), triggers);
    // Compared as a full list, so a goal that was merely moved counts as a change too.
    EXPECT_EQ(GoalOrder(*game), order);
    EXPECT_EQ(game->GetCurrentSaveVersion(), SaveGame::kCurrentSaveVersion);
}

} // namespace
} // namespace qf::app
