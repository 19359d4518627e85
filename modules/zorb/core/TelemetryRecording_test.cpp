/*
 * Drives LogVNServer from end to end and checks what it leaves behind: cached records, stored
 * events, ad tracker starts, queued controller states and the flags of a forced post. No test runs
 * the controller's tick itself, so requests are checked by their place in the queue. The fixture
 * puts process-wide state back to a known start, and its helpers read the cache in recording order
 * and the queue as state numbers. The last test swaps in a social module to steer which kind of
 * user-id request is made.
 */
#include "zorb/core/TelemetryRecording.h"

#include "zorb/core/AdTracking.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/ZorbSocial.h"

#include "qf/MainThreadQueue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// A fresh core with a real event store in the test's own folder; user id
// known, so no user-id request joins the queue unless a test asks.
class TelemetryRecording : public ::testing::Test {
protected:
    // The folders and the sell id are set before the store is reset, because the database file's
    // place and name depend on them. The counters are filled after the user info is replaced, or
    // they would be lost with the old one.
    void SetUp() override
    {
        const std::string root = zt::MakeTempDir("zorb-recording");
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        zorb::mtxUserInfo().m_iAppSellId = 77;
        zorb::mtxUserInfo().m_VNUID = "900000001";
        zorb::TelemetryEventStore::Get().Reset();
        zorb::setEventsPriority();
        zorb::fillEventsCounterDefaults();
        zorb::stepNum() = 0;
        zorb::lastEventTypeId() = 0;
        // Left on, the first recording would queue two filter requests and upset the tests that
        // compare the queue exactly.
        zorb::refreshEventFilters() = false;
        zorb::SetLoggingDisable(false);
        zorb::AdTracking::sharedInstance().clearAdEvents();
        zorb::CoreController& controller = zorb::CoreController::Get();
        // Zeros count as unset, so the first recording that is not opted out raises these three to
        // 100, 60 and 600.
        controller.dMaxEventsCache = 0;
        controller.dEventsSendStartTime = 0;
        controller.dTimeIntervalForEventsSending = 0;
        controller.bForcePostEventsData = false;
        // A start left over from another test would make the next session end record an extra
        // length event.
        controller.mSessionStartedTime.reset();
        controller.removeAllPendingRequests();
        zorb::forcePosting() = false;
    }
    void TearDown() override
    {
        zorb::TakeCachedEvents();
        zorb::CoreController::Get().removeAllPendingRequests();
        zorb::TelemetryEventStore::Get().Reset();
        zorb::SetLoggingDisable(false);
    }

    // The cached records in step order.
    static std::vector<zorb::Value> Cached()
    {
        std::vector<zorb::Value> records;
        for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
            records.push_back(entry.second);
        // The dictionary's keys begin with the event type, so its order groups by type. Steps are
        // handed out once per record and restore the order of recording.
        std::sort(records.begin(), records.end(), [](const zorb::Value& a, const zorb::Value& b) {
            return zorb::IntOf(a.Find("step")) < zorb::IntOf(b.Find("step"));
        });
        return records;
    }
    static std::vector<int> QueuedStates()
    {
        std::vector<int> states;
        for (const zorb::QueuedRequest& request : zorb::CoreController::Get().requestsQ)
            states.push_back(request.State());
        return states;
    }
    // The wall clock in whole seconds, as LogVNServer reads it when it measures a session.
    static double Now() { return static_cast<double>(std::time(nullptr)); }
};

TEST_F(TelemetryRecording, OptedOutNothingIsKeptButLaunchesStillReachTheAdTracker)
{
    const size_t before = zorb::AdTracking::sharedInstance().Events().size();
    zorb::SetLoggingDisable(true);
    // The ad tracker is told before the opt-out is checked, and the opt-out itself answers 1, not
    // the 0 of a filtered type.
    EXPECT_EQ(zorb::LogVNServer(10002, 0, "", 0, "", Now()), 1);
    EXPECT_EQ(zorb::LogVNServer(40001, 0, "", 0, "", Now()), 1);
    EXPECT_EQ(zorb::CachedEventCount(), 0u);
    EXPECT_FALSE(zorb::CoreController::Get().bForcePostEventsData);
    const auto& events = zorb::AdTracking::sharedInstance().Events();
    // One more, not two: 40001 lies outside 10000 to 10003, the range reported as app starts.
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().mType, 101);
    EXPECT_EQ(events.back().mName, "Launch");
}

TEST_F(TelemetryRecording, EachLaunchKindIsItsOwnAdTrackerStart)
{
    const struct {
        int type;
        int adType;
        const char* name;
    } rows[] = {
        {10000, 102, "Launch"}, {10001, 102, "NotificationLaunch"}, {10002, 101, "Launch"}, {10003, 102, "Launch"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // A reference to the tracker's own list, so the event added by the call below shows
        // through it.
        const auto& events = zorb::AdTracking::sharedInstance().Events();
        const size_t before = events.size();
        zorb::LogVNServer(row.type, 0, "", 0, "", Now());
        ASSERT_EQ(events.size(), before + 1);
        EXPECT_EQ(events.back().mType, row.adType);
        EXPECT_EQ(events.back().mName, row.name);
    }
    const size_t before = zorb::AdTracking::sharedInstance().Events().size();
    // 10004 does start a session, but it lies just past the range that is reported to the ad
    // tracker.
    zorb::LogVNServer(10004, 0, "", 0, "", Now());
    EXPECT_EQ(zorb::AdTracking::sharedInstance().Events().size(), before) << "a resume is no app start";
}

TEST_F(TelemetryRecording, TheFirstRecordingMakesASessionTheDefaultsAndAsksForTheEventFilters)
{
    zorb::refreshEventFilters() = true;
    zorb::CoreController& controller = zorb::CoreController::Get();
    zorb::LogVNServer(40001, 15, "Manual", 0, "", 1371299696.0);
    std::vector<int> states = QueuedStates();
    ASSERT_GE(states.size(), 2u);
    // Compares the last two states, so requests queued ahead of them do not matter. The order is
    // that of the addState calls.
    EXPECT_EQ(std::vector<int>(states.end() - 2, states.end()),
              (std::vector<int> {zorb::MTX_STATE_GETSELLIDSTATUS, zorb::MTX_STATE_ADTRACK_GET_STATUS}));
    EXPECT_FALSE(zorb::refreshEventFilters());
    EXPECT_EQ(controller.dEventsSendStartTime, 60);
    EXPECT_EQ(controller.dTimeIntervalForEventsSending, 600);
    EXPECT_EQ(controller.dMaxEventsCache, 100);
    const std::vector<zorb::Value> records = Cached();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].TextOf("session"), zorb::GetSessionId());
    EXPECT_EQ(zorb::GetSessionId().size(), 24u);
    EXPECT_EQ(records[0].TextOf("step"), "1");
    EXPECT_EQ(records[0].TextOf("eventValue01"), "Manual");
    // 1371299696 seconds is 15 June 2013, 12:34:56 UTC.
    EXPECT_EQ(records[0].TextOf("timestamp"), "20130615_123456");

    // Asked once: the next recording queues nothing more.
    zorb::LogVNServer(40002, 0, "", 0, "", Now());
    EXPECT_EQ(QueuedStates(), states);
}

TEST_F(TelemetryRecording, AFilteredTypeIsRefusedWithZero)
{
    zorb::Value disabled = zorb::Value::MakeArray();
    // The filter entry is text here; AllowEvent compares it as a number, so it still matches
    // 40001.
    disabled.Append(zorb::Value::MakeText("40001"));
    zorb::mtxUserInfo().m_DisabledEvents = disabled;
    EXPECT_EQ(zorb::LogVNServer(40001, 0, "", 0, "", Now()), 0);
    EXPECT_EQ(zorb::LogVNServer(40002, 0, "", 0, "", Now()), 1);
    EXPECT_EQ(zorb::CachedEventCount(), 1u);
}

TEST_F(TelemetryRecording, SessionEndsCarryTheLastEventTypeAndFollowTheSessionsLength)
{
    // A session that started 75 s ago.
    zorb::LogVNServer(10004, 0, "", 0, "", Now() - 75);
    zorb::LogVNServer(30043, 0, "", 0, "", Now());
    zorb::LogVNServer(40007, 0, "", 0, "", Now());
    // The key type 3 and the value "passed" are replaced, since 20000 carries the last event type
    // under key type 15.
    zorb::LogVNServer(20000, 3, "passed", 0, "", Now());
    const std::vector<zorb::Value> records = Cached();
    // Four calls make five records: the session end records 10005 through a nested call before it
    // takes its own step, so the length has step 4 and the end step 5.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].TextOf("eventType"), "10005");
    EXPECT_EQ(records[3].TextOf("eventKeyType01"), "7");
    const int seconds = zorb::IntOf(records[3].Find("eventValue01"));
    EXPECT_GE(seconds, 75);
    EXPECT_LE(seconds, 77) << "the test ran for a second or two at most";
    EXPECT_EQ(records[4].TextOf("eventType"), "20000");
    EXPECT_EQ(records[4].TextOf("eventKeyType01"), "15");
    // The value is taken before the nested 10005 is recorded; read afterwards it would be 10005,
    // which itself becomes the last event type.
    EXPECT_EQ(records[4].TextOf("eventValue01"), "40007") << "30043 never becomes the last event type";
    // Cleared by the end event, so one start yields one length.
    EXPECT_FALSE(zorb::CoreController::Get().mSessionStartedTime);

    // Without a known start no length is recorded.
    zorb::LogVNServer(20003, 0, "", 0, "", Now());
    // One more record, not two, as 20003 found no start time.
    EXPECT_EQ(zorb::CachedEventCount(), 6u);
}

TEST_F(TelemetryRecording, TheHundredthEventMovesTheWholeCacheIntoTheStoreFirst)
{
    // The limit is tested before a record is added: the hundredth event finds 99 and is cached
    // without a flush, spread with the others over seven types.
    for (int i = 0; i < 100; ++i)
        zorb::LogVNServer(40000 + i % 7, 0, std::to_string(i), 0, "", Now());
    EXPECT_EQ(zorb::CachedEventCount(), 100u);
    EXPECT_EQ(zorb::TelemetryEventStore::Get().GetCount(), 0);
    zorb::LogVNServer(40100, 0, "", 0, "", Now());
    // The 101st event finds 100 records, so the flush comes first and the cache then holds the new
    // event alone.
    EXPECT_EQ(zorb::TelemetryEventStore::Get().GetCount(), 100);
    EXPECT_EQ(zorb::CachedEventCount(), 1u);

    // A session end joins a full cache instead of flushing it.
    for (int i = 0; i < 99; ++i)
        zorb::LogVNServer(40001, 0, "", 0, "", Now());
    zorb::LogVNServer(20001, 0, "", 0, "", Now());
    // One record plus 99 makes the cache full again, but 20001 is exempt from the flush, so the
    // store still has the 100 from before.
    EXPECT_EQ(zorb::TelemetryEventStore::Get().GetCount(), 100);
}

TEST_F(TelemetryRecording, LaunchesArePostedAtOnceInBatchesByConnection)
{
    // 19999 is the upper end of the range that forces a post. The batch is 200 on "W" or "G" and
    // 100 otherwise; a row that forces nothing leaves the 0 set below.
    const struct {
        int type;
        const char* connection;
        bool forced;
        int batch;
    } rows[] = {
        {10002, "W", true, 200}, {10000, "G", true, 200}, {19999, "N", true, 100}, {20002, "W", false, 0},
        {40001, "W", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        zorb::CoreController::Get().bForcePostEventsData = false;
        // The launch rows start a session. Without this reset the 20002 row would record its
        // length as 10005, which lies in the posting range and would force a post.
        zorb::CoreController::Get().mSessionStartedTime.reset();
        zorb::forcePosting() = false;
        zorb::coreGlobals().eventsToPost = 0;
        zorb::coreGlobals().connectionType = row.connection;
        zorb::LogVNServer(row.type, 0, "", 0, "", Now());
        EXPECT_EQ(zorb::CoreController::Get().bForcePostEventsData, row.forced);
        EXPECT_EQ(zorb::forcePosting(), row.forced);
        EXPECT_EQ(zorb::coreGlobals().eventsToPost, row.batch);
    }
    // SetUp does not touch the connection type, so the test puts back "N" itself.
    zorb::coreGlobals().connectionType = "N";
}

TEST_F(TelemetryRecording, EventsSurviveARestartInTheStore)
{
    zorb::LogVNServer(40001, 15, "kept", 0, "", Now());
    // The flush has to come before the user info is replaced, because the unsent cache lives in
    // it.
    ASSERT_TRUE(zorb::TelemetryEventStore::Get().FlushCachedEvents());
    // A new process: nothing in memory, the store opened afresh.
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    // The sell id names the database file, so it must be the same again before the store is read.
    zorb::mtxUserInfo().m_iAppSellId = 77;
    zorb::TelemetryEventStore::Get().Reset();
    const std::vector<zorb::Value> stored = zorb::TelemetryEventStore::Get().SelectEvents(10);
    // Reset lets go of the open store but keeps its file, so the event can be read again.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].TextOf("eventType"), "40001");
    EXPECT_EQ(stored[0].TextOf("eventValue01"), "kept");
}

} // namespace

namespace {

// A social module that is started, with or without a user logged in.
class StartedSocial : public zorb::DefaultZorbSocial {
public:
    explicit StartedSocial(bool loggedIn) : m_LoggedIn(loggedIn) {}
    bool MTXKOTAN_IsStarted() override { return true; }
    bool MTXKOTAN_IsLoggedIn() override { return m_LoggedIn; }

private:
    bool m_LoggedIn;
};

TEST_F(TelemetryRecording, AnEventWithoutAUserIdAsksForOneUnlessOfflineOrAskedLately)
{
    const struct {
        const char* name;
        const char* userId;
        const char* connection;
        // Seconds since the last user-id request, or nullopt for none. The spacing is 60, so 10 is
        // too soon and 61 is enough.
        std::optional<double> lastAskedAgo;
        int social;  // 0 not started, 1 started without a user, 2 with one
        std::vector<int> queued;
    } rows[] = {
        {"no user id", "", "W", std::nullopt, 0, {zorb::MTX_STATE_GETVNUID}},
        {"on a mobile network", "", "G", std::nullopt, 0, {zorb::MTX_STATE_GETVNUID}},
        {"a user id known", "900000001", "W", std::nullopt, 0, {}},
        {"offline", "", "N", std::nullopt, 0, {}},
        {"asked 10 s ago", "", "W", 10, 0, {}},
        {"asked 61 s ago", "", "W", 61, 0, {zorb::MTX_STATE_GETVNUID}},
        {"social started, nobody logged in", "", "W", std::nullopt, 1, {zorb::MTX_STATE_GETANONVNUID}},
        {"social started, a user logged in", "", "W", std::nullopt, 2, {zorb::MTX_STATE_GETVNUID}},
    };
    for (const auto& row : rows) {
        zorb::CoreController::Get().removeAllPendingRequests();
        zorb::mtxUserInfo().m_VNUID = row.userId;
        zorb::mtxUserInfo().m_iHWID = 77;
        zorb::coreGlobals().connectionType = row.connection;
        // The spacing is measured on the main queue's clock, so the stamp must come from there and
        // not from the fixture's Now().
        const double now = qf::MainThreadQueue::Get().Now();
        zorb::SetUIDTimestamp(row.lastAskedAgo ? std::optional<double>(now - *row.lastAskedAgo) : std::nullopt);
        StartedSocial social(row.social == 2);
        // A pointer to the loop's local object, so it is taken back below before the object ends
        // with this pass.
        zorb::SetZorbSocial(row.social ? &social : nullptr);
        // A second event while the request waits asks nothing more.
        EXPECT_EQ(zorb::LogVNServer(40001, 0, "", 0, "", Now()), 1) << row.name;
        EXPECT_EQ(zorb::LogVNServer(40002, 0, "", 0, "", Now()), 1) << row.name;
        zorb::SetZorbSocial(nullptr);
        // Two events but at most one state: the request queued by the first keeps the second from
        // asking again.
        EXPECT_EQ(QueuedStates(), row.queued) << row.name;
    }
    zorb::coreGlobals().connectionType = "N";
    // Clears the request time the rows set, so later tests do not inherit it.
    zorb::ClearRateLimitTimers();
}

} // namespace
