/*
 * Exercises the bounded event cache, first directly through addEventToArray and logPurgeEvent with
 * hand-made records, then through LogVNServer with the event store behind it. The user info,
 * priority order, step number, session and cache limit outlive a test, so the fixture resets them
 * around each one. Its limit of 3 lets a fourth event overflow the cache. Results are read back
 * from the user info's dictionary, with the purge record kept apart from the ordinary events.
 */
#include "zorb/core/TelemetryEvents.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/ContentRequests.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/TelemetryEventStore.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The session and timestamp are the same in each record, so the step is what tells two events of
// one type apart.
zorb::Value CacheEvent(int type, int step)
{
    zorb::Value record = zorb::Value::MakeDictionary();
    record.SetText("session", "s1");
    record.SetText("eventType", std::to_string(type));
    record.SetText("step", std::to_string(step));
    record.SetText("eventKeyType01", "1");
    record.SetText("eventValue01", "v");
    record.SetText("eventKeyType02", "");
    record.SetText("eventValue02", "");
    record.SetText("timestamp", "20130615_123456");
    return record;
}

class ZorbTelemetryCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user info is replaced first because the counter defaults are written into it, and
        // the order is reset before them because they take their types from it.
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        zorb::setEventsPriority();
        zorb::fillEventsCounterDefaults();
        zorb::stepNum() = 0;
        zorb::telemetrySession().clear();
        zorb::CoreController::Get().dMaxEventsCache = 3;
    }
    void TearDown() override
    {
        zorb::TakeCachedEvents();
        // Back to 0, which EnsureTelemetryDefaults reads as unset and turns into 100.
        zorb::CoreController::Get().dMaxEventsCache = 0;
    }

    // Type to the steps of its cached events, and the purge count.
    static std::map<int, std::vector<int>> Cached(int* purged)
    {
        std::map<int, std::vector<int>> cached;
        *purged = 0;
        // Entries come in key order, so within a type the steps follow the key numbers, which stay
        // in single digits here.
        for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries()) {
            const int type = zorb::IntOf(entry.second.Find("eventType"));
            if (type == zorb::kPurgeEventType)
                *purged = zorb::IntOf(entry.second.Find("eventValue01"));
            else
                cached[type].push_back(zorb::IntOf(entry.second.Find("step")));
        }
        return cached;
    }
};

TEST_F(ZorbTelemetryCache, AFullCacheGivesWayByPriorityAndCountsTheDrops)
{
    struct Case {
        const char* m_What;
        std::vector<int> m_Types;
        std::map<int, std::vector<int>> m_Cached;
        int m_Purged;
    };
    // In "drops add up" three 10000 fill the cache, then 60002, 60001 and 60002 each reach their
    // own place in the scan with no lower event cached, giving three drops. In the unlisted case
    // 12345 ranks below 60002, so its step 3 goes when step 4 arrives.
    const Case cases[] = {
        {"within the limit", {60002, 10000}, {{60002, {1}}, {10000, {2}}}, 0},
        {"the newest lower event gives way", {60002, 60002, 60002, 10000}, {{60002, {1, 2}}, {10000, {4}}}, 1},
        {"a lower event is dropped", {10000, 10000, 10000, 60002}, {{10000, {1, 2, 3}}}, 1},
        {"drops add up", {10000, 10000, 10000, 60002, 60001, 60002}, {{10000, {1, 2, 3}}}, 3},
        {"an unlisted type ranks lowest", {12345, 60002, 12345, 60002}, {{12345, {1}}, {60002, {2, 4}}}, 1},
        {"its own newest gives way", {12345, 12345, 12345, 12345}, {{12345, {1, 2, 4}}}, 1},
        {"equal types give way to the newer", {10000, 10000, 10000, 10000}, {{10000, {1, 2, 4}}}, 1},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per row, so the rows call it and TearDown
        // themselves to start from an empty cache.
        SetUp();
        int step = 0;
        for (int type : c.m_Types)
            zorb::addEventToArray(type, CacheEvent(type, ++step));
        int purged = 0;
        EXPECT_EQ(Cached(&purged), c.m_Cached) << c.m_What;
        EXPECT_EQ(purged, c.m_Purged) << c.m_What;
        TearDown();
    }
}

TEST_F(ZorbTelemetryCache, ThePurgeRecordAndThePriorityOrder)
{
    zorb::logPurgeEvent();
    zorb::logPurgeEvent(4);
    // No event has been cached yet, so the session is still empty and the key ends in its dash.
    const zorb::Value* purge = zorb::mtxUserInfo().m_TrackingData.Find("70000-1-");
    ASSERT_NE(purge, nullptr);
    EXPECT_EQ(purge->TextOf("eventKeyType01"), "5");
    // The default count of 1 plus 4. The second call updated the first record, so it took no step
    // of its own and the step stays 1.
    EXPECT_EQ(purge->TextOf("eventValue01"), "5");
    EXPECT_EQ(purge->TextOf("step"), "1");
    EXPECT_EQ(purge->TextOf("eventValue02"), "");

    EXPECT_EQ(zorb::EventPriority(70000), 0);
    EXPECT_EQ(zorb::EventPriority(60002), 12);
    // Thirteen listed types hold ranks 0 to 12, so an unknown type gets 13. Caching 424242 fixes
    // it at that place, and the next unknown type moves to 14.
    EXPECT_EQ(zorb::EventPriority(424242), 13);
    zorb::addEventToArray(424242, CacheEvent(424242, 1));
    EXPECT_EQ(zorb::EventPriority(424242), 13);
    EXPECT_EQ(zorb::EventPriority(535353), 14);

    const std::vector<zorb::Value> taken = zorb::TakeCachedEvents();
    // The purge record and the 424242 event; two records stay below the limit of 3, so nothing was
    // evicted.
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(zorb::CachedEventCount(), 0u);
    EXPECT_EQ(zorb::mtxUserInfo().m_EventsCounter.TextOf("70000"), "0");
}

TEST_F(ZorbTelemetryCache, DisabledEventsAreRefused)
{
    EXPECT_TRUE(zorb::AllowEvent(10000));
    zorb::mtxUserInfo().m_DisabledEvents = zorb::Value::MakeArray();
    zorb::mtxUserInfo().m_DisabledEvents.Append(zorb::Value::MakeNumber(10000));
    EXPECT_FALSE(zorb::AllowEvent(10000));
    EXPECT_TRUE(zorb::AllowEvent(10001));
    // The switch is checked before the list, so it refuses even 10001, which the list lets
    // through.
    zorb::mtxUserInfo().m_bAppLoggingDisabled = true;
    EXPECT_FALSE(zorb::AllowEvent(10001));
}

TEST_F(ZorbTelemetryCache, TheLoggerCachesRecordsAndMovesAFullCacheToTheStoreFirst)
{
    const std::string root = zt::MakeTempDir("zorb-logger");
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    zorb::mtxUserInfo().m_iAppSellId = 55;
    zorb::TelemetryEventStore::Get().Reset();
    zorb::SetLoggingDisable(false);

    zorb::LogVNServer(40001, 15, "Manual", 0, "", 1371299696.0);
    ASSERT_EQ(zorb::CachedEventCount(), 1u);
    // A copy, because the dictionary it comes from is emptied later in this test.
    const zorb::Value record = zorb::mtxUserInfo().m_TrackingData.Entries().begin()->second;
    EXPECT_EQ(record.TextOf("eventType"), "40001");
    EXPECT_EQ(record.TextOf("step"), "1");
    EXPECT_EQ(record.TextOf("eventKeyType01"), "15");
    EXPECT_EQ(record.TextOf("eventValue01"), "Manual");
    EXPECT_EQ(record.TextOf("eventKeyType02"), "0");
    // The timestamp comes from the date passed in, not from the clock.
    EXPECT_EQ(record.TextOf("timestamp"), zorb::GetUTCDateINStringFormat(std::time_t(1371299696)));
    EXPECT_EQ(record.TextOf("session"), zorb::GetSessionId());

    // Opted out, nothing is kept.
    zorb::SetLoggingDisable(true);
    zorb::LogVNServer(40001, 0, "", 0, "", 1371299697.0);
    zorb::SetLoggingDisable(false);
    EXPECT_EQ(zorb::CachedEventCount(), 1u);

    // The limit (3 here) reached, the cache goes to the store before the
    // next event is cached, so none is dropped.
    zorb::LogVNServer(40002, 0, "", 0, "", 1371299698.0);
    zorb::LogVNServer(40003, 0, "", 0, "", 1371299699.0);
    zorb::LogVNServer(40004, 0, "", 0, "", 1371299700.0);
    EXPECT_EQ(zorb::CachedEventCount(), 1u);
    // 40001, 40002 and 40003 fill the cache; 40004 finds three records, so those move to the store
    // and it is cached alone.
    EXPECT_EQ(zorb::TelemetryEventStore::Get().GetCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(root + "/Caches/55_trackingdb.sqlite"));
    zorb::TelemetryEventStore::Get().Reset();
}

} // namespace
