/*
 * Checks the telemetry body by logging events, building the text with GetEventsData and parsing it
 * back as JSON. The fixture gives the sender known values and starts from an empty store, so key
 * order, field values and event counts can be compared exactly. The cases cover a normal batch, an
 * empty store and values full of characters that have a meaning in JSON. They also follow
 * eventsToPost, which the call both reads and changes.
 */
#include "zorb/wire/RequestPreparation.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/TelemetryEventStore.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/TelemetryRecording.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace {

class TelemetryPost : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;

    void SetUp() override
    {
        // The store is shared by the whole process, so events from an earlier test would upset the
        // exact counts below.
        zorb::TelemetryEventStore::Get().Reset();
        zorb::setEventsPriority();
        zorb::fillEventsCounterDefaults();
        zorb::SetLoggingDisable(false);
        zorb::CoreUserInfo& info = zorb::mtxUserInfo();
        info.m_VNUID = "900";
        info.m_iAppSellId = 55;
        info.m_AppVersion = "1.2.3";
        zorb::coreGlobals().connectionType = "W";
    }
    void TearDown() override
    {
        // An event may wait in memory or lie in the store, so both are emptied; clearing the store
        // alone could let a cached event reach the next test.
        zorb::TakeCachedEvents();
        zorb::TelemetryEventStore::Get().Reset();
    }

    static rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document body;
        // Text that is not valid JSON leaves the document null, which is why the tests check
        // IsObject before reading members.
        body.Parse(text.c_str());
        return body;
    }
};

TEST_F(TelemetryPost, TheBodyNamesTheSenderInOrderAndCarriesTheStoredEvents)
{
    // 1371299696 seconds is 12:34:56 UTC on 15 June 2013, the "20130615_123456" expected of the
    // first record. The two events are a second apart and are expected back in the order logged.
    zorb::LogVNServer(40001, 15, "first", 0, "", 1371299696.0);
    zorb::LogVNServer(40002, 0, "", 0, "", 1371299697.0);
    zorb::coreGlobals().eventsToPost = 200;
    const std::string text = zorb::GetEventsData();
    EXPECT_EQ(zorb::CachedEventCount(), 0u) << "memory is moved to the store first";
    EXPECT_EQ(zorb::coreGlobals().eventsToPost, 2) << "the batch is what was selected";

    const rapidjson::Document body = Parse(text);
    ASSERT_TRUE(body.IsObject()) << text;
    std::vector<std::string> keys;
    // rapidjson keeps members in the order they appear in the text, so this compares the written
    // order as well as the set of keys.
    for (const auto& member : body.GetObject())
        keys.push_back(member.name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string> {"uid", "sellId", "now_timestamp", "timezone", "networkAccess",
                                               "buildId", "hwId", "firmwareVer", "sdkVer", "sdkCfg", "carrier",
                                               "deviceId", "events"}));
    EXPECT_STREQ(body["uid"].GetString(), "900");
    EXPECT_STREQ(body["sellId"].GetString(), "55");
    // The time comes from the running clock, so only its shape is checked: eight date digits
    // starting with 20, an underscore and six time digits.
    EXPECT_TRUE(std::regex_match(body["now_timestamp"].GetString(), std::regex("20[0-9]{6}_[0-9]{6}")));
    EXPECT_STREQ(body["networkAccess"].GetString(), "W");
    EXPECT_STREQ(body["buildId"].GetString(), "1.2.3");
    EXPECT_STREQ(body["hwId"].GetString(), "77");
    EXPECT_STREQ(body["sdkVer"].GetString(), "4.5.9");
    EXPECT_STREQ(body["sdkCfg"].GetString(), "DL");
    EXPECT_STREQ(body["deviceId"].GetString(), "ABC123");

    const auto& events = body["events"];
    ASSERT_EQ(events.Size(), 2u);
    std::vector<std::string> recordKeys;
    for (const auto& member : events[0].GetObject())
        recordKeys.push_back(member.name.GetString());
    EXPECT_EQ(recordKeys, (std::vector<std::string> {"eventType", "step", "session", "eventKeyType01", "eventValue01",
                                                     "eventKeyType02", "eventValue02", "timestamp"}));
    EXPECT_STREQ(events[0]["eventType"].GetString(), "40001");
    EXPECT_STREQ(events[0]["eventValue01"].GetString(), "first");
    EXPECT_STREQ(events[0]["timestamp"].GetString(), "20130615_123456");
    // No session is passed when logging; the record carries the current one.
    EXPECT_EQ(std::string(events[0]["session"].GetString()), zorb::GetSessionId());
}

TEST_F(TelemetryPost, AnEmptyStoreSendsTheSenderWithoutEvents)
{
    zorb::coreGlobals().eventsToPost = 100;
    const rapidjson::Document body = Parse(zorb::GetEventsData());
    ASSERT_TRUE(body.IsObject());
    // The key is left out altogether, not sent as an empty array.
    EXPECT_FALSE(body.HasMember("events"));
    EXPECT_EQ(zorb::coreGlobals().eventsToPost, 100);
}

// Values from the game are texts of any kind: each stays one value of the
// body, whatever quotes, braces or control characters it holds.
TEST_F(TelemetryPost, TheGamesValuesAreEscapedNeverPasted)
{
    // The third value would close the events array and add a second "uid" if it were pasted in
    // raw; the uid check below would then be at risk. The fifth ends in the control character 1,
    // and the last holds a two-byte UTF-8 letter.
    const std::vector<std::string> values = {"say \"hi\"", "a\\b", "}],\"uid\":\"evil", "line\nbreak\ttab",
                                             std::string("nul\x01", 4), "caf\xc3\xa9"};
    // Each value is logged in both value slots, so both are checked for it.
    for (const std::string& value : values)
        zorb::LogVNServer(40001, 15, value, 15, value, 1371299696.0);
    zorb::coreGlobals().eventsToPost = 200;
    const std::string text = zorb::GetEventsData();
    const rapidjson::Document body = Parse(text);
    ASSERT_TRUE(body.IsObject()) << text;
    EXPECT_STREQ(body["uid"].GetString(), "900");
    const auto& events = body["events"];
    // This must stop the test on a mismatch, since the loop uses the same index for the events and
    // for the values.
    ASSERT_EQ(events.Size(), values.size());
    for (rapidjson::SizeType i = 0; i < events.Size(); ++i) {
        // Building the string from its length compares every byte, where a plain C string would
        // end at the first zero.
        EXPECT_EQ(std::string(events[i]["eventValue01"].GetString(), events[i]["eventValue01"].GetStringLength()),
                  values[i]);
        EXPECT_EQ(std::string(events[i]["eventValue02"].GetString(), events[i]["eventValue02"].GetStringLength()),
                  values[i]);
    }
}

} // namespace
