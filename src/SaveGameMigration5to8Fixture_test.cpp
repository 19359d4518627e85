// The migration steps of layout versions 5 to 8 on the hand-written old-save
// fixtures v05 to v08: each step run once on a save of its own version, and
// the version-7 fixture's social token kept sealed through a save and a load.
#include "SaveGame.h"

#include "SaveGameMigrationTestSupport.h"
#include "generic/SafeSaveFile.h"
#include "qf/SealedText.h"
#include "symbols/SymbolConstants.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Object;

// Runs old saves through the migration and reads the resulting object tree field by field. The
// first four tests open a fixture with OpenWithoutInit and call a single UpgradeFromVersion step
// on it, while the last one goes through a real load, save and reload. The tests share the key
// source that SetUp installs, because the version-7 step seals the social token and opening it
// again needs the same key. Field checks pass Get a default that differs from the expected value,
// so a missing field fails instead of matching by chance.
constexpr const char* kFixtureToken = "EAAB-fixture-token-0007";

// Fills every byte of the key with one value, so two different fills, such as 0x33 and 0x44, are
// certain to give two different keys.
SealedText::Key MigrationFixtureKey(uint8_t fill)
{
    SealedText::Key key {};
    key.fill(fill);
    return key;
}

class SaveGameMigrationFixture5to8Test : public test::SaveMigrationTest {
protected:
    void SetUp() override
    {
        test::SaveMigrationTest::SetUp();
        // The source is set through a static call, not on a game object, so it has to be in place
        // before a test runs a step that seals or opens the token. TearDown clears it again, which
        // also drops the 0x44 source that the last test puts in its place.
        SealedText::SetKeySource([] { return std::optional<SealedText::Key>(MigrationFixtureKey(0x33)); });
    }
    void TearDown() override
    {
        SealedText::SetKeySource(nullptr);
        test::SaveMigrationTest::TearDown();
    }

    // Scans the unlock entries in order and returns the first with this id. An id that is not
    // there gives a default Object, which the callers' out-of-range defaults (-99 or -1) are meant
    // to expose.
    static Object FindBuilding(SaveGame& game, const char* id)
    {
        const Array entries = game.GetRoot().GetArray("buildingunlocks");
        for (int i = 0; i < entries.Size(); ++i)
            if (entries.GetObject(i).Get<Symbol>("buildingid", Symbol()) == Symbol(id))
                return entries.GetObject(i);
        return Object();
    }

    // Keeps the stored order and any repeated id, so comparing the result with a list checks order
    // and duplicates as well as presence.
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
        // Starting below zero lets a generation numbered 0 win. Names are compared as numbers
        // because as text "9" would sort after "10". A name without leading digits counts as 0,
        // and an empty folder leaves the name empty, so the result is an empty string.
        long long number = -1;
        for (const std::string& name : List("content")) {
            const long long value = std::strtoll(name.c_str(), nullptr, 10);
            if (value > number) {
                number = value;
                newest = name;
            }
        }
        return newest.empty() ? std::string() : zt::ReadFile(Folder("content") + "/" + newest);
    }
};

TEST_F(SaveGameMigrationFixture5to8Test, Version5FixtureNumbersLotTypesExtendsQueuesAndSortsTutorials)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v05");
    // The pet's entry and queue are fetched before the step runs, so that the queue found
    // afterwards can be compared with the earlier one. The step is expected to leave this queue
    // alone although it extends the one of the first entry.
    const Object pet = game->GetRoot().GetArray("zebs").GetObject(2);
    const Array petQueue = pet.GetObject("zeb_persistence").GetArray("action_queue");
    game->UpgradeFromVersion5();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 6);

    struct Case {
        const char* m_Id;
        int32_t m_Index;
        int32_t m_LotType;
    };
    // The three entries of lot type 1 are expected to be numbered 0, 1 and 2 (office, bank,
    // factory). The home, of type 0, and the pet store, of type 2, both have index 0, so an index
    // is only unique together with its lot type.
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
    // The step is expected to append the boat, so it is looked up by position at the end of the
    // array and not by id.
    const Object boat = buildings.GetObject(buildings.Size() - 1);
    EXPECT_EQ(boat.Get<Symbol>("buildingid", Symbol()), Symbol(OBJECT_MM_PARTYBOAT));
    EXPECT_EQ(boat.Get<int32_t>("unlocked", -1), 2);

    const Array queue = game->GetRoot().GetArray("zebs").GetObject(0).GetObject("zeb_persistence").GetArray("action_queue");
    ASSERT_EQ(queue.Size(), 2);
    // The array's element type holds the index of a struct in the save's database. Looking up its
    // name shows that the whole array changed its type, not just the values of its entries.
    EXPECT_EQ(std::string(game->GetDatabase().GetStruct(queue.GetElementType().m_Parameter).GetName()), "ActionData2");
    EXPECT_EQ(queue.GetObject(0).Get<int32_t>("arg2", 0), 163840);
    EXPECT_EQ(queue.GetObject(0).GetObject("extra").Get<int32_t>("arg6", 0), int(Symbol(OBJECT_MM_SALON)));
    // The second action is expected to hold a stored 0. The default of -1 tells that apart from a
    // field that was never written, which the first action's default of 0 could not do here.
    EXPECT_EQ(queue.GetObject(1).GetObject("extra").Get<int32_t>("arg6", -1), 0);
    EXPECT_TRUE(queue.GetObject(1).GetObject("extra").HasField("arg5"));
    EXPECT_EQ(pet.GetObject("zeb_persistence").GetArray("action_queue"), petQueue);
    EXPECT_EQ(pet.Get<int32_t>("voice_type", -1), 1);

    const Array watchers = game->GetRoot().GetObject("goal_data").GetArray("watcher_list");
    // The new watcher is expected at the end of the list, after those the fixture already had.
    EXPECT_EQ(watchers.GetObject(watchers.Size() - 1).Get<Symbol>("conditional", Symbol()),
              Symbol(OBJECT_ABSTRACT_TOWN_BUILDING));
    // The tutorials in release order, the undefined id in its place, and the
    // goal that stood first after them moved to the end for release 5's.
    const std::vector<std::string> order = { "GOAL_TUTE_V1_A", "GOAL_FIXTURE_UNDEFINED",  "GOAL_TUTE_V2",
                                             "GOAL_TUTE_V3",   "GOAL_TUTE_V4",            "GOAL_TUTE_V5",
                                             "GOAL_REPEAT_V1", "GOAL_NEW_V4",             "GOAL_BUYHOUSE_1_QUALITY",
                                             "GOAL_BUYHOUSE_1_QUALITY" };
    // Compares the whole list, so a goal that is lost, repeated or out of place fails.
    // GOAL_BUYHOUSE_1_QUALITY is expected twice in a row at the end.
    EXPECT_EQ(GoalOrder(*game), order);
    EXPECT_EQ(game->GetPlayerData().Get<int32_t>("house_build_count", -1), 0);
}

TEST_F(SaveGameMigrationFixture5to8Test, Version6FixtureCopiesTheAppearanceAndAddsTheSalon)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v06");
    // Makes sure the trigger is there to begin with; otherwise the check for its absence after the
    // step would pass without the step removing anything.
    ASSERT_EQ(TriggersWithKey(*game, "EVENT_TOMS_BAREFOOT_DAY").size(), 1u);
    game->UpgradeFromVersion6();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 7);
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_TOMS_BAREFOOT_DAY").empty());
    const Object player = game->GetRoot().GetArray("zebs").GetObject(0);
    const Object copied = player.GetObject("event_extra").GetObject("maz_description");
    EXPECT_EQ(copied.GetFieldCount(), 17);
    EXPECT_EQ(copied.Get<Symbol>("hair", Symbol()), Symbol("HAIR_FIXTURE_BUN"));
    // An empty symbol is the expected value here, so the default has to be something else: "X"
    // would come back if the field had not been copied at all.
    EXPECT_EQ(copied.Get<Symbol>("legs", Symbol("X")), Symbol());
    // The sentinel was in the object before the step, so finding 77 shows that the description was
    // added to the existing object and did not replace it.
    EXPECT_EQ(player.GetObject("event_extra").Get<int32_t>("fixture_sentinel", 0), 77);
    EXPECT_TRUE(game->GetRoot().GetObject("leaderboard_keeper").Get<bool>("background_update_enabled", false));
    EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SALON").Get<int32_t>("unlocked", -1), 2);
    // A size of exactly 1 catches a trigger added twice as well as one not added.
    EXPECT_EQ(TriggersWithKey(*game, "EVENT_UNLOCK_SALON_CONTENT_PACK_1").size(), 1u);
    EXPECT_EQ(TriggersWithKey(*game, "EVENT_UNLOCK_SALON_CONTENT_PACK_2").size(), 1u);
}

TEST_F(SaveGameMigrationFixture5to8Test, Version7FixtureMovesTheLoginSealedAndCreatesAchievements)
{
    struct Case {
        const char* m_Name;
        bool m_TokenOnly;
    };
    // Each case opens its own copy of the fixture, since the step changes the tree. The second
    // strips the optional fields, leaving the token to show what the step does with an incomplete
    // login.
    for (const Case& c : { Case { "all fields", false }, Case { "token only", true } }) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v07");
        if (c.m_TokenOnly) {
            Object social = game->GetRoot().GetObject("facebook_data");
            for (const char* key : { "facebook_enabled", "saved_user_id", "saved_user_name", "expirationDate" })
                social.Unset(key);
            game->GetRoot().Unset("login_data");
        }
        game->UpgradeFromVersion7();
        EXPECT_EQ(game->GetCurrentSaveVersion(), 8) << c.m_Name;
        const Object root = game->GetRoot();
        EXPECT_FALSE(root.HasField("facebook_data")) << c.m_Name;
        EXPECT_FALSE(root.HasField("visit_keeper")) << c.m_Name;
        const Object login = root.GetObject("login_data");
        const Object account = login.GetObject("facebook");
        EXPECT_TRUE(account.Get<bool>("logged_in", false)) << c.m_Name;
        // Optional fields must appear only if the old save had them. With the token alone,
        // "enabled", "user_id" and "display_name" have to be absent, not filled with defaults, yet
        // "logged_in" is still expected to be true.
        EXPECT_EQ(login.HasField("enabled"), !c.m_TokenOnly) << c.m_Name;
        EXPECT_EQ(account.HasField("user_id"), !c.m_TokenOnly) << c.m_Name;
        EXPECT_EQ(account.HasField("display_name"), !c.m_TokenOnly) << c.m_Name;
        if (!c.m_TokenOnly) {
            // The id is far beyond the 32-bit range, so it has to be carried over as a 64-bit
            // value.
            EXPECT_EQ(account.Get<int64_t>("user_id", 0), 100001234567890LL);
            EXPECT_EQ(account.Get<CString>("display_name", CString()), CString("Fixture Player"));
            EXPECT_EQ(account.GetObject("extra").Get<double>("expirationDate", 0.0), 1356998400.0);
        }
        const CString stored = account.GetObject("extra").Get<CString>("accessToken", CString());
        // The three checks complement each other: the text is marked as sealed, does not contain
        // the plain token, and opens to exactly the token under the key from SetUp.
        EXPECT_TRUE(SealedText::IsSealed(stored)) << c.m_Name;
        EXPECT_EQ(stored.find(kFixtureToken), CString::npos) << c.m_Name;
        EXPECT_EQ(SealedText::Open(stored), CString(kFixtureToken)) << c.m_Name;

        const Array zebs = root.GetArray("zebs");
        for (int i = 0; i < zebs.Size(); ++i)
            EXPECT_EQ(zebs.GetObject(i).GetArray("watcher_list").Size(), 0) << c.m_Name << i;
        EXPECT_EQ(GoalNew(*game), (std::vector<std::string> { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B" })) << c.m_Name;
        // Both buildings must exist with a stored 0; a missing entry is meant to show up as -1.
        EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_SCHOOL").Get<int32_t>("unlocked", -1), 0) << c.m_Name;
        EXPECT_EQ(FindBuilding(*game, "OBJECT_MM_COMMUNITYCENTER").Get<int32_t>("unlocked", -1), 0) << c.m_Name;
    }
}

TEST_F(SaveGameMigrationFixture5to8Test, Version8FixtureKeepsSixCareerFieldsAndDropsTheChristmasTrigger)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v08");
    ASSERT_EQ(TriggersWithKey(*game, "EVENT_CHRISTMAS_ITEMS_UNLOCKED").size(), 1u);
    game->UpgradeFromVersion8();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 9);
    const Object career = game->GetRoot().GetArray("zebs").GetObject(0).GetObject("career_extra");
    EXPECT_LT(career.GetStructIndex(), 0);
    // The count limits what may be left, so a further field that is not checked by name would also
    // fail. Two of the six kept fields and one dropped field are then checked by name.
    EXPECT_EQ(career.GetFieldCount(), 6);
    EXPECT_EQ(career.Get<int32_t>("days_worked", 0), 12);
    EXPECT_EQ(career.Get<Symbol>("workplace", Symbol()), Symbol("OBJECT_MM_FIXTURE_OFFICE"));
    EXPECT_FALSE(career.HasField("promotion_pending"));
    EXPECT_TRUE(TriggersWithKey(*game, "EVENT_CHRISTMAS_ITEMS_UNLOCKED").empty());
    EXPECT_EQ(GoalNew(*game),
              (std::vector<std::string> { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B", "ACHIEVEMENT_V8" }));
}

TEST_F(SaveGameMigrationFixture5to8Test, Version7TokenNeverReachesTheSaveFileAndAnotherKeyOpensToNothing)
{
    // The file has to be in place before the save file is reopened, so that the following load
    // finds the fixture as its newest generation.
    PlaceAsNewestGeneration("v07");
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    {
        std::shared_ptr<SaveGame> game = LoadOne();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->Save());
    }
    const std::string written = NewestGenerationBytes();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.find(kFixtureToken), std::string::npos);
    {
        // Searches the content as the reader returns it too, because the bytes on disk need not
        // have the same form and might not show a token that is plain in the content.
        std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
        ASSERT_NE(reader, nullptr);
        std::string streamed;
        char buffer[4096];
        // The chunks are joined before the search, so a token split across two 4096-byte reads is
        // still found. A result of 0 or less ends the loop.
        for (int got; (got = reader->Read(buffer, int(sizeof(buffer)))) > 0;)
            streamed.append(buffer, size_t(got));
        EXPECT_FALSE(streamed.empty());
        EXPECT_EQ(streamed.find(kFixtureToken), std::string::npos);
    }

    // Loads what was just saved while the 0x33 key is still set, which proves that the sealed
    // token survives the round trip.
    std::shared_ptr<SaveGame> again = LoadOne();
    ASSERT_NE(again, nullptr);
    const CString stored = again->GetRoot().GetObject("login_data").GetObject("facebook").GetObject("extra").Get<CString>(
        "accessToken", CString());
    EXPECT_EQ(SealedText::Open(stored), CString(kFixtureToken));

    // Only the key changes from here on; the saved file stays the same. The load itself must still
    // succeed, and only opening the token gives nothing.
    SealedText::SetKeySource([] { return std::optional<SealedText::Key>(MigrationFixtureKey(0x44)); });
    std::shared_ptr<SaveGame> otherDevice = LoadOne();
    ASSERT_NE(otherDevice, nullptr) << "the load succeeds under another key";
    const CString foreign = otherDevice->GetRoot().GetObject("login_data").GetObject("facebook").GetObject("extra").Get<CString>(
        "accessToken", CString());
    EXPECT_FALSE(SealedText::Open(foreign));
}

} // namespace
} // namespace qf::app
