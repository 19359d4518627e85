/*
 * Checks how session ids are built and how the SDK obtains user and device ids from the server.
 * The request tests call the functions that queue a request and inspect the controller's queue, or
 * hand a made-up answer to HandleIdentityAnswer and look at the queue, the stored ids and the
 * events sent. The controller, the user info, the failure flag and the device-id time are shared
 * by the whole process, so tests set what they depend on and put back what would disturb the next
 * one.
 */
#include "zorb/core/DeviceIdentity.h"
#include "zorb/wire/IdentityAnswers.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// 2026-12-20 15:04:05 UTC.
constexpr std::time_t kNow = 1797779045;

// A session id has 24 characters: 14 digits of time, then digits from the user id or, without one,
// from the device id, then random digits up to the full length.
TEST(DeviceIdentity, TheSessionIdHoldsTheTimeThenTheUserOrDeviceThenRandomDigits)
{
    // The last eight characters of the first device id, 00BC614E, are hexadecimal for 12345678.
    // The twelve-digit user id is cut to its last ten digits, since 14 + 10 fills the 24. User id
    // 900 leaves seven random digits. DEVICE-XYZ is not hexadecimal and adds nothing, which leaves
    // ten. ABCDEF12 gives 2882400018, again a full id.
    const struct {
        const char* userId;
        const char* deviceId;
        const char* start;  // the part before the random digits
    } rows[] = {
        {"", "233533342F2D00BC614E", "2026122015040512345678"},
        {"123456789012", "00BC614E", "202612201504053456789012"},
        {"900", "00BC614E", "20261220150405900"},
        {"", "DEVICE-XYZ", "20261220150405"},
        {"", "ABCDEF12", "202612201504052882400018"},
    };
    for (const auto& row : rows) {
        const std::string session = zorb::MakeSessionId(kNow, row.userId, row.deviceId);
        EXPECT_EQ(session.size(), 24u) << session;
        EXPECT_EQ(session.rfind(row.start, 0), 0u) << session;
        // Empty for the rows whose expected start already fills 24 characters, so the loop then
        // checks nothing.
        const std::string rest = session.substr(std::string(row.start).size());
        for (char c : rest)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << session;
    }
}

// Runs the identity requests against the real request engine, with a fixed user-service address
// and user id 900, so that queued URLs can be compared in full.
class DeviceIdentityRequests : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::CoreController& controller = zorb::CoreController::Get();

    void SetUp() override
    {
        // Started first, so that its start-up resets nothing set below.
        zorb::CheckMTXController();
        zorb::RequestEngine::Get().Reset();
        // Replaces the wire the harness provides; TearDown puts that one back.
        zorb::SetZorbWire(&zorb::RequestEngine::Get());
        zorb::ResetServerAddresses("dev");
        ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::User, "https://user.test"));
        // The queue belongs to the controller singleton and may still hold requests of an earlier
        // test.
        controller.requestsQ.clear();
        zorb::mtxUserInfo().m_VNUID = "900";
    }
    void TearDown() override
    {
        // The wire is a global pointer, so it goes back to the harness's own while the harness
        // still exists; gtest calls TearDown before it destroys the fixture's members.
        zorb::SetZorbWire(&core.wire);
        zorb::ResetServerAddresses("dev");
    }
};

// The hash is taken over the user id followed directly by the device id, with no separator, so
// both the order and the plain joining matter.
TEST_F(DeviceIdentityRequests, TheTokenRequestCarriesTheUserAndTheHashOfUserAndDevice)
{
    const int requestId = zorb::GetEncryptedToken("900");
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    EXPECT_EQ(controller.requestsQ[0].RequestId(), requestId);
    EXPECT_EQ(controller.requestsQ[0].Url(), "https://user.test/user/api/iphone/getEncryptedToken?hwId=77&apiVer=1.0.0"
                                             "&uid=900&vndeviceid=" + zorb::ReturnMD5Hash("900" + controller.GetDeviceId()));
}

TEST_F(DeviceIdentityRequests, AWaitingRequestGetsAUserIdRequestUnlessOneFailedWithinAMinute)
{
    // The flag outlives a single test, so it is cleared first; left set, it could hold back the
    // request expected here.
    zorb::SetPreviousGetUIDFailed(false);
    zorb::InjectGetUIDRequest(40, zorb::MTX_STATE_GETITEMS);
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    // The user-id request takes over id 40 from the request that waits for it, and the waiting
    // state is parked in iReturnState until the answer comes.
    EXPECT_EQ(controller.requestsQ[0].State(), zorb::MTX_STATE_GETVNUID);
    EXPECT_EQ(controller.requestsQ[0].RequestId(), 40);
    EXPECT_EQ(controller.iReturnState, zorb::MTX_STATE_GETITEMS);

    // The user-id request was just prepared; it failed.
    controller.requestsQ.clear();
    zorb::SetPreviousGetUIDFailed(true);
    zorb::InjectGetUIDRequest(41, zorb::MTX_STATE_GETITEMS);
    EXPECT_TRUE(controller.requestsQ.empty());
    bool answered = false;
    // The error is not expected at once but from a later tick, so the clock moves on in steps of
    // 0.2, at most 50 times or 10 seconds, until the event for id 41 turns up.
    for (int pass = 0; pass < 50 && !answered; ++pass) {
        core.Advance(0.2);
        for (const auto& e : core.sink.events)
            answered = answered || (e.requestId == 41 && e.event == zorb::Event_ServerError);
    }
    EXPECT_TRUE(answered);

    // A minute later a new one goes out.
    core.Advance(61);
    zorb::InjectGetUIDRequest(42, zorb::MTX_STATE_GETITEMS);
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    EXPECT_EQ(controller.requestsQ[0].RequestId(), 42);
    zorb::SetPreviousGetUIDFailed(false);
}

// Requests are queued in call order, each under the id its function returned; the true argument
// shows up in the URL as updatePriority.
TEST_F(DeviceIdentityRequests, TheAnonymousAndLatestUserIdsQueueTheirStates)
{
    const int anonymous = zorb::GetAnonVNMobileUId(true, zorb::MTX_STATE_GETTICKER);
    const int latest = zorb::GetLatestUId();
    ASSERT_EQ(controller.requestsQ.size(), 2u);
    EXPECT_EQ(controller.requestsQ[0].RequestId(), anonymous);
    EXPECT_NE(controller.requestsQ[0].Url().find("&updatePriority=true"), std::string::npos);
    EXPECT_EQ(controller.requestsQ[1].RequestId(), latest);
    EXPECT_EQ(controller.requestsQ[1].State(), zorb::MTX_STATE_GETLATESTVNUID);
}

TEST_F(DeviceIdentityRequests, AUserIdAnswerSendsTheWaitingRequestAgainUnderItsId)
{
    // Cleared so that "U-77" below can only have come from the answer.
    zorb::mtxUserInfo().m_VNUID.clear();
    controller.iReturnState = zorb::MTX_STATE_GETITEMS;
    zorb::HandleIdentityAnswer(zorb::MTX_STATE_GETVNUID, nullptr, -1, 44);
    EXPECT_TRUE(zorb::GetPreviousGetUIDFailed());
    ASSERT_EQ(core.sink.events.size(), 1u);
    // The failure is reported with the error event of the waiting items request, not with one
    // about user ids, because the application asked for items.
    EXPECT_EQ(core.sink.events[0].event, zorb::Event_GetAvailableItemsError);
    EXPECT_EQ(core.sink.events[0].data.AsText(), "-1");

    core.sink.events.clear();
    zorb::Value answer = zorb::Value::MakeDictionary();
    answer.SetText("uid", "U-77");
    // iReturnState is not set again, so this half also relies on the failed answer having left it
    // at MTX_STATE_GETITEMS. Only after the success is it expected to be MTX_STATE_NONE.
    zorb::HandleIdentityAnswer(zorb::MTX_STATE_GETVNUID, &answer, 0, 45);
    EXPECT_FALSE(zorb::GetPreviousGetUIDFailed());
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-77");
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    EXPECT_EQ(controller.requestsQ[0].State(), zorb::MTX_STATE_GETITEMS);
    EXPECT_EQ(controller.requestsQ[0].RequestId(), 45);
    EXPECT_EQ(controller.iReturnState, zorb::MTX_STATE_NONE);
    // No event yet: the application hears from the items request once that is answered.
    EXPECT_TRUE(core.sink.events.empty());
}

TEST_F(DeviceIdentityRequests, AUserIdAnswerWithoutAnIdFailsTheWaitingRequestInsteadOfAskingAgain)
{
    // The cast gives both elements the type const char*; a bare nullptr next to a string literal
    // would leave the list without a common type.
    for (const char* uid : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(uid ? "empty" : "absent");
        core.sink.events.clear();
        controller.requestsQ.clear();
        zorb::mtxUserInfo().m_VNUID.clear();
        zorb::SetPreviousGetUIDFailed(false);
        controller.iReturnState = zorb::MTX_STATE_GETITEMS;
        zorb::Value answer = zorb::Value::MakeDictionary();
        answer.SetNumber("resultCode", 0);
        if (uid)
            answer.SetText("uid", uid);
        zorb::HandleIdentityAnswer(zorb::MTX_STATE_GETVNUID, &answer, 0, 47);
        // Result code 0 without a usable id counts as a failure. Queueing the items request again
        // would only find the id missing once more, so the queue has to stay empty.
        EXPECT_TRUE(zorb::GetPreviousGetUIDFailed());
        EXPECT_TRUE(controller.requestsQ.empty());
        ASSERT_EQ(core.sink.events.size(), 1u);
        EXPECT_EQ(core.sink.events[0].event, zorb::Event_GetAvailableItemsError);
        EXPECT_EQ(core.sink.events[0].data.AsText(), "-1");
    }
    zorb::SetPreviousGetUIDFailed(false);
}

// A result of -1 leaves the device-id time in place, so the next request still has to wait. The
// server's own error -10007 and a success both clear it.
TEST_F(DeviceIdentityRequests, ADeviceIdAnswerKeepsTheMinutesWaitOnlyForMinusOne)
{
    const struct {
        int code;
        bool waitKept;
        int event;
    } rows[] = {
        {-1, true, zorb::Event_GetVNDeviceIdError},
        {-10007, false, zorb::Event_GetVNDeviceIdError},
        {0, false, zorb::Event_GetVNDeviceIdDone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        core.sink.events.clear();
        // Set again for each row, so that a missing time afterwards means this answer cleared it.
        zorb::SetDeviceIdTimestamp(core.now);
        zorb::Value answer = zorb::Value::MakeDictionary();
        answer.SetNumber("resultCode", row.code);
        answer.SetText("deviceId", "DEV-9");
        zorb::HandleIdentityAnswer(zorb::MTX_STATE_GETVNDEVICEID, &answer, row.code, 46);
        EXPECT_EQ(zorb::GetDeviceIdTimestamp().has_value(), row.waitKept);
        ASSERT_EQ(core.sink.events.size(), 1u);
        EXPECT_EQ(core.sink.events[0].event, row.event);
        EXPECT_EQ(core.sink.events[0].data.TextOf("resultCode"), std::to_string(row.code));
    }
    // Events are cleared at the start of each row, so what is left here belongs to the last one,
    // the success.
    EXPECT_EQ(core.sink.events[0].data.TextOf("VNDeviceId"), "DEV-9");
    EXPECT_EQ(controller.mVNDeviceId.value_or(""), "DEV-9");
}

TEST_F(DeviceIdentityRequests, ASuccessWithoutADeviceIdFailsAndKeepsTheMinutesWait)
{
    // The request that needs the id is answered 37 rather than asking for
    // the id again on every tick.
    const struct {
        const char* name;
        const char* field;  // "deviceId" of the answer, null when absent
    } rows[] = {
        {"absent", nullptr},
        {"empty", ""},
        {"zero", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        core.sink.events.clear();
        controller.requestsQ.clear();
        controller.mVNDeviceId.reset();
        zorb::SetDeviceIdTimestamp(std::nullopt);
        const int waiting = zorb::GetVNDeviceIdFromServer("", "");
        ASSERT_EQ(controller.requestsQ.size(), 1u);
        // Set after the request is queued, so the minute's wait is already running when the answer
        // arrives.
        zorb::SetDeviceIdTimestamp(core.now);
        zorb::Value answer = zorb::Value::MakeDictionary();
        answer.SetNumber("resultCode", 0);
        if (row.field)
            answer.SetText("deviceId", row.field);
        zorb::HandleIdentityAnswer(zorb::MTX_STATE_GETVNDEVICEID, &answer, 0, waiting);
        EXPECT_TRUE(zorb::GetDeviceIdTimestamp().has_value());
        // Unset, empty and "0" all stand for having no device id, so any of the three is accepted.
        EXPECT_FALSE(controller.mVNDeviceId.has_value() && !controller.mVNDeviceId->empty() &&
                     *controller.mVNDeviceId != "0");
        ASSERT_FALSE(core.sink.events.empty());
        // Other events may come first, so only the last one is checked. It carries -1 although the
        // answer itself said 0.
        EXPECT_EQ(core.sink.events.back().event, zorb::Event_GetVNDeviceIdError);
        EXPECT_EQ(core.sink.events.back().data.TextOf("resultCode"), "-1");

        // Asked again within the minute, nothing is sent.
        controller.requestsQ.clear();
        zorb::GetVNDeviceIdFromServer("", "");
        EXPECT_TRUE(controller.requestsQ.empty());
    }
    // Ends the wait, which would otherwise hold back device-id requests in later tests.
    zorb::SetDeviceIdTimestamp(std::nullopt);
}

} // namespace
