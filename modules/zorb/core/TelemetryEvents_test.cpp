#include "zorb/core/TelemetryEvents.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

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
        zorb::CoreController::Get().dMaxEventsCache = 0;
    }

    // Type to the steps of its cached events, and the purge count.
    static std::map<int, std::vector<int>> Cached(int* purged)
    {
        std::map<int, std::vector<int>> cached;
        *purged = 0;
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
    const zorb::Value* purge = zorb::mtxUserInfo().m_TrackingData.Find("70000-1-");
    ASSERT_NE(purge, nullptr);
    EXPECT_EQ(purge->TextOf("eventKeyType01"), "5");
    EXPECT_EQ(purge->TextOf("eventValue01"), "5");
    EXPECT_EQ(purge->TextOf("step"), "1");
    EXPECT_EQ(purge->TextOf("eventValue02"), "");

    EXPECT_EQ(zorb::EventPriority(70000), 0);
    EXPECT_EQ(zorb::EventPriority(60002), 12);
    EXPECT_EQ(zorb::EventPriority(424242), 13);
    zorb::addEventToArray(424242, CacheEvent(424242, 1));
    EXPECT_EQ(zorb::EventPriority(424242), 13);
    EXPECT_EQ(zorb::EventPriority(535353), 14);

    const std::vector<zorb::Value> taken = zorb::TakeCachedEvents();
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
    zorb::mtxUserInfo().m_bAppLoggingDisabled = true;
    EXPECT_FALSE(zorb::AllowEvent(10001));
}

} // namespace
