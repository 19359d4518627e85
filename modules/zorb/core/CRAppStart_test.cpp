// The start-up refresh over a scripted wire: which requests it sends for
// each run of answers, where it ends, and what it holds back meanwhile.
#include "zorb/core/CRAppStart.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbSocial.h"

#include "FakeZorbSocial.h"
#include "ObservedAppStart.h"
#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace app_start_test {

using zorb::CRAppStart;
using zorb::Value;
using Answer = zt::ScriptedZorbWire::Answer;

constexpr int kDirection = zorb::MTX_STATE_GETHWID;
constexpr int kSwitches = zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES;
constexpr int kValidate = zorb::MTX_STATE_VALIDATE_DEVICEID;
constexpr int kFetch = zorb::MTX_STATE_GETVNDEVICEID;
constexpr int kLatestUid = zorb::MTX_STATE_GETLATESTVNUID;
constexpr int kAnonUid = zorb::MTX_STATE_GETANONVNUID;

constexpr int kRefreshId = 500;

// The process's one lazy start of the SDK (which begins a refresh of its
// own) has run before the harness makes the core fresh.
struct StartedOnce {
    StartedOnce() { zorb::CheckMTXController(); }
};
struct AppStartCore {
    StartedOnce started;
    zt::ZorbCoreHarness core;
};

Value Code(int code)
{
    Value data = Value::MakeDictionary();
    data.SetText("resultCode", std::to_string(code));
    return data;
}

// Runs one refresh to its end; the final state, -1 when it never ended.
int RunAppStart(zt::ZorbCoreHarness& core)
{
    int finalState = -1;
    zt::ObservedAppStart::Start(&finalState, kRefreshId);
    for (int pass = 0; pass < 400 && finalState == -1; ++pass) {
        core.Ticks(1);
        core.Advance(0.05);
    }
    return finalState;
}

TEST(AppStart, EachRunOfAnswersSendsItsStepsAndEndsInItsState)
{
    struct Row {
        const char* name;
        bool deviceIdHeld;
        bool userIdKnown;
        std::vector<std::pair<int, Answer>> answers;  // in the order they are taken
        std::vector<int> sent;
        int finalState;
    };
    const Answer direction{308, Value()};
    const Answer switches{300, Value()};
    const Answer validated{zorb::Event_ValidateDeviceIdDone, Code(0)};
    const Answer fetched{zorb::Event_GetVNDeviceIdDone, Code(0)};
    const Answer fetchFailed{zorb::Event_GetVNDeviceIdError, Code(-10001)};
    const Answer latestUid{zorb::Event_GetLatestVNMobileIdDone, Code(0)};
    const std::vector<Row> rows = {
        {"a held device id, no user id", true, false,
         {{kDirection, direction}, {kSwitches, switches}, {kValidate, validated}, {kLatestUid, latestUid},
          {kDirection, direction}},
         {kDirection, kSwitches, kValidate, kLatestUid, kDirection}, CRAppStart::kDone},
        {"a held device id and a known user id", true, true,
         {{kDirection, direction}, {kSwitches, switches}, {kValidate, validated}},
         {kDirection, kSwitches, kValidate}, CRAppStart::kDone},
        // (The whole way with a fetched id runs against the dev services,
        // whose answer stores the id the user-id request then carries.)
        {"no device id: fetched", false, true, {{kDirection, direction}, {kSwitches, switches}, {kFetch, fetched}},
         {kDirection, kSwitches, kFetch}, CRAppStart::kDone},
        {"a failed fetch is tried once more", false, true,
         {{kDirection, direction}, {kSwitches, switches}, {kFetch, fetchFailed}, {kFetch, fetched}},
         {kDirection, kSwitches, kFetch, kFetch}, CRAppStart::kDone},
        {"two failed fetches", false, true,
         {{kDirection, direction}, {kSwitches, switches}, {kFetch, fetchFailed}, {kFetch, fetchFailed}},
         {kDirection, kSwitches, kFetch, kFetch}, CRAppStart::kFailed},
        {"a failed validation is tried once more", true, true,
         {{kDirection, direction}, {kSwitches, switches}, {kValidate, {zorb::Event_ValidateDeviceIdError, Code(-5)}},
          {kValidate, validated}},
         {kDirection, kSwitches, kValidate, kValidate}, CRAppStart::kDone},
        {"two failed validations", true, true,
         {{kDirection, direction}, {kSwitches, switches},
          {kValidate, {zorb::Event_ValidateDeviceIdError, Code(-10001)}},
          {kValidate, {zorb::Event_ValidateDeviceIdError, Code(-10001)}}},
         {kDirection, kSwitches, kValidate, kValidate}, CRAppStart::kFailed},
        {"a device id the server does not know", true, true,
         {{kDirection, direction}, {kSwitches, switches},
          {kValidate, {zorb::Event_ValidateDeviceIdError, Code(-20093)}}, {kFetch, fetched}},
         {kDirection, kSwitches, kValidate, kFetch}, CRAppStart::kDone},
        {"failed switches still lead to the device id", true, true,
         {{kDirection, direction}, {kSwitches, {301, Value()}}, {kValidate, validated}},
         {kDirection, kSwitches, kValidate}, CRAppStart::kDone},
        {"a failed direction", true, false, {{kDirection, {309, Value::MakeText("-5")}}}, {kDirection},
         CRAppStart::kFailed},
        {"a server error on the switches", true, false,
         {{kDirection, direction}, {kSwitches, {zorb::Event_ServerError, Value()}}}, {kDirection, kSwitches},
         CRAppStart::kServerError},
        {"no user id to be had", true, false,
         {{kDirection, direction}, {kSwitches, switches}, {kValidate, validated},
          {kLatestUid, {zorb::Event_GetLatestVNMobileIdError, Code(-10001)}}},
         {kDirection, kSwitches, kValidate, kLatestUid}, CRAppStart::kFailed},
        {"the second direction's failure still ends it done", true, false,
         {{kDirection, direction}, {kSwitches, switches}, {kValidate, validated}, {kLatestUid, latestUid},
          {kDirection, {309, Value()}}},
         {kDirection, kSwitches, kValidate, kLatestUid, kDirection}, CRAppStart::kDone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppStartCore fixture;
        zt::ZorbCoreHarness& core = fixture.core;
        if (!row.deviceIdHeld)
            zorb::CoreController::Get().mVNDeviceId.reset();
        if (row.userIdKnown)
            zorb::mtxUserInfo().m_VNUID = "900000001";
        for (const auto& [state, answer] : row.answers)
            core.wire.answersInOrder[state].push_back(answer);
        EXPECT_EQ(RunAppStart(core), row.finalState);
        EXPECT_EQ(core.wire.SentStates(), row.sent);
        EXPECT_TRUE(CRAppStart::isPauseRequestQueuePhaseFinished());
        EXPECT_EQ(CRAppStart::getAppStartInstanceCount(), 0);
        // The caller named no events: nothing reaches an owner for the
        // refresh itself.
        for (const auto& event : core.sink.events)
            EXPECT_NE(event.requestId, kRefreshId) << event.event;
    }
}

// Both codes lead straight to a fetch; only the refusal for good drops the
// cached id (the other keeps it until a new one is stored).
TEST(AppStart, ARefusedDeviceIdIsReplacedAndOnlyARevokedOneLosesItsCachedCopy)
{
    for (const auto& [code, dropped] : {std::pair{-20093, false}, std::pair{-20094, true}}) {
        SCOPED_TRACE(code);
        AppStartCore fixture;
        zt::ZorbCoreHarness& core = fixture.core;
        zorb::CoreController& controller = zorb::CoreController::Get();
        controller.storeVNDeviceId("OLDDEVICEID");
        zorb::mtxUserInfo().m_VNUID = "900000001";
        core.wire.answers[kDirection] = {308, Value()};
        core.wire.answers[kSwitches] = {300, Value()};
        core.wire.answers[kValidate] = {zorb::Event_ValidateDeviceIdError, Code(code)};
        core.wire.answers[kFetch] = {zorb::Event_GetVNDeviceIdDone, Code(0)};
        EXPECT_EQ(RunAppStart(core), CRAppStart::kDone);
        EXPECT_EQ(core.wire.SentStates(), (std::vector<int>{kDirection, kSwitches, kValidate, kFetch}));
        EXPECT_EQ(controller.mVNDeviceId.has_value(), !dropped);
        EXPECT_EQ(controller.getCachedVNDeviceId().has_value(), !dropped);
    }
}

TEST(AppStart, AStartedSocialModuleWithoutAUserAsksForAnAnonymousUserId)
{
    AppStartCore fixture;
    zt::ZorbCoreHarness& core = fixture.core;
    zt::FakeZorbSocial social([&core] { return core.now; });
    social.started = true;
    social.loggedIn = false;
    zorb::SetZorbSocial(&social);
    core.wire.answers[kDirection] = {308, Value()};
    core.wire.answers[kSwitches] = {300, Value()};
    core.wire.answers[kValidate] = {zorb::Event_ValidateDeviceIdDone, Code(0)};
    core.wire.answers[kAnonUid] = {zorb::Event_GetAnonVNMobileIdDone, Value::MakeText("900000002")};
    EXPECT_EQ(RunAppStart(core), CRAppStart::kDone);
    EXPECT_EQ(core.wire.SentStates(), (std::vector<int>{kDirection, kSwitches, kValidate, kAnonUid, kDirection}));
    zorb::SetZorbSocial(nullptr);
}

// Answers of the same kinds under other request ids (the auto-login's user
// id, a direction another request brought in) move the refresh on as its
// own do; under other ids, other answers do not.
TEST(AppStart, DirectionAndUserIdAnswersCountUnderAnyRequestId)
{
    AppStartCore fixture;
    zt::ZorbCoreHarness& core = fixture.core;
    zorb::mtxUserInfo().m_VNUID.clear();
    int finalState = -1;
    CRAppStart* chain = zt::ObservedAppStart::Start(&finalState, kRefreshId);
    const auto until = [&core](auto done) {
        for (int pass = 0; pass < 100 && !done(); ++pass)
            core.Advance(0.05);
        return done();
    };
    ASSERT_TRUE(until([&] { return chain->m_State == CRAppStart::kWaitDirection; }));
    EXPECT_FALSE(CRAppStart::isPauseRequestQueuePhaseFinished());
    const int other = chain->m_PendingRequestId + 100;
    zorb::MTX_Events_Send_By_CRManager(308, other, Value(), true);
    ASSERT_TRUE(until([&] { return chain->m_State == CRAppStart::kWaitSwitches; }));
    // Switches answered under another id are not this refresh's.
    zorb::MTX_Events_Send_By_CRManager(300, other, Value(), true);
    EXPECT_EQ(chain->m_State, CRAppStart::kWaitSwitches);
    zorb::MTX_Events_Send_By_CRManager(300, chain->m_PendingRequestId, Value(), true);
    ASSERT_TRUE(until([&] { return chain->m_State == CRAppStart::kWaitValidate; }));
    EXPECT_FALSE(CRAppStart::isPauseRequestQueuePhaseFinished());
    EXPECT_EQ(CRAppStart::getAppStartPendingRequestId(), chain->m_PendingRequestId);
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_ValidateDeviceIdDone, chain->m_PendingRequestId, Code(0), true);
    ASSERT_TRUE(until([&] { return chain->m_State == CRAppStart::kWaitUserId; }));
    EXPECT_TRUE(CRAppStart::isPauseRequestQueuePhaseFinished());
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_GetLatestVNMobileIdDone, other, Code(0), true);
    ASSERT_TRUE(until([&] { return chain->m_State == CRAppStart::kWaitDirectionAgain; }));
    zorb::MTX_Events_Send_By_CRManager(308, other, Value(), true);
    ASSERT_TRUE(until([&] { return finalState != -1; }));
    EXPECT_EQ(finalState, CRAppStart::kDone);
    EXPECT_EQ(CRAppStart::GetRunning(), nullptr);
}

// While the refresh has not passed its device-id steps, a request that
// needs the device id waits in the queue; it goes once they are passed.
TEST(AppStart, RequestsThatNeedTheDeviceIdWaitForItsDeviceIdSteps)
{
    AppStartCore fixture;
    zt::ZorbCoreHarness& core = fixture.core;
    // The wire as the request engine is: the refresh's own state decides.
    struct AppStartWire : zt::ScriptedZorbWire {
        bool IsAppStartInPausedPhase() override { return !CRAppStart::isPauseRequestQueuePhaseFinished(); }
        int GetAppStartPendingRequestId() override { return CRAppStart::getAppStartPendingRequestId(); }
    } wire;
    zorb::SetZorbWire(&wire);
    wire.answers[kDirection] = {308, Value()};
    wire.answers[kSwitches] = {300, Value()};
    // The validation's answer is left to the test (an event nobody waits
    // for frees the queue).
    wire.answers[kValidate] = {zorb::Event_None, Value()};
    int finalState = -1;
    CRAppStart* chain = zt::ObservedAppStart::Start(&finalState, kRefreshId);
    const auto run = [&core](int passes, auto done) {
        for (int pass = 0; pass < passes && !done(); ++pass) {
            core.Ticks(1);
            core.Advance(0.05);
        }
        return done();
    };
    ASSERT_TRUE(run(200, [&] { return wire.SentStates().size() == 3 && core.wire.sent.empty(); }));
    ASSERT_EQ(chain->m_State, CRAppStart::kWaitValidate);
    const int waiting = zorb::GetLatestUId();
    EXPECT_FALSE(run(40, [&] { return wire.SentStates().size() > 3; }));
    EXPECT_EQ(wire.SentStates(), (std::vector<int>{kDirection, kSwitches, kValidate}));
    zorb::MTX_Events_Send_By_CRManager(zorb::Event_ValidateDeviceIdDone, chain->m_PendingRequestId, Code(0), true);
    ASSERT_TRUE(run(200, [&] { return wire.SentStates().size() > 3 && finalState != -1; }));
    EXPECT_EQ(wire.sent.back().TextOf("requestId"), std::to_string(waiting));
    // The user id is on its way already: the refresh asks no second time.
    EXPECT_EQ(finalState, CRAppStart::kDone);
    EXPECT_EQ(wire.SentStates(), (std::vector<int>{kDirection, kSwitches, kValidate, kLatestUid}));
    zorb::SetZorbWire(&core.wire);
}

} // namespace app_start_test
