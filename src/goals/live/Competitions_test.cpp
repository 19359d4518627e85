// The daily competitions over a real save: the 09:00 schedule in a time zone
// of the test's choosing, the tick's offer and message, the draw that
// excludes the previous competition, the place weights and draw, the payout
// and its sounds, the venue's dialogs, and the data (published and damaged).
#include "goals/live/CompetitionsTestSupport.h"

namespace qf::app {
namespace {

using namespace competitionstest;

// Covers the choice between yesterday's, today's and tomorrow's 09:00. Yesterday's counts only
// while the clock is before today's 09:00, and a candidate must lie strictly after the saved
// start, so a start saved at exactly today's 09:00 moves on to tomorrow's.
TEST_F(CompetitionsTest, TheNextStartIsTheEarliestNineOClockAfterTheSavedStart)
{
    const ZoneGuard zone("ZTT-2");
    struct Case {
        const char* m_Name;
        int64_t m_Now;
        int64_t m_Saved;
        int64_t m_Expected;
    };
    // In the last two rows kNine + 16 hours is 01:00 on the following local day, so "today's"
    // 09:00 is kNine + kDay and "yesterday's" is kNine. With kNine saved, yesterday's is no longer
    // later and the result is kNine + kDay; with kNine - 1 saved it is one second later and wins.
    const Case cases[] = {
        { "07:00, never scheduled: today's 09:00 ahead", kNine - 2 * kHour, 0, kNine },
        { "07:00, saved before yesterday's: yesterday's offer", kNine - 2 * kHour, kNine - kDay - 1, kNine - kDay },
        { "07:00, saved at yesterday's: today's", kNine - 2 * kHour, kNine - kDay, kNine },
        { "07:00, saved at today's: tomorrow's", kNine - 2 * kHour, kNine, kNine + kDay },
        { "09:00 exactly, saved at yesterday's: today's", kNine, kNine - kDay, kNine },
        { "09:00 exactly, saved long ago: today's, never yesterday's", kNine, kNine - 5 * kDay, kNine },
        { "09:00 exactly, saved at today's: tomorrow's", kNine, kNine, kNine + kDay },
        { "10:00, never scheduled: today's, though past", kNine + kHour, 0, kNine },
        { "01:00 local is already the next local day", kNine + 16 * kHour, kNine, kNine + kDay },
        { "01:00 local, saved at yesterday's: yesterday's was 09:00 the day before", kNine + 16 * kHour,
          kNine - 1, kNine },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetNow(c.m_Now);
        // Zero stands for "never scheduled" and is written straight into the player data. The
        // write is needed even though the save starts out fresh, because the 10:00 row comes after
        // rows that have stored a start time.
        if (c.m_Saved != 0)
            m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), c.m_Saved);
        else
            m_Game->GetPlayerDataHandle().Set<int64_t>("competitionStartTime", 0);
        EXPECT_EQ(Competitions::DetermineTimeForNextCompetition(), c.m_Expected);
    }
}

// Follows one offer through its first hours: nothing while the venue is locked, scheduled by the
// first tick after the unlock, and announced once it is on offer. The competition drawn may be
// either of the two, so the test checks only that its id is in the data.
TEST_F(CompetitionsTest, TheFirstTickAfterUnlockSchedulesTodayAndTellsThePlayerOnceAfterNine)
{
    const ZoneGuard zone("ZTT-2");
    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 0 } } }, { "COMPETITION_B", 1, { { 50, 0, 0 } } } });
    SetNow(kNine - 2 * kHour);
    competitions.Update();
    EXPECT_EQ(State().m_State, Competitions::kStateNone) << "the venue is still locked";

    UnlockVenue();
    competitions.Update();
    Competitions::StateDesc state = State();
    EXPECT_EQ(state.m_State, Competitions::kStateScheduled);
    EXPECT_EQ(state.m_StartTime, kNine);
    EXPECT_NE(competitions.GetCompetition(state.m_CompetitionId), nullptr);
    // This second tick runs with a competition already scheduled for 09:00, so it has neither a
    // new one to draw nor anything to announce.
    competitions.Update();
    EXPECT_TRUE(BoxTitles().empty()) << "not on offer before 09:00";

    // The comparison with the start time is strict: at 09:00:00 the offer is not yet open, one
    // second later it is.
    SetNow(kNine);
    competitions.Update();
    EXPECT_TRUE(BoxTitles().empty()) << "on offer from 09:00, told on the first tick after";
    SetNow(kNine + 1);
    competitions.Update();
    // The repeated tick must not queue a second box; the saved notified flag is what marks the
    // message as given.
    competitions.Update();
    EXPECT_EQ(BoxTitles(), std::vector<Symbol> { Symbol("STRING_NEW_COMPETITION_AVAILABLE") });
    EXPECT_TRUE(State().m_UserNotified);
    // Compared with the snapshot taken before 09:00, which shows that announcing the offer does
    // not draw again.
    EXPECT_EQ(State().m_CompetitionId, state.m_CompetitionId) << "the offer stays the same";
}

// The offer of A began at yesterday's 09:00 and the clock stands one second past today's, so a
// full day has gone by. A is excluded as the previous competition and C has a chance of 0, which
// leaves B as the only possible draw.
TEST_F(CompetitionsTest, AnOfferLeftADayIsReplacedByAnotherThatIsOnOfferAtOnce)
{
    const ZoneGuard zone("ZTT-2");
    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 0 } } }, { "COMPETITION_B", 1, { { 50, 0, 0 } } },
                             { "COMPETITION_C", 0, { { 50, 0, 0 } } } });
    UnlockVenue();
    // The random generator moves on between rounds and is not seeded again, so eight rounds make
    // it unlikely that B comes up by luck alone. Each round first puts A back as the old offer.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // On offer since yesterday 09:00; a pending result holds the message back.
        m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine - kDay);
        // The pending result keeps the "new competition" box from being queued, so the check for
        // no boxes below holds although the new offer is already open.
        m_Game->GetRewards().SetCompetitionCompleteNotificationPending(Symbol("COMPETITION_B"), 1);
        SetNow(kNine + 1);
        competitions.Update();
        const Competitions::StateDesc state = State();
        EXPECT_EQ(state.m_State, Competitions::kStateScheduled);
        EXPECT_EQ(state.m_CompetitionId, Symbol("COMPETITION_B")) << "not the previous; C weighs nothing";
        // The saved start was yesterday's 09:00, so the next one is today's 09:00. That is already
        // a second in the past, which puts the replacement on offer at once with no further wait.
        EXPECT_EQ(state.m_StartTime, kNine);
        EXPECT_TRUE(m_Game->GetRewards().IsNextCompetitionAvailable());
        competitions.Update();
        EXPECT_TRUE(BoxTitles().empty());
    }
    // With a single competition the same one is drawn again.
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 0 } } } });
    // The clock is still one second past 09:00 from the last round, so A has again been left for a
    // day. Excluding the previous competition would leave nothing to draw, and the draw falls back
    // to the first in the list.
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine - kDay);
    competitions.Update();
    EXPECT_EQ(State().m_CompetitionId, Symbol("COMPETITION_A"));
    EXPECT_EQ(State().m_StartTime, kNine);
}

// Checks the weights themselves and not drawn places, so no randomness is involved. Each podium
// weight is the motive factor times the hobby fraction times the range's chance, and what the
// factor takes from the podium is added to fourth place.
TEST_F(CompetitionsTest, ThePlaceWeightsFollowTheHobbyFractionAndTheMotiveFactor)
{
    Competitions competitions;
    // Ranges in data order: the first whose minimum is at or below the value.
    ShipData(competitions, { { "COMPETITION_A", 1, {} } },
             { { 0.5f, { 4.0f, 3.0f, 2.0f, 1.0f } }, { 0.2f, { 1.0f, 2.0f, 3.0f, -4.0f } },
               { 0.1f, { std::numeric_limits<float>::infinity(), 1.0f, 1.0f, 1.0f } } },
             { { 0.8f, 1.0f, 0.5f, 1.0f }, { 0.0f, 0.5f, 0.0f, 0.5f } });
    struct Case {
        const char* m_Name;
        float m_Hobby;
        float m_Motive;
        std::vector<float> m_Weights;
    };
    // c at 0.9 in [0.8, 1] is 0.75; at 0.25 in [0, 0.5] it is 0.25.
    const Case cases[] = {
        { "top range, motive factor 0.75", 0.6f, 0.9f,
          { 0.75f * 0.6f * 4.0f, 0.75f * 0.6f * 3.0f, 0.75f * 0.6f * 2.0f, 1.0f + 0.6f * 9.0f * 0.25f } },
        { "motive factor 0.25 moves weight to fourth", 0.6f, 0.25f,
          { 0.25f * 0.6f * 4.0f, 0.25f * 0.6f * 3.0f, 0.25f * 0.6f * 2.0f, 1.0f + 0.6f * 9.0f * 0.75f } },
        { "no motive range at or below: factor 1", 0.6f, -1.0f,
          { 0.6f * 4.0f, 0.6f * 3.0f, 0.6f * 2.0f, 1.0f } },
        { "a negative weight counts nothing", 0.3f, -1.0f, { 0.3f * 1.0f, 0.3f * 2.0f, 0.3f * 3.0f, 0.0f } },
        { "an infinite weight counts nothing", 0.15f, -1.0f, { 0.0f, 0.15f, 0.15f, 0.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Random::ChoiceDistribution<int> distribution;
        competitions.BuildCompetitionPlacingDistribution(distribution, c.m_Hobby, c.m_Motive);
        // All four places stay in the distribution even when a weight counts as zero, so the index
        // and the place remain the same number.
        ASSERT_EQ(distribution.GetCount(), 4u);
        for (size_t place = 0; place < 4; ++place) {
            EXPECT_EQ(distribution.GetItem(place), int(place));
            EXPECT_NEAR(distribution.GetWeight(place), c.m_Weights[place], 1e-5f) << place;
        }
    }
    // A fraction of 0.05 lies under the lowest minimum of 0.1, so no range applies and the
    // distribution stays empty; DetermineCompetitionPlacing then answers place 0.
    Random::ChoiceDistribution<int> belowEvery;
    competitions.BuildCompetitionPlacingDistribution(belowEvery, 0.05f, 0.9f);
    EXPECT_EQ(belowEvery.GetCount(), 0u) << "below every hobby range: no weights";
    const Competitions::StateDesc nobody;
    EXPECT_EQ(competitions.DetermineCompetitionPlacing(*competitions.GetCompetition(Symbol("COMPETITION_A")), nobody),
              0)
        << "an entrant the draw knows nothing about has 1/15 < 0.1: first place";
}

// Each hobby range gives weight to a single place, which makes the draw certain and lets the place
// reveal which range was chosen.
TEST_F(CompetitionsTest, ThePlaceIsDrawnFromTheEntrantsCurrentHobbyLevel)
{
    // Four levels of a test hobby: level 1 gives (1 + 1) / 4 = 0.5.
    test::CareerDatabase careers;
    // The number of levels is the divisor of the hobby fraction, so adding or removing one here
    // shifts the fractions expected below.
    serialization::Object hobby = careers.Add("HOBBY_TEST", "HOBBY");
    for (int level = 0; level < 4; ++level)
        test::CareerDatabase::AddLevel(hobby, 0);
    const std::string image = test::DatabaseImage(careers.GetDatabase());
    ASSERT_TRUE(zt::WriteFile(m_DataDir + "/careers.sb", image));
    CareerFactory factory;
    // The career data has to be loaded before the place is determined, because the linked hobby's
    // number of levels comes from it.
    ASSERT_TRUE(factory.Reload(CString("/competitions-test/careers.sb")));

    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, {}, "HOBBY_TEST" } },
             { { 0.6f, { 1.0f, 0.0f, 0.0f, 0.0f } }, { 0.4f, { 0.0f, 0.0f, 1.0f, 0.0f } },
               { 0.0f, { 0.0f, 0.0f, 0.0f, 1.0f } } });
    const Competition& competition = *competitions.GetCompetition(Symbol("COMPETITION_A"));
    Competitions::StateDesc state;
    // Only the Zeb's id is filled in; the hobby level is taken from the Zeb's record when the
    // place is determined, which is why the same state gives different places below.
    state.m_ZebId = m_ZebId;
    PutEntrantInScene();
    m_Record->SetCurrentHobby(Symbol("HOBBY_TEST"));
    m_Record->GetHobby(Symbol("HOBBY_TEST")).SetLevel(1);
    // The fraction of 0.5 misses the first range, which starts at 0.6, and falls into the one from
    // 0.4, whose only weight is on place 2.
    EXPECT_EQ(competitions.DetermineCompetitionPlacing(competition, state), 2);
    m_Record->GetHobby(Symbol("HOBBY_TEST")).SetLevel(3);
    // Level 3 gives (3 + 1) / 4 = 1.0, so the first range applies and the place is 0.
    EXPECT_EQ(competitions.DetermineCompetitionPlacing(competition, state), 0);
    // Another current hobby: the level is -1, the fraction 0.
    m_Record->SetCurrentHobby(Symbol("HOBBY_OTHER"));
    // A fraction of 0 reaches only the last range, which starts at 0 and puts its whole weight on
    // place 3. The level 3 still stored for HOBBY_TEST has no effect, as it is no longer the
    // current hobby.
    EXPECT_EQ(competitions.DetermineCompetitionPlacing(competition, state), 3);
}

// Calls the payout directly with chosen places, so no draw takes part. Money, lifestyle points and
// XP are compared as differences, because earlier rows have already added to the same save.
TEST_F(CompetitionsTest, PayoutPaysTheNonZeroAmountsOfThePlaceWithWinSoundsBeforeTheLast)
{
    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 5, 0 }, { 50, 0, 20 }, { 0, 2, 10 }, { 10, 0, 0 } } },
                             { "COMPETITION_SHORT", 1, { { 100, 1, 1 }, { 30, 3, 0 } } },
                             { "COMPETITION_NONE", 1, {} } });
    const std::string win = "sound/ui/townlocations/worldrecordvenuewin";
    const std::string lose = "sound/ui/townlocations/worldrecordvenuelose";
    struct Case {
        const char* m_Name;
        const char* m_ID;
        int m_Place;
        int m_Zebcoins;
        int m_LP;
        int m_XP;
        // A reference to one of the two strings above, which must therefore outlive the table.
        const std::string& m_Sound;
    };
    // The fifth row asks for place 3 of a competition with two placings: the index is held to the
    // last one, so it pays 30 and 3 with the lose sound. The dialog is still given the original
    // place 3. With no placings at all nothing is paid, and even first place plays the lose sound.
    const Case cases[] = {
        { "first place", "COMPETITION_A", 0, 100, 5, 0, win },
        { "second place", "COMPETITION_A", 1, 50, 0, 20, win },
        { "third place, no Zebcoins", "COMPETITION_A", 2, 0, 2, 10, win },
        { "fourth place loses", "COMPETITION_A", 3, 10, 0, 0, lose },
        { "a place past two placings pays the last", "COMPETITION_SHORT", 3, 30, 3, 0, lose },
        { "no placings pay nothing", "COMPETITION_NONE", 0, 0, 0, 0, lose },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The recorders collect over the whole test, so they are emptied for each row to let the
        // checks below expect exactly one sound and one dialog.
        m_Sounds.m_Played.clear();
        m_Director->m_Dialogs.clear();
        const int money = m_Game->GetProgress().GetMoney();
        const int lp = m_Game->GetProgress().GetLifestylePoints();
        const int xp = m_Game->GetProgress().GetMetascoreXP();
        competitions.ShowCompetitionCompleteDialog(Symbol(c.m_ID), c.m_Place, Competitions::StateDesc());
        EXPECT_EQ(m_Game->GetProgress().GetMoney() - money, c.m_Zebcoins);
        EXPECT_EQ(m_Game->GetProgress().GetLifestylePoints() - lp, c.m_LP);
        EXPECT_EQ(m_Game->GetProgress().GetMetascoreXP() - xp, c.m_XP);
        ASSERT_EQ(m_Sounds.m_Played.size(), 1u);
        EXPECT_EQ(std::string(m_Sounds.m_Played[0].m_Event.c_str()), c.m_Sound);
        EXPECT_EQ(Dialogs(), std::vector<std::string> { std::string("CompetitionCompleteDialog ") + c.m_ID + " " +
                                                        std::to_string(c.m_Place) });
    }
    // An id the data no longer has: nothing at all.
    m_Sounds.m_Played.clear();
    // The look-up comes before the sound, the payout and the dialog, so an id that has disappeared
    // from the data stops everything.
    competitions.ShowCompetitionCompleteDialog(Symbol("COMPETITION_GONE"), 0, Competitions::StateDesc());
    EXPECT_TRUE(m_Sounds.m_Played.empty());
}

// Walks through a whole round at the venue: waiting, entering, competing, finishing, collecting
// and the next offer. The single hobby range puts all weight on place 0, so the prize is known to
// be 100 Zebcoins.
TEST_F(CompetitionsTest, EnteringCompetingAndCollectingAtTheVenue)
{
    const ZoneGuard zone("ZTT-2");
    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 0 }, { 50, 0, 0 } } },
                             { "COMPETITION_B", 1, { { 100, 0, 0 } } } },
             { { 0.0f, { 1.0f, 0.0f, 0.0f, 0.0f } } });
    UnlockVenue();
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine);

    // Before 09:00 the venue tells how long to wait.
    SetNow(kNine - kHour);
    // An hour before the start, opening the venue queues a message box and no director dialog.
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(BoxTitles(), std::vector<Symbol> { Symbol("STRING_NO_COMPETITION_AVAILABLE") });
    // Clears the waiting message so that the later check on the newest box cannot be met by it.
    m_App.ClearBoxes();
    SetNow(kNine + kHour);
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(Dialogs(), std::vector<std::string> { "CompetitionStartDialog COMPETITION_A" });

    // A Zeb not in the scene cannot enter.
    competitions.StartCompetition(Symbol("COMPETITION_A"), m_ZebId);
    EXPECT_EQ(State().m_State, Competitions::kStateScheduled);
    Entrant& entrant = PutEntrantInScene();
    competitions.StartCompetition(Symbol("COMPETITION_A"), m_ZebId);
    EXPECT_EQ(State().m_State, Competitions::kStateRunning);
    EXPECT_EQ(State().m_ZebId, m_ZebId);
    // A successful start does three things together: it saves the running state with the Zeb's id,
    // sends the Zeb to the venue and opens the progress dialog.
    EXPECT_EQ(entrant.m_SentToVenue, 1);
    EXPECT_EQ(Dialogs().back(), "CompetitionInProgressDialog COMPETITION_A");

    // While competing the venue shows the competition in progress.
    entrant.m_TimeLeft = 5000;
    // The time left is the entrant's own action time, passed on unchanged in milliseconds. It is
    // above zero here, so opening the venue shows the progress and does not end the stay.
    EXPECT_EQ(competitions.GetTimeToCompetitionEnd(), 5000);
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(Dialogs().back(), "CompetitionInProgressDialog COMPETITION_A");
    EXPECT_EQ(State().m_State, Competitions::kStateRunning);

    // The stay ends: a place is pending, the next (other) one scheduled.
    SetNow(kNine + kDay + kHour);
    // Ends the stay without cancelling, a day and an hour after A's start. The place is drawn and
    // kept as a pending result, but nothing is paid yet.
    competitions.EndCompetition(false);
    int place = -1;
    EXPECT_EQ(m_Game->GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol("COMPETITION_A"));
    EXPECT_EQ(place, 0);
    EXPECT_EQ(BoxTitles().back(), Symbol("STRING_COMPETITION_COMPLETE"));
    EXPECT_EQ(State().m_State, Competitions::kStateScheduled);
    // A was the previous competition, so B is the only one left to draw. The saved start was
    // kNine, which makes the next one kNine + kDay; that is an hour ago, so B is already on offer.
    EXPECT_EQ(State().m_CompetitionId, Symbol("COMPETITION_B"));
    EXPECT_EQ(State().m_StartTime, kNine + kDay);

    // Opening the venue pays the result once and clears it.
    const int money = m_Game->GetProgress().GetMoney();
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(m_Game->GetProgress().GetMoney() - money, 100);
    EXPECT_EQ(Dialogs().back(), "CompetitionCompleteDialog COMPETITION_A 0");
    EXPECT_EQ(m_Game->GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol());
    // The second opening finds no pending result and goes on to offer B; the difference stays at
    // 100, which shows that the prize is not paid twice.
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(m_Game->GetProgress().GetMoney() - money, 100);
    EXPECT_EQ(Dialogs().back(), "CompetitionStartDialog COMPETITION_B");
}

// Covers two ways to lose an entrant: one that is still in the scene but has left the venue's
// action, and one that is gone by the time its result would be collected. Neither pays anything.
TEST_F(CompetitionsTest, AGoneOrStrayEntrantEndsWithoutAResultAndAPendingOneIsDropped)
{
    const ZoneGuard zone("ZTT-2");
    Competitions competitions;
    ShipData(competitions, { { "COMPETITION_A", 1, { { 100, 0, 0 } } }, { "COMPETITION_B", 1, { { 70, 0, 0 } } } });
    UnlockVenue();
    SetNow(kNine + kHour);
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_A"), kNine);
    // Writes the running state straight to the save, so no dialog is recorded and the entrant is
    // not sent anywhere.
    m_Game->GetRewards().StartCompetition(Symbol("COMPETITION_A"), m_ZebId);

    // The entrant is in the scene but no longer on the venue's action.
    Entrant& entrant = PutEntrantInScene(false);
    entrant.m_TimeLeft = 5000;
    // The entrant reports 5000 ms, but for some other action, so that time does not count and the
    // competition has no time left.
    EXPECT_EQ(competitions.GetTimeToCompetitionEnd(), 0);
    // Opening the venue ends the stray stay as cancelled: no pending result is stored, and B is
    // scheduled in A's place.
    competitions.ShowCompetitionDialog();
    int place = -1;
    EXPECT_EQ(m_Game->GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol());
    EXPECT_EQ(State().m_State, Competitions::kStateScheduled);
    EXPECT_EQ(State().m_CompetitionId, Symbol("COMPETITION_B"));
    EXPECT_TRUE(BoxTitles().empty());

    // A pending result (with a damaged place) whose Zeb is gone is dropped
    // unpaid; the venue then offers what is scheduled.
    m_Game->GetPlayerDataHandle().Set("pendingNotificationCompetitionID", Symbol("COMPETITION_A"));
    // Stored directly in the player data, because 7 is not a place the draw can produce. Reading
    // it back must give the last valid place, 3, so that damaged data cannot lead outside the four
    // places.
    m_Game->GetPlayerDataHandle().Set<int32_t>("pendingNotificationCompetitionPlace", 7);
    EXPECT_EQ(m_Game->GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol("COMPETITION_A"));
    EXPECT_EQ(place, 3) << "a place outside 0-3 is held to them";
    m_Scene.m_Zebs.clear();
    // One second past the next day's 09:00, so that B is open and the venue can offer it as soon
    // as the pending result has been dropped.
    SetNow(kNine + kDay + 1);
    const int money = m_Game->GetProgress().GetMoney();
    competitions.ShowCompetitionDialog();
    EXPECT_EQ(m_Game->GetProgress().GetMoney(), money);
    EXPECT_EQ(m_Game->GetRewards().GetCompetitionCompleteNotificationPending(place), Symbol());
    // The whole list is compared: a completion dialog for A would appear before this entry and
    // make the check fail.
    EXPECT_EQ(Dialogs(), std::vector<std::string> { "CompetitionStartDialog COMPETITION_B" });
}

// Goes through two kinds of missing data, an empty list of competitions and a saved id that is no
// longer in it. In both cases the saved state must be left as it is.
TEST_F(CompetitionsTest, WithoutCompetitionsNothingIsScheduledAndNothingBreaks)
{
    const ZoneGuard zone("ZTT-2");
    Competitions competitions;
    ShipData(competitions, {});
    UnlockVenue();
    for (int tick = 0; tick < 3; ++tick)
        competitions.Update();
    EXPECT_EQ(State().m_State, Competitions::kStateNone);
    EXPECT_EQ(competitions.DrawNextCompetition(nullptr), nullptr);
    // A saved competition the data lost stops every step at its look-up.
    m_Game->GetRewards().ScheduleCompetition(Symbol("COMPETITION_GONE"), kNine - 3 * kDay);
    // The offer is more than a day old and would normally be replaced, but its id cannot be found,
    // so the tick gives up before it draws. Ending it, cancelled or not, stops at the same
    // look-up, and the id and start time stay unchanged.
    competitions.Update();
    competitions.EndCompetition(false);
    competitions.EndCompetition(true);
    EXPECT_EQ(State().m_CompetitionId, Symbol("COMPETITION_GONE"));
    EXPECT_EQ(State().m_StartTime, kNine - 3 * kDay);
    EXPECT_TRUE(BoxTitles().empty());
}

// Ships no data of its own, so the constructor's choice of the newest file is what is tested. The
// exact counts belong to that published data and have to be updated along with it.
TEST_F(CompetitionsTest, ThePublishedDataHasThreeCompetitionsWithTheAgesTranslated)
{
    Competitions competitions;
    ASSERT_TRUE(competitions.GetDataBase().IsValid());
    EXPECT_EQ(Competitions::GetInstance(), &competitions);
    EXPECT_EQ(ICompetitions::GetInstance(), &competitions);
    const std::vector<Competition>& all = competitions.GetCompetitions();
    ASSERT_EQ(all.size(), 3u);
    int tweens = 0;
    for (const Competition& competition : all) {
        SCOPED_TRACE(competition.m_ID.c_str());
        EXPECT_NE(competition.m_AgeFlags, 0);
        // No bit outside the program's own two flags may be left over, as could happen if the
        // stored bits were taken without translating them by name.
        EXPECT_EQ(competition.m_AgeFlags & ~(Competition::Adult | Competition::Tween), 0);
        tweens += (competition.m_AgeFlags & Competition::Tween) ? 1 : 0;
        EXPECT_FALSE(competition.m_Placings.empty());
        EXPECT_GT(competition.m_Chance, 0.0f);
        EXPECT_FALSE(competition.m_TelemetryRewardAction.empty());
        // Compares addresses: the look-up returns the element of the list itself and not a copy.
        EXPECT_EQ(competitions.GetCompetition(competition.m_ID), &competition);
    }
    EXPECT_EQ(tweens, 1);
    // A range starting at 0 ensures that every hobby fraction, including 0 and the default of
    // 1/15, finds some weights. Without one, the weakest entrants would get an empty distribution
    // and with it first place.
    bool rangeAtZero = false;
    for (const Competitions::HobbyImpactRange& range : competitions.GetHobbyImpactRanges())
        rangeAtZero = rangeAtZero || range.m_MinHobbyLevel == 0.0f;
    EXPECT_TRUE(rangeAtZero);
    EXPECT_FALSE(competitions.GetMotiveImpactRanges().empty());
}

} // namespace
} // namespace qf::app
