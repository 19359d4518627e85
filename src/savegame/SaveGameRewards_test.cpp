// Tests of the small progress records of "player_data" on new games from the
// published template: the daily reward, competitions, the present for a long
// absence, the inspire-all refill, the dance floor and the flags.
#include "savegame/SaveGame.h"

#include "RecordingTelemetry.h"
#include "savegame/SaveGameTestSupport.h"
#include "game/Time.h"
#include "qf/serialization/Array.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace qf::app {
namespace {

// The clock is held at this value, so due times can be compared exactly, to the second.
constexpr int64_t kRewardsTestNow = 1'500'000'000;

// Runs each test with a fixed clock and a recorder for telemetry. The clock is shared by the whole
// process, so what a test changes on it has to be undone in TearDown.
class SaveGameRewardsTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        Time::m_Time.SetFixedNowUTC(kRewardsTestNow);
        // Drops anything reported during the set-up, so a test sees just the events it causes
        // itself.
        m_Telemetry.Clear();
    }

    void TearDown() override
    {
        Time::m_Time.ClearFixedNowUTC();
        // One test turns this on and leaves it on; resetting it here also covers a test that stops
        // early at a failed assertion.
        Time::m_Time.SetWaitingForServer(false);
        test::SaveGameTest::TearDown();
    }

    zorb::RecordingTelemetry m_Telemetry;
};

// Follows the mailbox through a payment, through amounts that must not be paid, and through a
// payment with a stored interval. 1000 Zebcoins and a reward of 250 make 1250, which must then
// stay unchanged while nothing positive is waiting.
TEST_F(SaveGameRewardsTest, ApplyDailyRewardPaysOnceAndSchedulesTheNextByTheTimer)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_EQ(game.GetRewards().GetCurrentDailyReward(), 0) << "a new game has nothing waiting";
    EXPECT_EQ(game.GetNextDailyRewardTime(), 0);
    game.SetMoney(1000);
    game.GetRewards().SetCurrentDailyReward(250);
    EXPECT_EQ(game.GetRewards().ApplyDailyReward(), 250);
    EXPECT_EQ(game.GetMoney(), 1250);
    EXPECT_EQ(game.GetRewards().GetCurrentDailyReward(), 0);
    EXPECT_EQ(game.GetNextDailyRewardTime(), kRewardsTestNow + 86400);
    // Only the daily reward's own report: no second one from the adjuster.
    EXPECT_EQ(m_Telemetry.Get(),
              (std::vector<zorb::TelemetryEvent> { { 40011, 14, L"250", 15, L"Daily Reward" } }));

    // Nothing waiting, or a negative amount: answered, nothing changes.
    for (int waiting : { 0, -5 }) {
        m_Telemetry.Clear();
        game.GetRewards().SetCurrentDailyReward(waiting);
        // Sets the time back to 0, so that finding 0 after the call proves that no new reward was
        // scheduled.
        game.GetRewards().ClearNextDailyRewardTime();
        EXPECT_EQ(game.GetRewards().ApplyDailyReward(), waiting);
        EXPECT_EQ(game.GetMoney(), 1250);
        EXPECT_EQ(game.GetRewards().GetCurrentDailyReward(), waiting);
        EXPECT_EQ(game.GetNextDailyRewardTime(), 0);
        EXPECT_TRUE(m_Telemetry.Get().empty());
    }

    // A stored interval replaces the day.
    game.GetPlayerData().Set<int32_t>("daily_reward_timer", 3600);
    // The positive amount also replaces the -5 left in the mailbox by the loop.
    game.GetRewards().SetCurrentDailyReward(10);
    EXPECT_EQ(game.GetRewards().ApplyDailyReward(), 10);
    EXPECT_EQ(game.GetNextDailyRewardTime(), kRewardsTestNow + 3600);
}

// The three calls leave three different values, one day ahead, now and 0, so a call that did
// nothing would be noticed.
TEST_F(SaveGameRewardsTest, NextDailyRewardTimeIsClearedForcedAndSetUp)
{
    SaveGame game;
    game.GetRewards().SetupNextDailyRewardTime();
    EXPECT_EQ(game.GetNextDailyRewardTime(), kRewardsTestNow + 86400);
    game.GetRewards().ForceDailyReward();
    EXPECT_EQ(game.GetNextDailyRewardTime(), kRewardsTestNow);
    game.GetRewards().ClearNextDailyRewardTime();
    EXPECT_EQ(game.GetNextDailyRewardTime(), 0);
    // Clearing must leave a 64-bit zero in the field; removing the field or writing a narrower
    // number would also read as 0 but fails here.
    EXPECT_EQ(game.GetPlayerData().GetFieldType("daily_reward_nexttime").m_Type, serialization::TYPE_INT64);
}

// Takes one competition from scheduled to running and then schedules another over it, checking at
// each step which fields change and which are kept.
TEST_F(SaveGameRewardsTest, CompetitionMovesFromScheduledToRunningKeepingItsStartAndNotice)
{
    SaveGame game;
    // An unlikely starting value shows whether the call wrote to it; 0 would look like a
    // competition that may start.
    int64_t seconds = -7;
    EXPECT_EQ(game.GetRewards().GetCompetitionState(), 0);
    EXPECT_FALSE(game.GetRewards().GetTimeToNextCompetition(seconds));
    EXPECT_EQ(seconds, -7) << "left alone when nothing is scheduled";

    game.GetRewards().ScheduleCompetition(Symbol("COMPETITION_TEST_BAKING"), kRewardsTestNow + 30);
    EXPECT_EQ(game.GetRewards().GetCompetitionState(), 1);
    EXPECT_TRUE(game.GetRewards().GetTimeToNextCompetition(seconds));
    EXPECT_EQ(seconds, 30);
    EXPECT_FALSE(game.GetRewards().IsNextCompetitionAvailable());
    // The notice is set before the start, so that the description read afterwards can show that
    // StartCompetition keeps it.
    game.GetRewards().SetUserNotifiedAboutCompetition();

    game.GetRewards().StartCompetition(Symbol("COMPETITION_TEST_BAKING"), Symbol("ADULT_1"));
    SaveGame::CompetitionStateDesc desc;
    game.GetRewards().GetCompetitionStateDesc(desc);
    EXPECT_EQ(desc.m_State, 2);
    EXPECT_EQ(desc.m_CompetitionId, Symbol("COMPETITION_TEST_BAKING"));
    EXPECT_EQ(desc.m_StartTime, kRewardsTestNow + 30);
    EXPECT_EQ(desc.m_ZebId, Symbol("ADULT_1"));
    EXPECT_TRUE(desc.m_UserNotified);
    EXPECT_FALSE(game.GetRewards().GetTimeToNextCompetition(seconds)) << "a running competition is not waited for";

    // The next one clears the notice; its start lies in the past.
    game.GetRewards().ScheduleCompetition(Symbol("COMPETITION_TEST_DANCE"), kRewardsTestNow - 100);
    game.GetRewards().GetCompetitionStateDesc(desc);
    EXPECT_EQ(desc.m_State, 1);
    EXPECT_FALSE(desc.m_UserNotified);
    // Scheduling leaves the Zeb of the earlier competition in place; a reader must not take it for
    // the new one's while the state is 1.
    EXPECT_EQ(desc.m_ZebId, Symbol("ADULT_1"));
    EXPECT_TRUE(game.GetRewards().GetTimeToNextCompetition(seconds));
    // A start 100 seconds ago gives 0 and not -100.
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(game.GetRewards().IsNextCompetitionAvailable());
    // The same overdue competition, available a moment ago, is refused while the server's time is
    // awaited.
    Time::m_Time.SetWaitingForServer(true);
    EXPECT_FALSE(game.GetRewards().IsNextCompetitionAvailable());

    // The stored types are part of the save's format. The id and the notice are written without
    // naming a type, so theirs follows from the argument passed, and a changed argument would show
    // here.
    const serialization::Object data = game.GetPlayerData();
    EXPECT_EQ(data.GetFieldType("competitionState").m_Type, serialization::TYPE_INT32);
    EXPECT_EQ(data.GetFieldType("competitionID").m_Type, serialization::TYPE_SYMBOL);
    EXPECT_EQ(data.GetFieldType("competitionStartTime").m_Type, serialization::TYPE_INT64);
    EXPECT_EQ(data.GetFieldType("competitionUserNotified").m_Type, serialization::TYPE_BOOL);
}

// Uses both ends of the 64-bit range, where a plain signed subtraction would overflow.
TEST_F(SaveGameRewardsTest, TimeToACompetitionFromADamagedStartNeverWraps)
{
    SaveGame game;
    int64_t seconds = 0;
    // A clock below zero is needed: INT64_MAX minus -10 exceeds the signed range, whereas with a
    // positive clock the difference would still fit.
    Time::m_Time.SetFixedNowUTC(-10);
    game.GetRewards().ScheduleCompetition(Symbol("COMPETITION_TEST_BAKING"), INT64_MAX);
    EXPECT_TRUE(game.GetRewards().GetTimeToNextCompetition(seconds));
    EXPECT_EQ(seconds, INT64_MAX);
    // The lowest start lies before the clock, so the wait is 0 and no subtraction is made.
    game.GetRewards().ScheduleCompetition(Symbol("COMPETITION_TEST_BAKING"), INT64_MIN);
    EXPECT_TRUE(game.GetRewards().GetTimeToNextCompetition(seconds));
    EXPECT_EQ(seconds, 0);
}

TEST_F(SaveGameRewardsTest, PendingCompetitionResultRoundTrips)
{
    SaveGame game;
    // Starting from -1 proves that the place is written even when no result is pending.
    int place = -1;
    EXPECT_EQ(game.GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol());
    EXPECT_EQ(place, 0);
    game.GetRewards().SetCompetitionCompleteNotificationPending(Symbol("COMPETITION_TEST_BAKING"), 3);
    EXPECT_EQ(game.GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol("COMPETITION_TEST_BAKING"));
    EXPECT_EQ(place, 3);
}

// Pins the edge of the comparison, where a time equal to the clock is not due and one second
// earlier is, and that asking without consuming can be repeated.
TEST_F(SaveGameRewardsTest, InactivityPresentIsDueOnlyAfterItsTimeAndConsumedOnce)
{
    SaveGame game;
    EXPECT_FALSE(game.IsInactivityPresentTime(true)) << "none armed";
    game.SetInactivityPresentTime(kRewardsTestNow);
    EXPECT_FALSE(game.IsInactivityPresentTime(true)) << "due only after its time";
    game.SetInactivityPresentTime(kRewardsTestNow - 1);
    EXPECT_TRUE(game.IsInactivityPresentTime(false));
    EXPECT_TRUE(game.IsInactivityPresentTime(false));
    EXPECT_TRUE(game.IsInactivityPresentTime(true));
    EXPECT_FALSE(game.IsInactivityPresentTime(true));
    // The default of -1 tells a stored 0 from a missing field: consuming must write the 0.
    EXPECT_EQ(game.GetPlayerData().Get<int64_t>("cash_offer_time", -1), 0);
}

// Tries the levels on both sides of the band edges, such as 5 and 6, 10 and 11, 30 and 31, so that
// a bound off by one changes an amount and a reason.
TEST_F(SaveGameRewardsTest, InactivityPresentFollowsTheLevelBands)
{
    // One of the two amounts is 0 in each row, since a present is paid in a single currency; the
    // checks below use that to choose the expected event.
    struct Case {
        int m_Level;
        int m_Zebcoins;
        int m_LifestylePoints;
        const wchar_t* m_Reason;
    };
    const Case cases[] = {
        { 0, 1000, 0, L"7day_below5" },   { 5, 1000, 0, L"7day_below5" },   { 6, 5000, 0, L"7day_6to10" },
        { 10, 5000, 0, L"7day_6to10" },   { 11, 10000, 0, L"7day_11to15" }, { 16, 15000, 0, L"7day_16to20" },
        { 21, 25000, 0, L"7day_21to25" }, { 26, 50000, 0, L"7day_26to30" }, { 30, 50000, 0, L"7day_26to30" },
        { 31, 0, 10, L"7day_30plus" },    { 99, 0, 10, L"7day_30plus" },
    };
    for (const Case& c : cases) {
        // A new game for each level keeps one present from adding to the next one's balances.
        SaveGame game;
        game.SetMetascoreLevel(c.m_Level);
        game.SetMoney(100);
        game.SetLifestylePoints(7);
        // Cleared after the setters, so that nothing they may report is counted as the present's
        // event.
        m_Telemetry.Clear();
        game.GiveInactivityPresent();
        EXPECT_EQ(game.GetMoney(), 100 + c.m_Zebcoins) << c.m_Level;
        // Both balances are checked for each level, so a present paid in the wrong currency, or in
        // both, fails.
        EXPECT_EQ(game.GetLifestylePoints(), 7 + c.m_LifestylePoints) << c.m_Level;
        const std::vector<zorb::TelemetryEvent> events = m_Telemetry.Get();
        // Stops the test here on a wrong count, because the lines below read the first event.
        ASSERT_EQ(events.size(), 1u) << c.m_Level;
        EXPECT_EQ(events[0].m_EventType, c.m_Zebcoins > 0 ? 40011 : 40012) << c.m_Level;
        EXPECT_EQ(events[0].m_Value1, std::to_wstring(c.m_Zebcoins > 0 ? c.m_Zebcoins : c.m_LifestylePoints));
        EXPECT_EQ(events[0].m_Value2, c.m_Reason) << c.m_Level;
    }
}

TEST_F(SaveGameRewardsTest, InactivityPresentStaysWithinTheLimits)
{
    SaveGame game;
    game.SetMetascoreLevel(6);
    // Level 6 earns 5000, which from 99,999,000 would give 100,004,000; the balance must stop at
    // 100,000,000.
    game.SetMoney(100000000 - 1000);
    game.GiveInactivityPresent();
    EXPECT_EQ(game.GetMoney(), 100000000);
    game.SetMetascoreLevel(31);
    // Adding 10 points to INT_MAX - 3 would overflow an int, so the sum has to be held at INT_MAX.
    game.SetLifestylePoints(INT_MAX - 3);
    game.GiveInactivityPresent();
    EXPECT_EQ(game.GetLifestylePoints(), INT_MAX);
    // From -50 the 10 points reach just -40, and the lower limit brings that to 0.
    game.SetLifestylePoints(-50);
    game.GiveInactivityPresent();
    EXPECT_EQ(game.GetLifestylePoints(), 0);
}

// Covers the two sources of the answer in turn: the time, which is used up when due, and the flag,
// which stays until it is set back.
TEST_F(SaveGameRewardsTest, DueInspireAllTimeAnswersOnceThenTheFlag)
{
    SaveGame game;
    EXPECT_FALSE(game.IsInspireAllZebsSet());
    game.SetInspireAllTime(kRewardsTestNow + 5);
    EXPECT_FALSE(game.IsInspireAllZebsSet()) << "not due yet";
    game.SetInspireAllTime(kRewardsTestNow - 5);
    EXPECT_TRUE(game.IsInspireAllZebsSet());
    EXPECT_EQ(game.GetPlayerData().Get<int64_t>("inspire_all_time", -1), 0);
    // With the time used up the answer comes from the flag, which is still false in this game.
    EXPECT_FALSE(game.IsInspireAllZebsSet());
    game.SetInspireAllZebs(true);
    EXPECT_TRUE(game.IsInspireAllZebsSet());
    EXPECT_TRUE(game.IsInspireAllZebsSet()) << "the flag itself is not cleared";
    game.SetInspireAllZebs(false);
    EXPECT_FALSE(game.IsInspireAllZebsSet());
}

TEST_F(SaveGameRewardsTest, DancefloorArrayIsMadeOnceAndItsTimeFallsBack)
{
    SaveGame game;
    // Asked before the first call, so the array found afterwards is known to have been made by the
    // getter.
    EXPECT_FALSE(game.GetPlayerData().HasField("dancefloor_zebs"));
    serialization::Array dancers = game.GetRewards().GetDancefloorArrayData();
    ASSERT_TRUE(dancers.IsValid());
    EXPECT_EQ(dancers.Size(), 0);
    // The element is added through the first handle and then counted through a second request,
    // which shows that both refer to one array in the save.
    dancers.Resize(1);
    dancers.GetOrCreateObject(0).Set("id", Symbol("ADULT_1"));
    EXPECT_EQ(game.GetRewards().GetDancefloorArrayData().Size(), 1) << "the same array again";
    EXPECT_EQ(game.GetRewards().GetDancefloorArrayData().GetElementType().m_Type, serialization::TYPE_OBJECT);

    EXPECT_EQ(game.GetRewards().GetDancefloorLastUpdateTime(42), 42);
    game.GetRewards().StoreDancefloorLastUpdateTime(1234);
    EXPECT_EQ(game.GetRewards().GetDancefloorLastUpdateTime(42), 1234);
}

TEST_F(SaveGameRewardsTest, FlagsDefaultToFalseAndKeepWhatIsSet)
{
    // Holds a flag's stored name with its getter and setter, so the same checks run whether the
    // flag is reached through the rewards object or through the game.
    struct Case {
        const char* m_Key;
        std::function<bool(SaveGame&)> m_Get;
        std::function<void(SaveGame&, bool)> m_Set;
    };
    const Case cases[] = {
        { "rate_this_app_reminder", [](SaveGame& g) { return g.GetRewards().RateThisAppReminder(); },
          [](SaveGame& g, bool on) { g.GetRewards().SetRateThisAppReminder(on); } },
        { "visited_costume_shop", [](SaveGame& g) { return g.HasVisitedCostumeShop(); },
          [](SaveGame& g, bool on) { g.SetVisitedCostumeShop(on); } },
        { "visited_salon", [](SaveGame& g) { return g.HasVisitedSalon(); },
          [](SaveGame& g, bool on) { g.SetVisitedSalon(on); } },
    };
    for (const Case& c : cases) {
        SaveGame game;
        EXPECT_FALSE(c.m_Get(game)) << c.m_Key;
        c.m_Set(game, true);
        EXPECT_TRUE(c.m_Get(game)) << c.m_Key;
        // Reads the save by name as well: a getter and setter sharing a wrong key would agree with
        // each other and pass without this.
        EXPECT_TRUE(game.GetPlayerData().Get<bool>(c.m_Key, false)) << c.m_Key;
        c.m_Set(game, false);
        EXPECT_FALSE(c.m_Get(game)) << c.m_Key;
    }
}

TEST_F(SaveGameRewardsTest, RewardRatesFlagIsReadFromTheSaveThroughItsInterface)
{
    SaveGame game;
    // The call goes through a const reference to the interface, so it proves that the interface's
    // method arrives at the saved flag.
    const ISaveGame& base = game;
    EXPECT_FALSE(base.GetUseNewRewardRates());
    game.GetPlayerData().Set("use_new_reward_rates", true);
    EXPECT_TRUE(base.GetUseNewRewardRates());
}

} // namespace
} // namespace qf::app
