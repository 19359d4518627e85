/*
 * Feeds director answers through the network callback as raw text and checks what they leave
 * behind: ids, service addresses, switches, the request queue and the events sent. Decoding and
 * routing are therefore exercised together with the handlers. The addresses, the user info and the
 * controller's queue are process-wide, so the fixture resets the addresses around each test and
 * empties the queue before it. Events are told apart by request id, which is why the answers use
 * different ids.
 */
#include "zorb/wire/DirectorAnswer.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ValueJson.h"
#include "zorb/wire/ResponseHandling.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

using zorb::Value;
using zorb::ZorbService;

// Starts each test from the "dev" addresses, an empty queue and a director that is not marked
// unavailable.
class DirectorAnswers : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::CoreController& controller = zorb::CoreController::Get();

    void SetUp() override
    {
        zorb::ResetServerAddresses("dev");
        controller.requestsQ.clear();
        zorb::SetDirectorUnavailable(false);
    }
    void TearDown() override { zorb::ResetServerAddresses("dev"); }

    // Hands over the body as the network would, so the result code is taken from the JSON and not
    // passed in by the test.
    void Answer(int state, const std::string& body, int requestId)
    {
        zorb::NetworkHandler_CallBack(state, body, body.size(), requestId, 0, 0, "");
    }
    // Keeps the order of sending, so comparing the result with a list checks the sequence as well
    // as the events.
    std::vector<int> EventsOf(int requestId) const
    {
        std::vector<int> events;
        for (const auto& e : core.sink.events) {
            if (e.requestId == requestId)
                events.push_back(e.event);
        }
        return events;
    }
};

// One answer covers the ids, an https address, a loopback http address, a refused one and the
// polling interval.
TEST_F(DirectorAnswers, ADirectionSetsTheIdsAndAddressesBeforeItsUpgradeEvent)
{
    // The answer has no confluo.tracking key, so this base must still be there afterwards.
    const std::string before = zorb::GetServerBase(ZorbService::Tracking);
    Answer(zorb::MTX_STATE_GETHWID,
           "{\"resultCode\":0,\"hwId\":4242,\"sellId\":2001,\"productId\":1001,\"PVQId\":7,\"bundleId\":\"org.z\","
           "\"appUpgrade\":2,\"ruckusGameCode\":\"zt\",\"serverData\":["
           "{\"key\":\"confluo.user\",\"value\":\"https://user.test\"},"
           "{\"key\":\"confluo.m2u\",\"value\":\"http://127.0.0.1:9/\"},"
           "{\"key\":\"ruckus.url\",\"value\":\"http://spoofed.example\"}],"
           "\"pollIntervals\":[{\"key\":\"badgePollInterval\",\"value\":120}]}",
           21);
    const zorb::CoreUserInfo& info = zorb::mtxUserInfo();
    EXPECT_EQ(info.m_iHWID, 4242);
    EXPECT_EQ(info.m_iAppSellId, 2001);
    EXPECT_EQ(info.m_iAppProdId, 1001);
    EXPECT_EQ(info.m_iPVQId, 7);
    EXPECT_EQ(info.m_BundleId, "org.z");
    EXPECT_EQ(info.m_RuckusGameCode, "zt");
    EXPECT_EQ(zorb::GetServerBase(ZorbService::User), "https://user.test");
    EXPECT_EQ(zorb::GetServerBase(ZorbService::M2u), "http://127.0.0.1:9/");
    // Plain http to another host is refused and the old base kept.
    EXPECT_EQ(zorb::GetServerBase(ZorbService::Ruckus), zorb::GetDefaultServerAddress("dev", "ruckus"));
    // Keys the answer lacks keep their bases.
    EXPECT_EQ(zorb::GetServerBase(ZorbService::Tracking), before);
    EXPECT_EQ(zorb::GetBadgePollTimeInterval(), 120);
    // appUpgrade 2 makes the first event the required update, and the retrieved addresses are
    // announced after it.
    EXPECT_EQ(EventsOf(21), (std::vector<int>{zorb::Event_AppVersionUpdateRequired, zorb::Event_ServerURLsRetrieved}));
}

// With no serverData each base must stay as it was. The missing appUpgrade also has to count as a
// version that is fine.
TEST_F(DirectorAnswers, ADirectionWithoutServerDataKeepsEveryAddress)
{
    std::vector<std::string> before;
    for (int service = 0; service < zorb::kZorbServiceCount; ++service)
        before.push_back(zorb::GetServerBase(static_cast<ZorbService>(service)));
    Answer(zorb::MTX_STATE_GETHWID, "{\"resultCode\":0,\"hwId\":5}", 22);
    for (int service = 0; service < zorb::kZorbServiceCount; ++service)
        EXPECT_EQ(zorb::GetServerBase(static_cast<ZorbService>(service)), before[service]) << service;
    EXPECT_EQ(EventsOf(22), (std::vector<int>{zorb::Event_AppVersionOk, zorb::Event_ServerURLsRetrieved}));
}

// The second request stands for one that waits for the direction: it gets Event_ServerUnavailable
// in each row, while the direction request gets the event of its own row.
TEST_F(DirectorAnswers, EveryFailedDirectionEmptiesTheQueueAndOnlyUnavailableWaits)
{
    const struct {
        const char* body;
        bool unavailable;
        int ownEvent;
    } rows[] = {
        {"{\"resultCode\":-70002}", true, zorb::Event_ServerUnavailable},
        {"{\"resultCode\":-5}", false, zorb::Event_ServerError},
        {"not json", false, zorb::Event_ServerError},
    };
    int requestId = 30;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        core.sink.events.clear();
        // Set to a valid-looking id again for each row, so that the -1 afterwards comes from this
        // failure.
        zorb::mtxUserInfo().m_iHWID = 77;
        // The time is recent in all rows, so whether the waiting period applies depends only on
        // the unavailable mark.
        zorb::SetDirectionTimestamp(core.now);
        controller.addState(zorb::MTX_STATE_GETTICKER, requestId + 1);
        Answer(zorb::MTX_STATE_GETHWID, row.body, requestId);
        EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, -1);
        EXPECT_EQ(zorb::IsInGetDirectionWaitingPeriod(), row.unavailable);
        EXPECT_TRUE(controller.requestsQ.empty());
        EXPECT_EQ(EventsOf(requestId + 1), std::vector<int>{zorb::Event_ServerUnavailable});
        EXPECT_EQ(EventsOf(requestId), std::vector<int>{row.ownEvent});
        // A row uses two ids, 30 and 31, then 32 and 33, then 34 and 35, so they do not overlap.
        requestId += 2;
    }
}

TEST_F(DirectorAnswers, AnEmptySwitchListStoresTheSixDefaults)
{
    // Moves two switches away from their defaults first; otherwise the empty list could pass
    // without storing anything. The values are JSON booleans, which have to work like the texts.
    Answer(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES,
           "{\"resultCode\":0,\"switchPair\":[{\"switchName\":\"sendUDID\",\"switchOn\":false},"
           "{\"switchName\":\"veloraUIDisabled\",\"switchOn\":true}]}",
           41);
    EXPECT_FALSE(zorb::GetSwitch(zorb::DefensiveSwitch::UseUdid));
    EXPECT_TRUE(zorb::GetSwitch(zorb::DefensiveSwitch::VeloraUIDisabled));
    Answer(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, "{\"resultCode\":0,\"switchPair\":[]}", 42);
    EXPECT_TRUE(zorb::GetSwitch(zorb::DefensiveSwitch::UseUdid));
    EXPECT_TRUE(zorb::GetSwitch(zorb::DefensiveSwitch::UseMacAddress));
    EXPECT_FALSE(zorb::GetSwitch(zorb::DefensiveSwitch::VeloraUIDisabled));
    EXPECT_FALSE(zorb::GetSwitch(zorb::DefensiveSwitch::VeloraLoginDisabled));
    EXPECT_FALSE(zorb::GetSwitch(zorb::DefensiveSwitch::VeloraAutoLoginDisabled));
    EXPECT_FALSE(zorb::GetSwitch(zorb::DefensiveSwitch::VeloraLogoDisabled));
    EXPECT_EQ(EventsOf(42), std::vector<int>{300});
    // -5 and -10001 lie on either side of the range that is reported as a server error.
    Answer(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, "{\"resultCode\":-5}", 43);
    Answer(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, "{\"resultCode\":-10001}", 44);
    EXPECT_EQ(EventsOf(43), std::vector<int>{zorb::Event_ServerError});
    EXPECT_EQ(EventsOf(44), std::vector<int>{301});
}

TEST_F(DirectorAnswers, TheSellIdStatusSetsTheAppsLoggingSwitchAndDisabledEvents)
{
    // An old entry is put in first: the size of 2 and the leading 7 show that the answer's list
    // replaced it instead of being added to it.
    zorb::mtxUserInfo().m_DisabledEvents = Value::MakeArray();
    zorb::mtxUserInfo().m_DisabledEvents.Append(Value::MakeNumber(1));
    Answer(zorb::MTX_STATE_GETSELLIDSTATUS, "{\"resultCode\":0,\"appDisabled\":1,\"eventsDisabled\":[7,9]}", 51);
    EXPECT_TRUE(zorb::mtxUserInfo().m_bAppLoggingDisabled);
    ASSERT_EQ(zorb::mtxUserInfo().m_DisabledEvents.Size(), 2u);
    EXPECT_EQ(zorb::mtxUserInfo().m_DisabledEvents.At(0)->AsNumber(), 7);
    // The failed answer carries appDisabled 0, which must be ignored, so logging stays disabled.
    Answer(zorb::MTX_STATE_GETSELLIDSTATUS, "{\"resultCode\":-10001,\"appDisabled\":0}", 52);
    EXPECT_TRUE(zorb::mtxUserInfo().m_bAppLoggingDisabled);
}

} // namespace
