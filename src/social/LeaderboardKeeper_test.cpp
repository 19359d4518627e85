// The friends leaderboard: ranking and truncation, the neighbour window and
// its saved form, the notification each comparison chooses, and when a
// background update starts.
#include "social/LeaderboardKeeper.h"

#include "game/Time.h"
#include "network/OnlineFriend.h"
#include "network/OnlineManager.h"
#include "notifications/IGameLayer.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/LogBuffer.h"
#include "qf/String.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "social/LeaderboardNotificationUnitTest.h"
#include "symbols/Tweaks.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Kind = LeaderboardNotification::Kind;
// The clock is pinned to this second in SetUp, so a next update time can be compared exactly
// rather than within a tolerance.
constexpr int64_t kNow = 1700000000;

// Stands in for the online layer. The list is handed out by reference, and Update keeps pointers
// to its elements while it ranks, so the vector must not change during an update.
class FriendsManager : public OnlineManager {
public:
    const std::vector<Ref<OnlineFriend>>& GetFriendList() override { return m_Friends; }
    std::wstring GetDisplayName() override { return L"Me"; }
    // Counts the whole list, including friends without a stat, so it can differ from the number of
    // friends ranked.
    int GetLatestFriendCount() override { return static_cast<int>(m_Friends.size()); }
    std::vector<Ref<OnlineFriend>> m_Friends;
};

// Reports one chosen type as being on screen and drops whatever is added. Zero in m_Type means
// that no notification is displayed.
class TypeDirector : public INotificationDirector {
public:
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    bool IsDisplayingNotification() const override { return m_Type != 0; }
    bool IsDisplayingNotificationOfType(int32_t type) const override { return type == m_Type; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    int32_t m_Type = 0;
};

// One friend for SetFriends to build. The default on the last member lets a row be written as two
// values, as in {7, 500}.
struct FriendRow {
    int32_t m_Id;
    int32_t m_TownValue; // negative: no leaderboard stat
    bool m_New = false;
};

// Each test gets a new fixture, and so an empty database. Keepers made within one test share that
// database, which is how a second keeper can read what the first one saved.
class LeaderboardKeeperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tweaks are globals shared by every test in the process. TearDown restores them by
        // index, so the order here (size, nearby, frequency) must match the order there.
        m_Saved = {Tweaks::MAX_LEADERBOARD_SIZE, Tweaks::MAX_LEADERBOARD_NEARBY, Tweaks::LEADERBOARD_FREQUENCY};
        Tweaks::MAX_LEADERBOARD_SIZE = 50;
        // Half of this width, 5, is taken on each side of the player's index. As the end is
        // exclusive, a full window shows five entries above him and four below.
        Tweaks::MAX_LEADERBOARD_NEARBY = 10;
        Tweaks::LEADERBOARD_FREQUENCY = 15;
        Time::Get().SetFixedNowUTC(kNow);
        OnlineManager::Install(&m_Manager);
        // Records each choice that reaches the builder. The null widget makes QueueNotification
        // stop before it adds anything to a director, so m_Built is the only trace of a queued
        // choice.
        LeaderboardKeeper::SetNotificationBuilder([this](const LeaderboardNotification& notification) {
            m_Built.push_back(notification);
            return std::shared_ptr<NotificationWidget>();
        });
    }
    void TearDown() override
    {
        // The builder is kept in a static and captures this fixture, so it has to be emptied
        // before the fixture is destroyed.
        LeaderboardKeeper::SetNotificationBuilder(nullptr);
        OnlineManager::Install(nullptr);
        // A test's director is a local of its body and is already gone here, so the registered
        // pointer must not outlast the test.
        INotificationDirector::Register(nullptr);
        // An action left queued by one test would otherwise be counted by GetPendingCount in the
        // next.
        BackgroundActionQueue::Clear();
        Time::Get().ClearFixedNowUTC();
        Tweaks::MAX_LEADERBOARD_SIZE = m_Saved[0];
        Tweaks::MAX_LEADERBOARD_NEARBY = m_Saved[1];
        Tweaks::LEADERBOARD_FREQUENCY = m_Saved[2];
    }

    // Looks the object up by name in the current database at each call. After a test replaces
    // m_Database, a handle taken earlier refers to the old one, so call this again.
    serialization::Object KeeperObject() { return m_Database->GetRoot().GetOrCreateObject("leaderboard_keeper"); }
    // Writes what an earlier session would have left. Call it before MakeKeeper: the constructor
    // reads player_position once, while the window and its index are read later, in Update.
    void SaveWindow(const std::vector<int32_t>& ids, int32_t index, int32_t position)
    {
        serialization::Object object = KeeperObject();
        // Uses the same element type as the keeper, so Save fills this array again rather than
        // putting a new one in its place.
        serialization::Array nearby =
            object.GetOrCreateArray("nearby", serialization::FieldType(serialization::TYPE_INT32, 0), 0);
        nearby.Resize(static_cast<int>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            nearby.Set<int32_t>(static_cast<int>(i), ids[i]);
        object.Set<int32_t>("nearby_index", index);
        object.Set<int32_t>("player_position", position);
    }
    // The fallback -7 is an id that no test gives a friend, so an element that cannot be read as
    // an integer shows up as a mismatch.
    std::vector<int32_t> SavedWindow()
    {
        std::vector<int32_t> ids;
        const serialization::Array nearby = KeeperObject().GetArray("nearby");
        for (int i = 0; i < nearby.Size(); ++i)
            ids.push_back(nearby.Get<int32_t>(i, -7));
        return ids;
    }
    // Replaces the whole list with new friend objects, so "new" flags cleared by an earlier update
    // do not carry over.
    void SetFriends(const std::vector<FriendRow>& rows)
    {
        m_Manager.m_Friends.clear();
        for (const FriendRow& row : rows) {
            Ref<OnlineFriend> onlineFriend(new OnlineFriend());
            onlineFriend->SetQtlccId(row.m_Id);
            Ref<facebook::FacebookUser> user(new facebook::FacebookUser());
            const std::wstring name = L"F" + std::to_wstring(row.m_Id);
            user->m_Name = String(name.c_str());
            onlineFriend->SetFBUser(user);
            // A friend without a stat stays in the list but is not ranked. He still counts as a
            // new friend when his flag is set. Zero is an ordinary town value and does give a
            // stat.
            if (row.m_TownValue >= 0)
                onlineFriend->UpdateLeaderboardStat({row.m_Id, row.m_TownValue, 2, 3});
            onlineFriend->SetNew(row.m_New);
            m_Manager.m_Friends.push_back(onlineFriend);
        }
    }
    // The source reads m_PlayerTownValue whenever the keeper asks for the stat, so a test may
    // change the value between two updates of the same keeper.
    Ref<LeaderboardKeeper> MakeKeeper()
    {
        // The id 99 is there to be overwritten: MakePlayerEntry sets the player's id to -1
        // whatever the source returns.
        return Ref<LeaderboardKeeper>(new LeaderboardKeeper(KeeperObject(), [this] {
            return nimbox::LeaderboardStat{99, m_PlayerTownValue, 4, 7};
        }));
    }
    // The player appears in the result as -1, so one comparison checks both the order of the
    // friends and his place among them.
    static std::vector<int32_t> Ids(const LeaderboardKeeper& keeper)
    {
        std::vector<int32_t> ids;
        for (const LeaderboardEntry& entry : keeper.GetEntries())
            ids.push_back(entry.GetStat().m_MemberId);
        return ids;
    }

    // Held by pointer so that a table-driven test can start each case with an empty save. The
    // keepers in those loops are locals of the loop body, so they are released before the database
    // they refer to is replaced.
    std::unique_ptr<serialization::Database> m_Database = std::make_unique<serialization::Database>();
    FriendsManager m_Manager;
    int32_t m_PlayerTownValue = 500;
    std::vector<LeaderboardNotification> m_Built;
    std::vector<int> m_Saved;
};

TEST_F(LeaderboardKeeperTest, RanksByTownValueThenIdWithThePlayerFirstOnTies)
{
    // Friends 3 and 5 tie at 800 and are ordered by id. The player ties with friend 7 at 500 and
    // comes first because -1 is below 7. Friend 9 has no stat, so the size is four friends plus
    // the player, 5.
    SetFriends({{7, 500}, {3, 800}, {5, 800}, {9, -1}, {2, 100}});
    Ref<LeaderboardKeeper> keeper = MakeKeeper();
    keeper->Update();
    EXPECT_EQ(Ids(*keeper), (std::vector<int32_t>{3, 5, -1, 7, 2}));
    for (size_t i = 0; i < keeper->GetEntries().size(); ++i)
        EXPECT_EQ(keeper->GetEntries()[i].GetPosition(), static_cast<int32_t>(i + 1));
    EXPECT_EQ(keeper->GetPlayerPosition(), 3);
    EXPECT_EQ(keeper->GetLeaderboardSize(), 5);
    const LeaderboardEntry& player = keeper->GetEntries()[2];
    EXPECT_TRUE(player.IsPlayer());
    EXPECT_EQ(player.GetName(), L"Me");
    EXPECT_EQ(player.GetStat().m_TownValue, 500);
    EXPECT_EQ(player.GetStat().m_Level, 7);
    EXPECT_EQ(keeper->GetEntries()[0].GetName(), L"F3");
}

TEST_F(LeaderboardKeeperTest, TruncatesToTheMaximumKeepingThePlayersCopy)
{
    // m_Positions lists the positions of the kept entries, and m_Size is the number ranked before
    // any cut.
    struct Case {
        int32_t m_Friends;
        int32_t m_PlayerTownValue;
        std::vector<int32_t> m_Positions;
        int32_t m_Size;
    };
    // Friend k has town value 100 * (10 - k); the maximum is 3.
    const Case cases[] = {
        {8, 250, {1, 2, 3, 8}, 9},  // player 8th of 9: the copy keeps its real position
        {3, 50, {1, 2, 3, 4}, 4},   // player 4th of exactly 4: nothing cut
        {8, 2000, {1, 2, 3}, 9},    // player first: the first three
        {2, 50, {1, 2, 3}, 3},      // short list
    };
    // In the first case seven friends (900 down to 300) are above 250, so the player is 8th of 9:
    // 8 > 3 and 9 > 4 keep three entries and append his. In the second he is 4th, but 4 > 4 fails,
    // so the whole list stays.
    Tweaks::MAX_LEADERBOARD_SIZE = 3;
    for (const Case& c : cases) {
        std::vector<FriendRow> rows;
        for (int32_t k = 1; k <= c.m_Friends; ++k)
            rows.push_back({k, 100 * (10 - k)});
        SetFriends(rows);
        m_PlayerTownValue = c.m_PlayerTownValue;
        Ref<LeaderboardKeeper> keeper = MakeKeeper();
        keeper->Update();
        std::vector<int32_t> positions;
        for (const LeaderboardEntry& entry : keeper->GetEntries())
            positions.push_back(entry.GetPosition());
        EXPECT_EQ(positions, c.m_Positions) << c.m_Friends << " friends, player " << c.m_PlayerTownValue;
        EXPECT_EQ(keeper->GetLeaderboardSize(), c.m_Size);
        // The saved size is the full count, not the length of the shortened list: 9 in the first
        // case, though four entries are kept.
        EXPECT_EQ(KeeperObject().Get<int32_t>("leaderboard_size", -7), c.m_Size);
    }
}

TEST_F(LeaderboardKeeperTest, RanksTheExtremesOfTownValuesAndIdsAndCutsAfterRanking)
{
    // id, town value; the player (-1) has town value 0.
    const std::vector<std::pair<int32_t, int32_t>> stats = {
        {4, INT32_MIN}, {INT32_MAX, 0}, {INT32_MIN, 0}, {2, INT32_MAX}, {3, -20}};
    // Expected ids and positions for one maximum. The friends and the player's value stay the
    // same, so only the cut differs between cases.
    struct Case {
        int32_t m_MaxSize;
        std::vector<int32_t> m_Ids;
        std::vector<int32_t> m_Positions;
    };
    // The sort key must not overflow at the ends of the range. Its high half is 0 for a town value
    // of INT32_MAX and 4294967295 for INT32_MIN. At town value 0 the low half puts INT32_MIN
    // first, then -1, then INT32_MAX, which makes the player 3rd of 6. A maximum of 0 keeps no
    // ranked entries, leaving just the appended player at position 3.
    const Case cases[] = {
        {50, {2, INT32_MIN, -1, INT32_MAX, 3, 4}, {1, 2, 3, 4, 5, 6}},
        {2, {2, INT32_MIN, -1}, {1, 2, 3}},     // the player past the maximum follows
        {4, {2, INT32_MIN, -1, INT32_MAX}, {1, 2, 3, 4}},
        {0, {-1}, {3}},
    };
    m_PlayerTownValue = 0;
    for (const Case& c : cases) {
        m_Manager.m_Friends.clear();
        for (const auto& [id, townValue] : stats) {
            Ref<OnlineFriend> onlineFriend(new OnlineFriend());
            onlineFriend->SetQtlccId(id);
            // The friends are built by hand here because SetFriends reads a negative town value as
            // "no stat", while this test needs such values ranked.
            onlineFriend->UpdateLeaderboardStat({id, townValue, 2, 3});
            m_Manager.m_Friends.push_back(onlineFriend);
        }
        Tweaks::MAX_LEADERBOARD_SIZE = c.m_MaxSize;
        Ref<LeaderboardKeeper> keeper = MakeKeeper();
        keeper->Update();
        std::vector<int32_t> positions;
        for (const LeaderboardEntry& entry : keeper->GetEntries())
            positions.push_back(entry.GetPosition());
        EXPECT_EQ(Ids(*keeper), c.m_Ids) << "maximum " << c.m_MaxSize;
        EXPECT_EQ(positions, c.m_Positions) << "maximum " << c.m_MaxSize;
        // Rank and size are worked out before the cut, so they are the same for each maximum.
        EXPECT_EQ(keeper->GetPlayerPosition(), 3);
        EXPECT_EQ(keeper->GetLeaderboardSize(), 6);
    }
}

TEST_F(LeaderboardKeeperTest, RanksTheDeveloperPlaceholdersWithTheFriends)
{
    // The two friends take indices 0 and 1, the player 2 and the placeholders 3, 4 and 5. A
    // placeholder's Zeb count is its index modulo 17, hence 3, 4 and 5 for town values 0, 10000
    // and 20000.
    SetFriends({{1, 15000}, {2, 5000}});
    // The placeholders have town values 0, 10000 and 20000; the player ties
    // with the second and, listed before it, ranks above it.
    m_PlayerTownValue = 10000;
    m_Manager.SetDebugAdditionalFriends(3);
    Ref<LeaderboardKeeper> keeper = MakeKeeper();
    keeper->Update();
    m_Manager.SetDebugAdditionalFriends(0);
    struct Row {
        std::wstring m_Name;
        int32_t m_TownValue;
        int32_t m_ZebCount;
        bool m_IsPlayer;
    };
    // The player and the second placeholder share both town value and id -1, so their keys are
    // equal and the smaller index, 2 against 4, decides.
    const Row expected[] = {
        {L"Placeholder Neighbour", 20000, 5, false}, {L"F1", 15000, 2, false},
        {L"Me", 10000, 4, true},                     {L"Placeholder Neighbour", 10000, 4, false},
        {L"F2", 5000, 2, false},                     {L"Placeholder Neighbour", 0, 3, false},
    };
    // Stops the test on a wrong size, since the loop below indexes the entries by the expected
    // count.
    ASSERT_EQ(keeper->GetEntries().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const LeaderboardEntry& entry = keeper->GetEntries()[i];
        EXPECT_EQ(entry.GetName(), expected[i].m_Name) << i;
        EXPECT_EQ(entry.GetStat().m_TownValue, expected[i].m_TownValue) << i;
        EXPECT_EQ(entry.GetStat().m_ZebCount, expected[i].m_ZebCount) << i;
        EXPECT_EQ(entry.IsPlayer(), expected[i].m_IsPlayer) << i;
        EXPECT_EQ(entry.GetPosition(), static_cast<int32_t>(i + 1)) << i;
    }
    EXPECT_EQ(keeper->GetPlayerPosition(), 3);
}

TEST_F(LeaderboardKeeperTest, WindowsAroundThePlayerNeverHaveANegativeLength)
{
    // The inputs are the list's length, the player's position from 1 and the width. The outputs
    // are the half-open window and the player's index from 0.
    struct Case {
        int32_t m_Count, m_Position, m_Width;
        int32_t m_Start, m_End, m_Index;
    };
    // For {20, 19, 10} the index is 18 and the end 23 is cut to 20. For {4, 9, 10} the position
    // lies past the list, so the index becomes 3. A width of -4 gives start 6 and end 2, and the
    // end is raised to 6. An empty list gives index -1 with both bounds at 0.
    const Case cases[] = {
        {20, 3, 10, 0, 7, 2},    {20, 15, 10, 9, 19, 14}, {20, 19, 10, 13, 20, 18}, {4, 9, 10, 0, 4, 3},
        {20, 10, 11, 4, 14, 9},  {20, 5, 1, 4, 4, 4},     {20, 5, 0, 4, 4, 4},      {1, 1, 10, 0, 1, 0},      {20, 5, -4, 6, 6, 4}, {0, 1, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const LeaderboardKeeper::Window window = LeaderboardKeeper::ComputeWindow(c.m_Count, c.m_Position, c.m_Width);
        EXPECT_EQ(window.m_Start, c.m_Start) << c.m_Count << "/" << c.m_Position << "/" << c.m_Width;
        EXPECT_EQ(window.m_End, c.m_End) << c.m_Count << "/" << c.m_Position << "/" << c.m_Width;
        EXPECT_EQ(window.m_PlayerIndex, c.m_Index) << c.m_Count << "/" << c.m_Position << "/" << c.m_Width;
    }
}

TEST_F(LeaderboardKeeperTest, SavesTheWindowAndReadsItsStateBack)
{
    // Player 3rd of 20 with a width of 10: entries 1..7, the player at 2.
    std::vector<FriendRow> rows;
    // The town values run from 999 down to 981. The player's 997 ties with friend 3, and his
    // smaller id puts him ahead of that friend, at 3rd place.
    for (int32_t k = 1; k <= 19; ++k)
        rows.push_back({k, 1000 - k});
    SetFriends(rows);
    m_PlayerTownValue = 997;
    Ref<LeaderboardKeeper> keeper = MakeKeeper();
    keeper->Update();
    EXPECT_EQ(SavedWindow(), (std::vector<int32_t>{1, 2, -1, 3, 4, 5, 6}));
    EXPECT_EQ(KeeperObject().Get<int32_t>("nearby_index", -7), 2);
    EXPECT_EQ(KeeperObject().Get<int32_t>("player_position", -7), 3);
    EXPECT_TRUE(KeeperObject().Get<bool>("background_update_enabled", false));

    // Made over the same object, so it starts from what the first keeper's update saved: position,
    // size and the background flag.
    Ref<LeaderboardKeeper> loaded = MakeKeeper();
    EXPECT_EQ(loaded->GetPlayerPosition(), 3);
    EXPECT_EQ(loaded->GetLeaderboardSize(), 20);
    EXPECT_TRUE(loaded->IsBackgroundUpdateEnabled());
    // The ranked list and the next update time are not saved. With the time at 0 and the flag
    // loaded as true, a loaded keeper is due for a background update at once.
    EXPECT_TRUE(loaded->GetEntries().empty());
    EXPECT_EQ(loaded->GetNextUpdateTime(), 0);

    // A save before the loaded keeper's first update keeps the saved window.
    loaded->Save();
    EXPECT_EQ(SavedWindow(), (std::vector<int32_t>{1, 2, -1, 3, 4, 5, 6}));
    EXPECT_EQ(KeeperObject().Get<int32_t>("nearby_index", -7), 2);

    // An object without fields gives the defaults: first of one, with background updates off. The
    // null stat source is harmless here, as the constructor does not call it and MakePlayerEntry
    // tests it first.
    serialization::Database empty;
    LeaderboardKeeper fresh(empty.GetRoot().GetOrCreateObject("leaderboard_keeper"), nullptr);
    EXPECT_EQ(fresh.GetPlayerPosition(), 1);
    EXPECT_EQ(fresh.GetLeaderboardSize(), 1);
    EXPECT_FALSE(fresh.IsBackgroundUpdateEnabled());
}

// A damaged save may give the window's entries other types than the keeper
// writes, or hold a name twice; whatever it gave, the save leaves the ids of
// the window around the player and his index in it, or (where the object
// cannot hold them) an empty window.
TEST_F(LeaderboardKeeperTest, SavesAWindowThatFitsTheListOverFieldsOfOtherTypes)
{
    using serialization::FieldType;
    // Ids above 2^24, which a float does not hold exactly.
    constexpr int32_t kBig = 1 << 24;
    // The player is 3rd, so the window is the first seven entries with -1 at index 2. As a float,
    // kBig + 1 = 16777217 would become 16777216, so exact ids show that the elements were stored
    // as integers.
    const std::vector<int32_t> window = {kBig + 1, kBig + 2, -1, kBig + 3, kBig + 4, kBig + 5, kBig + 6};
    // m_Damage alters a new save before the keeper is made. m_Empty marks a save whose object
    // cannot hold the index, where an empty window is expected instead of the ids.
    struct Case {
        const char* m_What;
        std::function<void(serialization::Database&, serialization::Object&)> m_Damage;
        bool m_Empty;
    };
    // Shared by two cases. Its two text elements differ from the keeper's array in both type and
    // length.
    const auto textArray = [](serialization::Database& database, serialization::Object& object) {
        serialization::Array texts = database.CreateArray(FieldType(serialization::TYPE_STRING, 0), 2);
        texts.Set(0, CString("a"));
        texts.Set(1, CString("b"));
        object.Set("nearby", texts);
    };
    // The index to be saved is 2. A bool field cannot give 2 back, so Save's read-back fails, and
    // it unsets the field and stores the index again as an integer.
    const Case cases[] = {
        {"the window of text elements", textArray, false},
        {"the window of float elements",
         [](serialization::Database& database, serialization::Object& object) {
             object.Set("nearby", database.CreateArray(FieldType(serialization::TYPE_FLOAT, 0), 3));
         },
         false},
        {"the window not an array", [](serialization::Database&, serialization::Object& object) { object.Set("nearby", 4); },
         false},
        {"the index a bool", [](serialization::Database&, serialization::Object& object) { object.Set("nearby_index", true); },
         false},
        {"the index a float", [](serialization::Database&, serialization::Object& object) { object.Set("nearby_index", 6.5f); },
         false},
        {"the index held twice, as text and then as a float",
         [&](serialization::Database& database, serialization::Object& object) {
             textArray(database, object);
             // Goes below the object interface to the header, because this case needs two fields
             // with the same name in one object.
             serialization::binary::ObjectHeaderDefinition* header = database.GetObjectHeader(object.GetObjectIndex());
             const int name = database.GetCData("nearby_index");
             // A failed ASSERT here leaves only the lambda. The test body then goes on with
             // whatever damage was done so far.
             ASSERT_NE(database.AddUnstructuredObjectField(header, name, FieldType(serialization::TYPE_STRING, 0)),
                       nullptr);
             // Runs while the text field is the only one with this name, so the value goes there.
             // It must stay before the second field is added.
             object.Set("nearby_index", CString("x"));
             uint8_t* older = database.AddUnstructuredObjectField(header, name, FieldType(serialization::TYPE_FLOAT, 0));
             ASSERT_NE(older, nullptr);
             const float value = -3.0f;
             // Writes straight into the storage just returned, since a Set by name could reach the
             // other field. The value -3 lies outside any saved window.
             std::memcpy(older, &value, sizeof value);
         },
         false},
        {"a structured keeper whose index is text",
         [](serialization::Database& database, serialization::Object&) {
             // The struct declares the index as text. When Save can neither store 2 in it nor
             // replace the field, it empties the window, because ids without a matching index
             // would mislead the next comparison.
             serialization::Struct keeper = database.CreateStruct("Keeper");
             keeper.AddField("nearby", FieldType(serialization::TYPE_OBJECT, 0));
             keeper.AddField("nearby_index", FieldType(serialization::TYPE_STRING, 0));
             // Puts another object under the keeper's name, so the handle passed in is of no use
             // to this case. MakeKeeper looks the name up again and finds the structured one.
             database.GetRoot().Set("leaderboard_keeper", database.CreateObject(keeper));
         },
         true},
    };
    std::vector<FriendRow> rows;
    for (int32_t k = 1; k <= 19; ++k)
        rows.push_back({kBig + k, 1000 - k});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Database = std::make_unique<serialization::Database>();
        serialization::Object object = KeeperObject();
        // Has to come before MakeKeeper, whose constructor already reads the object.
        c.m_Damage(*m_Database, object);
        SetFriends(rows);
        m_PlayerTownValue = 997;
        Ref<LeaderboardKeeper> keeper = MakeKeeper();
        keeper->Update();
        if (c.m_Empty) {
            EXPECT_EQ(SavedWindow(), std::vector<int32_t>());
            continue;
        }
        EXPECT_EQ(SavedWindow(), window);
        EXPECT_EQ(KeeperObject().Get<int32_t>("nearby_index", -7), 2);
    }
}

TEST_F(LeaderboardKeeperTest, ChoosesOneNotificationPerUpdate)
{
    // One saved state, one list of friends and the choice expected from comparing them. Without
    // m_Window the save has no "nearby" array at all, which is not the same as an empty one.
    struct Case {
        const char* m_What;
        std::optional<std::vector<int32_t>> m_Window;
        int32_t m_SavedIndex;
        int32_t m_OldPosition;
        std::vector<FriendRow> m_Friends;
        int32_t m_PlayerTownValue;
        Kind m_Kind;
        int32_t m_NewPosition;
        int32_t m_EntryId; // 0: no entry
        bool m_PlayerOvertook;
    };
    // In "passed the friend saved above" the list becomes 10, 12, player, 11. Friend 12 has passed
    // the player and he has passed 11, both at distance 1; his own overtaking is checked first, so
    // 11 is named. In "rose from 5th to 3rd" the saved ids are searched from the top: 10 and 11
    // are still above him, so 12 is the first one found below.
    const Case cases[] = {
        {"rose from 5th to 3rd past the 3rd", std::vector<int32_t>{10, 11, 12, 13, -1, 14}, 4, 5,
         {{10, 1000}, {11, 900}, {12, 800}, {13, 700}, {14, 600}}, 850, Kind::RankUp, 3, 12, false},
        {"rose without a saved window", std::nullopt, 0, 3, {{10, 1000}, {11, 100}}, 500, Kind::RankUp, 2, 0, false},
        {"fell from 2nd to 4th", std::vector<int32_t>{10, -1, 11, 12, 13}, 1, 2,
         {{10, 1000}, {11, 950}, {12, 900}, {13, 800}}, 850, Kind::RankDown, 4, 11, false},
        {"passed the friend saved above", std::vector<int32_t>{10, 11, -1, 12}, 2, 3,
         {{10, 1000}, {12, 950}, {11, 800}}, 900, Kind::Overtake, 3, 11, true},
        {"passed by a friend saved below", std::vector<int32_t>{10, -1, 11}, 1, 2, {{10, -1}, {11, 1000}, {12, 100}},
         900, Kind::Overtake, 2, 11, false},
        {"nothing moved", std::vector<int32_t>{10, -1, 11}, 1, 2, {{10, 1000}, {11, 100}}, 900, Kind::None, 2, 0,
         false},
        {"alone, though the position changed", std::vector<int32_t>{10, -1}, 1, 2, {{10, -1}}, 900, Kind::None, 1, 0,
         false},
        {"a new friend and a new rank", std::vector<int32_t>{10, -1}, 1, 2, {{10, 100}, {11, -1, true}}, 900,
         Kind::NewFriend, 1, 0, false},
        // Damaged saves: the player's index lies outside the saved ids, so
        // they name no friend above or below him.
        {"a saved index past its window", std::vector<int32_t>{10, 11, 12, 13, 14}, 1000, 1,
         {{10, 500}, {11, 400}, {12, 300}, {13, 200}, {14, 100}}, 900, Kind::None, 1, 0, false},
        {"a saved index before its window", std::vector<int32_t>{10, 11, -1}, -1, 2,
         {{10, 1000}, {11, 950}}, 900, Kind::RankDown, 3, 0, false},
        {"two new friends", std::nullopt, 0, 1, {{10, 100, true}, {11, 50, true}}, 900, Kind::NewFriends, 1, 0, false},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, as all cases share the same checks.
        SCOPED_TRACE(c.m_What);
        m_Database = std::make_unique<serialization::Database>();
        // Either way the old position must be in the save before the keeper is made, as its
        // constructor loads it.
        if (c.m_Window)
            SaveWindow(*c.m_Window, c.m_SavedIndex, c.m_OldPosition);
        else
            KeeperObject().Set<int32_t>("player_position", c.m_OldPosition);
        SetFriends(c.m_Friends);
        m_PlayerTownValue = c.m_PlayerTownValue;
        m_Built.clear();
        Ref<LeaderboardKeeper> keeper = MakeKeeper();
        keeper->Update();
        const LeaderboardNotification& chosen = keeper->GetLastNotification();
        EXPECT_EQ(chosen.m_Kind, c.m_Kind);
        EXPECT_EQ(chosen.m_OldPosition, c.m_OldPosition);
        EXPECT_EQ(chosen.m_NewPosition, c.m_NewPosition);
        // Zero stands for "no entry", which works because no friend in the table has the id 0.
        EXPECT_EQ(chosen.m_Entry ? chosen.m_Entry->GetStat().m_MemberId : 0, c.m_EntryId);
        EXPECT_EQ(chosen.m_PlayerOvertook, c.m_PlayerOvertook);
        // The builder runs once for each choice other than None, even though it returns no widget.
        EXPECT_EQ(m_Built.size(), c.m_Kind == Kind::None ? 0u : 1u);
        // One update clears the flag of every friend, with or without a stat, so the same friend
        // is not announced again by the next one.
        for (const Ref<OnlineFriend>& onlineFriend : m_Manager.m_Friends)
            EXPECT_FALSE(onlineFriend->IsNew());
    }
    // Looks at the choice of the last case in the table, as m_Built is cleared for each case. "two
    // new friends" must therefore stay last.
    EXPECT_EQ(m_Built.back().m_Layout, "hud_event_neighbours_multi");
    EXPECT_EQ(m_Built.back().m_FriendCount, 2);
}

TEST_F(LeaderboardKeeperTest, NamesTheNewFriendAndTheRankLayout)
{
    // Friend 11 has no stat, so he is announced although he does not appear in the ranking.
    SetFriends({{10, 100}, {11, -1, true}, {12, 50}});
    Ref<LeaderboardKeeper> keeper = MakeKeeper();
    keeper->Update();
    ASSERT_EQ(m_Built.size(), 1u);
    EXPECT_EQ(m_Built[0].m_Layout, "hud_event_neighbours_single");
    EXPECT_EQ(m_Built[0].m_FriendName, L"F11");
    EXPECT_EQ(m_Built[0].m_FriendCount, 1);

    // With 10 the player falls below 100 and 50, from 1st to 3rd. The first update cleared the new
    // flag, so this one reaches the rank comparison.
    m_PlayerTownValue = 10;
    keeper->Update();
    ASSERT_EQ(m_Built.size(), 2u);
    EXPECT_EQ(m_Built[1].m_Kind, Kind::RankDown);
    EXPECT_EQ(m_Built[1].m_Layout, "hud_event_leaderboard_rank");
}

TEST_F(LeaderboardKeeperTest, AnOvertakingRunReportsTheFarthestFriend)
{
    // The player is now first, with 12, 11 and 10 below him at indices 1, 2 and 3. No entry is
    // above him, so only his own overtaking can match.
    const std::vector<LeaderboardEntry> entries = {
        {1, L"Me", true, {-1, 900, 0, 0}},  {2, L"C", false, {12, 800, 0, 0}},
        {3, L"B", false, {11, 700, 0, 0}}, {4, L"A", false, {10, 600, 0, 0}},
    };
    struct Case {
        std::vector<int32_t> m_Saved;
        int32_t m_SavedIndex;
        int32_t m_Result, m_Index;
    };
    // In the first case distances 1, 2 and 3 above the saved index 3 give 12, 11 and 10, all now
    // below him, so the last match, index 3, is reported. In the second, 13 at distance 2 is not
    // in the list; the run ends there, and 10 is not considered though he was passed too.
    const Case cases[] = {
        {{10, 11, 12, -1}, 3, 1, 3}, // passed all three in one run: the farthest
        {{10, 13, 12, -1}, 3, 1, 1}, // the run breaks at the second
        {{13, 11, 12, -1}, 3, 1, 2},
        {{}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The fields are set directly, without SetCurrent and SetSavedWindow, so that the search
        // is tested apart from the window arithmetic and the save.
        LeaderboardNotificationGenerator generator;
        generator.m_Entries = &entries;
        generator.m_WindowStart = 0;
        generator.m_WindowEnd = 4;
        generator.m_PlayerIndex = 0;
        generator.m_SavedWindow = c.m_Saved;
        generator.m_SavedWindowSize = static_cast<int32_t>(c.m_Saved.size());
        generator.m_SavedPlayerIndex = c.m_SavedIndex;
        // A start value that no case expects, so the last case shows that the index is set to -1
        // even when nothing is found.
        int32_t index = 99;
        EXPECT_EQ(generator.CalculateFriendOfInterest(index), c.m_Result);
        EXPECT_EQ(index, c.m_Index);
    }
}

// A game layer with one open menu of that layer name.
class MenuGameLayer final : public IGameLayer {
public:
    uint32_t GetGameMode() const override { return 0; }
    uint32_t GetTargetGameMode() const override { return 0; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}
    // Compares the text of the name, not the pointer.
    bool HasOpenMenuNamed(const char* name) const override { return m_OpenMenu == name; }
    std::string m_OpenMenu;
};

TEST_F(LeaderboardKeeperTest, BackgroundUpdatesStartWhenDueAndLogWhenTheyLand)
{
    // The sink holds a reference to this local vector, so it is uninstalled again within the test.
    std::vector<zorb::TelemetryEvent> events;
    zorb::InstallTelemetrySink([&events](const zorb::TelemetryEvent& event) { events.push_back(event); });
    TypeDirector director;
    INotificationDirector::Register(&director);
    SetFriends({{10, 100}, {11, 200}});
    Ref<LeaderboardKeeper> keeper = MakeKeeper();

    keeper->TryBackgroundUpdate(); // never updated: not enabled
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
    // The first update turns background updates on and sets the schedule. It was not started by
    // TryBackgroundUpdate, so the pending flag is off and no telemetry is sent.
    keeper->Update();
    EXPECT_EQ(keeper->GetNextUpdateTime(), kNow + 15 * 60);
    EXPECT_TRUE(events.empty());

    keeper->TryBackgroundUpdate(); // not due yet
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
    // Exactly the scheduled second counts as due, because the keeper only waits while the time is
    // below it. From here on, the notification or the open menu is all that holds the update back.
    Time::Get().SetFixedNowUTC(kNow + 15 * 60);
    director.m_Type = NOTIFICATION_PARTY_BOAT;
    keeper->TryBackgroundUpdate(); // a party boat notification is shown
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
    // The flag is raised only after every check has passed. Raised earlier, it would make the next
    // ordinary update send telemetry for a background update that did not start.
    EXPECT_FALSE(keeper->IsUpdatePending());
    director.m_Type = 3;
    // The party boat open as a menu reads the list itself.
    MenuGameLayer gameLayer;
    IGameLayer::Register(&gameLayer);
    gameLayer.m_OpenMenu = "PartyBoatLayer";
    keeper->TryBackgroundUpdate();
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
    // A different open menu does not hold the update back; only the party boat's own name does.
    gameLayer.m_OpenMenu = "PauseMenuLayer";
    keeper->TryBackgroundUpdate();
    // The layer is a local of this test, so it is taken out of the registry before it goes out of
    // scope.
    IGameLayer::Deregister(&gameLayer);
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 1u);
    EXPECT_TRUE(keeper->IsUpdatePending());

    // The queued action has not run, so the test calls Update itself, as the update action does
    // once the stats have arrived. This clears the pending flag and sends the one event.
    keeper->Update();
    zorb::InstallTelemetrySink(nullptr);
    EXPECT_FALSE(keeper->IsUpdatePending());
    ASSERT_EQ(events.size(), 1u);
    // The two counts are the length of the friend list, 2, and the player's Zeb count, 4, each
    // padded to three digits.
    EXPECT_EQ(events[0], (zorb::TelemetryEvent{1782, 15, L"002", 15, L"004"}));
}

// Collects the lines a channel delivers.
class LineCollector final : public log::ILogListener {
public:
    // Appends by length, so the text needs no terminator, and a line delivered in several pieces
    // still adds up to one string.
    void OnMessage(log::LogBuffer*, log::LogBuffer*, const char* text, int length) override { m_Text.append(text, size_t(length)); }
    std::string m_Text;
};

TEST(LeaderboardEntry, LogsOneLineOnlyToAChannelThatLogs)
{
    const LeaderboardEntry entry(3, L"Ann", false, nimbox::LeaderboardStat{11, 1200, 4, 7});
    for (const bool enabled : {true, false}) {
        LineCollector lines;
        {
            // The channel has a scope of its own, so it is destroyed before the collected text is
            // checked and before the collector it points to.
            log::LogBuffer channel("leaderboard", &lines, enabled, false);
            entry.Log(channel);
        }
        EXPECT_EQ(lines.m_Text, enabled ? "3. Ann (TV: 1200 SC: 4 L: 7)\n" : "") << enabled;
    }
}

// The rows of the developer self-check's data set, as published: each row's
// choice is the kind and the named friend the row expects.
TEST(LeaderboardNotificationUnitTest, ThePublishedRowsChooseWhatTheyExpect)
{
    PosixFileSystem files;
    std::unique_ptr<IInputStream> stream =
        files.OpenInputStream(CString(ZT_PUBLISHED_CONTENT_DIR "/data/social_leaderboard_tests.sb"));
    // Must stop the test here, since the stream is dereferenced by the load below.
    ASSERT_TRUE(stream);
    serialization::Database database;
    ASSERT_TRUE(database.Load(*stream));
    const serialization::Array rows = database.GetRoot().GetArray("test_suite");
    ASSERT_TRUE(rows.IsValid());
    // Without this, an empty data set would skip the loop and pass with nothing checked.
    ASSERT_GT(rows.Size(), 0);
    // Indexed by the numeric value of the kind, so the names must stay in the order of
    // LeaderboardNotification::Kind. A kind added to the enum needs its name at the same place
    // here.
    const char* const kinds[] = {"None", "NewFriend", "NewFriends", "RankUp", "RankDown", "Overtake"};
    for (int i = 0; i < rows.Size(); ++i) {
        const serialization::Object row = rows.GetObject(i);
        SCOPED_TRACE(StringToCString(row.Get<String>("description", String())).c_str());
        const LeaderboardNotificationUnitTest test(row);
        // Every row of the data must have become an entry. This also comes before the lookup by
        // rank, which does no bounds check of its own.
        ASSERT_EQ(int(test.GetEntries().size()), row.GetArray("new_leaderboard").Size());
        // Ranks in the data count from 1, so 1 is subtracted to index the entries. A row without a
        // rank is taken as first place.
        EXPECT_TRUE(test.GetEntries()[size_t(row.Get<int32_t>("new_rank", 1) - 1)].IsPlayer());
        const LeaderboardNotification chosen = test.GenerateNotification();
        EXPECT_STREQ(kinds[int(chosen.m_Kind)], row.Get<CString>("expected_kind", CString()).c_str());
        const String name = row.Get<String>("expected_name", String());
        // Compares only the name of the chosen entry. A new friend's name is kept in m_FriendName
        // instead, so for those kinds the chosen name counts as empty here.
        EXPECT_EQ(chosen.m_Entry ? chosen.m_Entry->GetName() : std::wstring(), std::wstring(name.c_str()));
    }
}

} // namespace
} // namespace qf::app
