/*
 * Exercises the tracker through its public calls: events are recorded, the upload body is built
 * and parsed back from JSON, and the list is inspected after clearing, switching or reloading. All
 * tests share the one tracker of the process, so the fixture gives each its own folders and
 * reloads the list. Building a body also marks its events as sent, so the order of body, new
 * events and clearAdEvents is what several tests are about.
 */
#include "zorb/core/AdTracking.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueJson.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ZorbAdTracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders must be set before the first Tracker() call, since both making the tracker
        // and Reload read the stored list.
        zorb::SetPreferenceFolders(zt::MakeTempDir("zorb-ad-documents"), zt::MakeTempDir("zorb-ad-caches"));
        zorb::ResetDefensiveSwitches();
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        Tracker().Reload();
    }
    void TearDown() override
    {
        // Empties the shared tracker while this test's folders are still in place; no later test
        // then sees its events.
        Tracker().Reload();
        zorb::SetPreferenceFolders({}, {});
        zorb::ResetDefensiveSwitches();
    }
    static zorb::AdTracking& Tracker() { return zorb::AdTracking::sharedInstance(); }

    // Has the side effect of prepareEventsData: every waiting event counts as sent afterwards.
    static zorb::Value Body(const zorb::AdTrackingDevice& device = Device())
    {
        zorb::Value body;
        EXPECT_TRUE(zorb::ParseJson(Tracker().prepareEventsData(device), body));
        return body;
    }
    // A fixed device keeps the expectations independent of the machine the tests run on.
    static zorb::AdTrackingDevice Device()
    {
        zorb::AdTrackingDevice device;
        device.bundleId = "com.example.game";
        device.macAddress = "hashed-address";
        return device;
    }
    // Gives each event as type and name, such as "103 Resume", so one comparison covers content
    // and order.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const zorb::AdTrackingEvent& event : Tracker().Events())
            names.push_back(std::to_string(event.mType) + " " + event.mName);
        return names;
    }
};

TEST_F(ZorbAdTracking, EventObjectsCarryOnlyTheValuesTheyHave)
{
    struct Case {
        const char* m_Price;
        const char* m_FValue;
    };
    // "0.000001" lies below the 0.00001 limit and counts as no price, "abc" parses as 0, and "nan"
    // is refused as not finite. The other two show the padding to two decimals.
    const Case prices[] = {{"0", ""}, {"0.000001", ""}, {"1.5", "1.50"}, {"0.99", "0.99"}, {"abc", ""}, {"nan", ""}};
    for (const Case& c : prices)
        Tracker().trackItemPurchased("EUR", c.m_Price);
    Tracker().trackAppStart(102, "Launch");
    Tracker().trackUserRegistered("zed");

    const zorb::Value body = Body();
    EXPECT_EQ(body.TextOf("bundleId"), "com.example.game");
    const zorb::Value* events = body.Find("adEvents");
    ASSERT_NE(events, nullptr);
    // Six purchases, then the launch at index 6 and the registration at index 7.
    ASSERT_EQ(events->Size(), 8u);
    for (size_t i = 0; i < std::size(prices); ++i) {
        const zorb::Value& purchase = *events->At(i);
        EXPECT_EQ(purchase.TextOf("eventType"), "105");
        EXPECT_EQ(purchase.TextOf("eventKeyType01"), "tvalue");
        EXPECT_EQ(purchase.TextOf("eventKeyValue01"), "EUR");
        EXPECT_EQ(purchase.TextOf("eventKeyType02"), "fvalue");
        // TextOf alone could not tell a missing value from an empty one, so presence is checked
        // first.
        ASSERT_NE(purchase.Find("eventKeyValue02"), nullptr) << prices[i].m_Price;
        EXPECT_EQ(purchase.TextOf("eventKeyValue02"), prices[i].m_FValue) << prices[i].m_Price;
    }
    const zorb::Value& launch = *events->At(6);
    EXPECT_EQ(launch.TextOf("eventName"), "Launch");
    EXPECT_FALSE(launch.Find("eventKeyType01") || launch.Find("eventKeyValue01") || launch.Find("eventKeyType02"));
    EXPECT_FALSE(launch.TextOf("timestamp").empty());
    const zorb::Value& registration = *events->At(7);
    EXPECT_EQ(registration.TextOf("eventKeyType01"), "username");
    EXPECT_EQ(registration.TextOf("eventKeyValue01"), "zed");
    EXPECT_FALSE(registration.Find("eventKeyType02"));
}

TEST_F(ZorbAdTracking, TheBodyHoldsIdentifiersOnlyWhereTheSwitchesAllow)
{
    zorb::AdTrackingDevice device = Device();
    device.advertiserID = "0F0E0D0C-0000-4000-8000-000000000001";
    struct Case {
        bool m_UseMac;
        bool m_TrackingAllowed;
        bool m_HasMac;
        bool m_HasAdvertiser;
    };
    // The two switches are set opposite to each other, so a body that tied either identifier to
    // the wrong switch would fail in both rounds.
    const Case cases[] = {
        {true, false, true, false},
        {false, true, false, true},
    };
    for (const Case& c : cases) {
        // Both rounds pass the same 1.0 below, so the switches are put back to their defaults
        // first.
        zorb::ResetDefensiveSwitches();
        zorb::UpdateIfNewer(zorb::DefensiveSwitch::UseMacAddress, c.m_UseMac, 1.0);
        zorb::UpdateIfNewer(zorb::DefensiveSwitch::UseUdid, false, 1.0);
        device.advertisingTrackingEnabled = c.m_TrackingAllowed;
        const zorb::Value body = Body(device);
        EXPECT_EQ(body.Find("macAddress") != nullptr, c.m_HasMac);
        if (c.m_HasMac) {
            EXPECT_EQ(body.TextOf("macAddress"), "hashed-address");
        }
        EXPECT_EQ(body.Find("advertiserID") != nullptr, c.m_HasAdvertiser);
        EXPECT_FALSE(body.Find("deviceNativeId"));
        EXPECT_TRUE(body.Find("adEvents") && body.Find("adEvents")->IsArray());
    }
    // Without an advertising identifier in the settings, none is sent.
    device.advertiserID.clear();
    device.advertisingTrackingEnabled = true;
    EXPECT_FALSE(Body(device).Find("advertiserID"));
}

TEST_F(ZorbAdTracking, TheListHoldsFiftyAndAnUploadRemovesOnlyWhatItSent)
{
    // The 51st resume finds 50 events waiting and is dropped.
    for (int i = 0; i < 51; ++i)
        Tracker().trackAppResume("Resume");
    EXPECT_EQ(Tracker().Events().size(), 50u);

    // Sent, then one event recorded while the upload is on its way: the
    // list is still full, so it is dropped.
    EXPECT_EQ(Body().Find("adEvents")->Size(), 50u);
    Tracker().trackAppResume("Resume");
    Tracker().clearAdEvents();
    // All 50 were in the body and the extra event was never stored, so nothing is left.
    EXPECT_FALSE(Tracker().areThereEventsToPost());

    Tracker().trackAppResume("Resume");
    Tracker().trackItemPurchased("EUR", "2");
    EXPECT_EQ(Body().Find("adEvents")->Size(), 2u);
    // Recorded after the body of two was built, so its serial is not among the sent ones and it
    // outlives the clear.
    Tracker().trackUserRegistered("late");
    Tracker().clearAdEvents();
    EXPECT_EQ(Names(), std::vector<std::string>{"104 Registration"});
    // A second success without a new body removes nothing.
    Tracker().clearAdEvents();
    EXPECT_EQ(Tracker().Events().size(), 1u);
}

TEST_F(ZorbAdTracking, SwitchesRemoveAndRefuseTheirTypes)
{
    Tracker().trackItemPurchased("EUR", "1");
    Tracker().trackAppResume("Resume");
    // The result is not needed; the call marks both events as sent, as if an upload were under
    // way.
    Body();

    zorb::Value answer;
    ASSERT_TRUE(zorb::ParseJson(R"({"adEventsDisabled":false,"disabledAdEvents":["105"]})", answer));
    Tracker().ApplyEventPostingRules(answer);
    // The waiting purchase goes at once, although it is part of the pending upload.
    EXPECT_EQ(Names(), std::vector<std::string>{"103 Resume"});
    // Refused, as type 105 is now listed, while the launch of type 101 is still taken.
    Tracker().trackItemPurchased("EUR", "1");
    Tracker().trackAppStart(101, "Launch");
    EXPECT_EQ(Names(), (std::vector<std::string>{"103 Resume", "101 Launch"}));
    // The upload that was pending ends; only what it sent and is still there goes.
    Tracker().clearAdEvents();
    // The resume was in the body and goes; the launch came later and stays. The purchase's
    // leftover mark matches nothing.
    EXPECT_EQ(Names(), std::vector<std::string>{"101 Launch"});

    // An error answer changes nothing; all off keeps the waiting events but
    // takes no new ones.
    ASSERT_TRUE(zorb::ParseJson(R"({"errorCode":"-1","adEventsDisabled":true})", answer));
    Tracker().ApplyEventPostingRules(answer);
    // The answer carries both an error code and "all off", so a false here shows the error was
    // checked first.
    EXPECT_FALSE(Tracker().AreAdEventsDisabled());
    ASSERT_TRUE(zorb::ParseJson(R"({"adEventsDisabled":true})", answer));
    Tracker().ApplyEventPostingRules(answer);
    Tracker().trackAppResume("Resume");
    // This answer names no disabled types, so the launch is not filtered out, and the new resume
    // is refused.
    EXPECT_EQ(Names(), std::vector<std::string>{"101 Launch"});
}

TEST_F(ZorbAdTracking, LaunchesHonourTheUsageOptOut)
{
    zorb::mtxUserInfo().m_bUserLoggingDisabled = true;
    Tracker().trackAppStart(101, "Launch");
    Tracker().trackAppStart(102, "NotificationLaunch");
    Tracker().trackAppResume("NotificationResume");
    // Only the launch types obey the opt-out; the resume is recorded all the same.
    EXPECT_EQ(Names(), std::vector<std::string>{"103 NotificationResume"});
}

TEST_F(ZorbAdTracking, TheListSurvivesARestartAndABadFileStartsEmpty)
{
    Tracker().trackItemPurchased("EUR", "1.5");
    Tracker().trackAppStart(102, "Launch");
    ASSERT_TRUE(Tracker().saveAdEvents());
    // A copy, because Reload replaces the list that Events() refers to.
    const std::vector<zorb::AdTrackingEvent> before = Tracker().Events();
    Tracker().Reload();
    ASSERT_EQ(Tracker().Events().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const zorb::AdTrackingEvent& event = Tracker().Events()[i];
        EXPECT_EQ(event.mType, before[i].mType);
        EXPECT_EQ(event.mName, before[i].mName);
        EXPECT_EQ(event.mKeyValue01, before[i].mKeyValue01);
        EXPECT_EQ(event.mKeyValue02, before[i].mKeyValue02);
        EXPECT_EQ(event.mTimestamp, before[i].mTimestamp);
    }
    // The launch had no key type, and it must come back unset and not as an empty text.
    EXPECT_FALSE(Tracker().Events()[1].mKeyType01);

    // One file with no bytes and one whose bytes do not unarchive: DecodeAdEvents turns down each
    // by a different check.
    for (const std::string& bytes : {std::string(), std::string("not an archive")}) {
        ASSERT_TRUE(zorb::SavePreferences(std::vector<uint8_t>(bytes.begin(), bytes.end()), "adtrackingevents",
                                          false, false));
        Tracker().Reload();
        EXPECT_FALSE(Tracker().areThereEventsToPost());
    }
    // An empty list is written too, so a restart does not bring old events back.
    Tracker().saveAdEvents();
    Tracker().Reload();
    EXPECT_FALSE(Tracker().areThereEventsToPost());
}

} // namespace
