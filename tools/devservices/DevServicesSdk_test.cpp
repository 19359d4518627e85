// The SDK's request engine against the dev services in this process: the
// request the engine builds reaches the services' SDK routes, and their
// answer comes back as the engine's response entry.
#include "DevServicesRouter.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/social/KotanFlatInterface.h"
#include "zorb/social/KotanSocial.h"
#include "zorb/social/VNMTX_KOTANData.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"

#include "HttpService.h"
#include "qf/NotificationCenter.h"
#include "ObservedAppStart.h"
#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zt {
namespace {

// The process's one lazy start of the SDK (which sets the default addresses
// and begins a refresh of its own) has run before the harness makes the core
// fresh.
struct StartedOnce {
    // The call is made for its side effect alone. The type exists so that a member of it can place
    // that call at a chosen point in a constructor's order.
    StartedOnce() { zorb::CheckMTXController(); }
};

// The services of an answers folder on a loopback port, and the core on the
// request engine with its director there.
class EngineAtServices {
public:
    // Starts the services first, because the director's address needs the port they were given.
    // The engine is then emptied and installed as the core's wire, in place of the harness's
    // scripted one. A gtest ASSERT cannot stand in a constructor, so success is left in m_Started
    // for the test to assert before anything else.
    explicit EngineAtServices(const std::string& answers) : m_Router(answers)
    {
        std::string error;
        // Port 0 asks the system for any free port, so test processes running side by side do not
        // collide. The real number is read back below with GetPort.
        m_Started = m_Service.Start(
            0,
            [this](const HttpRequest& request) {
                {
                    // The inner braces let the lock go before Route runs. Paths() therefore waits
                    // for a push_back at most, not for a whole answer, and the router does its own
                    // locking.
                    std::lock_guard<std::mutex> lock(m_PathsLock);
                    m_Paths.push_back(request.GetPath());
                }
                return m_Router.Route(request);
            },
            error);
        m_Base = "http://127.0.0.1:" + std::to_string(m_Service.GetPort());
        zorb::RequestEngine::Get().Reset();
        zorb::SetZorbWire(&zorb::RequestEngine::Get());
        // The addresses go back to the "dev" set before the director's is overridden; in the other
        // order the reset would undo the override. The remaining services keep their "dev"
        // addresses until a direction answer or the test itself points them here.
        zorb::ResetServerAddresses("dev");
        // A service that did not start leaves m_Started false, and the && then skips setting an
        // address built from a useless port.
        m_Started = m_Started && zorb::SetServerBase(zorb::ZorbService::Director, m_Base);
        // The controller is one object for the whole process, so requests or responses left in its
        // queues would be counted by the size checks of this test.
        zorb::CoreController::Get().requestsQ.clear();
        zorb::CoreController::Get().responseQ.clear();
    }
    // The body runs while the members are still alive, so the wire handed back to the core is the
    // harness's own. The timer stops before the queues are cleared, so that its ticks do not work
    // on them in between.
    ~EngineAtServices()
    {
        zorb::CoreController& controller = zorb::CoreController::Get();
        controller.StopMTXTimer();
        controller.requestsQ.clear();
        controller.responseQ.clear();
        zorb::RequestEngine::Get().Reset();
        zorb::SetZorbWire(&core.wire);
        zorb::ResetServerAddresses("dev");
    }

    // The paths asked for, in order (the services answer on their own thread).
    std::vector<std::string> Paths()
    {
        // The result is a copy made under the lock, so a test can walk it while the service thread
        // goes on adding paths.
        std::lock_guard<std::mutex> lock(m_PathsLock);
        return m_Paths;
    }

    // The order of these members matters. This one is constructed before the harness, so the SDK's
    // lazy start cannot run later and overwrite the fresh core. The service comes after the
    // router, the lock and the paths that its handler uses, so it is destroyed before them.
    StartedOnce m_SdkStarted;
    ZorbCoreHarness core;
    DevServicesRouter m_Router;
    std::mutex m_PathsLock;
    std::vector<std::string> m_Paths;
    HttpService m_Service;
    bool m_Started = false;
    std::string m_Base;
};

// One request is carried by hand through each stage: the core queues it, the engine sends it, the
// services answer it, and the engine leaves a response entry. The controller's timer is not
// started here, so the test itself moves the record from the queue to the engine.
TEST(DevServicesSdk, TheEnginesDirectionRequestGetsTheServicesPointingBackAtThem)
{
    const std::string folder = MakeTempDir("answers");
    std::filesystem::create_directories(folder + "/sdk");
    std::ofstream(folder + "/sdk/direction.json") << "{\"resultCode\":0,\"serverData\":{\"confluo.user\":\"{base}\"}}";
    EngineAtServices services(folder);
    ASSERT_TRUE(services.m_Started);
    zorb::CoreController& controller = zorb::CoreController::Get();

    controller.iCurrState = zorb::MTX_STATE_GETHWID;
    zorb::PrepareAndQueueRequestForCurrentState(7, nullptr);
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    // The record is taken out into a local value before the queue is cleared, because front()
    // refers to an element that the clear destroys.
    zorb::Value record = controller.requestsQ.front().TakeRecord();
    controller.requestsQ.clear();
    ASSERT_TRUE(zorb::RequestEngine::Get().SendQueuedRequest(record));
    // The loop ends as soon as a response is queued. If none comes it gives up after 4000 passes,
    // and the size check below reports the failure instead of the test hanging.
    for (int pass = 0; pass < 4000 && controller.responseQ.empty(); ++pass)
        zorb::CoreNetwork::PumpTransfers(20);
    ASSERT_EQ(controller.responseQ.size(), 1u);
    const zorb::Value& answer = controller.responseQ.front();
    // Find gives a null pointer for a missing key, so this holds when the entry carries no "error"
    // at all.
    EXPECT_FALSE(answer.Find("error"));
    EXPECT_EQ(answer.TextOf("response"),
              "{\"resultCode\":0,\"serverData\":{\"confluo.user\":\"" + services.m_Base + "\"}}");
}

// The automatic log-in as the bridge's social start begins it, against the
// services' own answers: the director first (the SDK has no hardware id
// yet), then the device id and the latest user id, which is anonymous, so
// the log-in ends done at once without a social log-in.
TEST(DevServicesSdk, TheAutoLoginRunsToItsEndAgainstTheServices)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    ASSERT_TRUE(services.m_Started);
    ZorbCoreHarness& core = services.core;
    // The hardware id and the device id are cleared so that the log-in has to fetch both. Values
    // left from an earlier start would shorten the chain and the checks at the end would prove
    // nothing.
    zorb::mtxUserInfo().m_iHWID = 0;
    zorb::CoreController::Get().mVNDeviceId.reset();
    zorb::CoreController::Get().StartMTXTimer();

    zorb::StartVelora(false);
    EXPECT_TRUE(zorb::IsLoggingIn());
    // An error also ends the wait, so a failed log-in shows at once in the comparison of outcomes
    // rather than after all the passes.
    const auto ended = [&core] {
        for (const auto& event : core.sink.events)
            if (event.event == zorb::Event_AutoLoginDone || event.event == zorb::Event_AutoLoginError)
                return true;
        return false;
    };
    // Both halves of a pass are needed: PumpTransfers moves the network, and Advance moves the
    // harness's clock, on which the controller's timer depends. 4000 passes of 0.05 allow up to
    // 200 units of that clock.
    for (int pass = 0; pass < 4000 && !ended(); ++pass) {
        zorb::CoreNetwork::PumpTransfers(20);
        core.Advance(0.05);
    }
    ASSERT_TRUE(ended());
    std::vector<int> outcome;
    // This picks out the log-in's events by number and relies on Started being the lowest and
    // Canceled the highest of them. A second start, an error or a cancel would land in the list
    // and break the comparison, which accepts one start followed by one done.
    for (const auto& event : core.sink.events)
        if (event.event >= zorb::Event_AutoLoginStarted && event.event <= zorb::Event_AutoLoginCanceled)
            outcome.push_back(event.event);
    EXPECT_EQ(outcome, (std::vector<int> {zorb::Event_AutoLoginStarted, zorb::Event_AutoLoginDone}));
    // The director's ids, the device id and the user id were taken on the
    // way.
    EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, 4242);
    // value_or turns a missing id into an empty text, so its absence fails as an ordinary mismatch
    // instead of throwing.
    EXPECT_EQ(zorb::CoreController::Get().mVNDeviceId.value_or(""), "DEV0000000000000000000000000000000000000001");
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "900000001");
    EXPECT_FALSE(zorb::IsLoggingIn());
    EXPECT_EQ(zorb::GetAutoLoginRequestId(), -1);
}

// The start-up refresh against the services: each row's answers folder is
// the shipped one with the validation's answer replaced where it says.
TEST(DevServicesSdk, TheStartUpRefreshRunsItsStepsAgainstTheServices)
{
    // A row gives what the client holds at the start and what the services say about it, then the
    // exact requests, the state the refresh ends in and the device id left behind.
    struct Row {
        const char* name;
        const char* cachedDeviceId;  // null: none held
        const char* validation;      // null: the shipped answer
        std::vector<std::string> paths;
        int finalState;
        const char* deviceIdAfter;
    };
    const std::string direction = "/director/api/iphone/getDirectionByBundle";
    const std::string switches = "/director/api/core/getSwitchesBasedOnSellId";
    const std::string validate = "/user/api/iphone/validateDeviceID";
    const std::string fetch = "/user/api/iphone/getDeviceID";
    const std::string latest = "/user/api/iphone/getLatestUid";
    const char* shipped = "DEV0000000000000000000000000000000000000001";
    // With "-20094" the held id is given up, so getDeviceID follows and the shipped id replaces
    // the "OLD" one. With "-10001" the validation is asked once more, then the refresh stops in
    // state 14 with the held id kept. The runs that succeed end in 13 and ask for the direction at
    // both ends.
    const std::vector<Row> rows = {
        {"a held device id", shipped, nullptr, {direction, switches, validate, latest, direction}, 13, shipped},
        {"no device id", nullptr, nullptr, {direction, switches, fetch, latest, direction}, 13, shipped},
        {"a revoked device id", "OLD0000000000000000000000000000000000000009", "{\"resultCode\":-20094}",
         {direction, switches, validate, fetch, latest, direction}, 13, shipped},
        {"a validation failing twice", shipped, "{\"resultCode\":-10001}", {direction, switches, validate, validate},
         14, shipped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new folder for every row keeps one row's replaced validation answer out of the next
        // row and out of the shipped answers.
        const std::string folder = MakeTempDir("answers");
        // Without the recursive option the copy creates the folder and takes the files directly in
        // it, not its subfolders. The destination "sdk" must not exist beforehand for this to be a
        // plain copy into a new folder.
        std::filesystem::copy(std::string(ZT_SHIPPED_ANSWERS) + "/sdk", folder + "/sdk");
        if (row.validation)
            std::ofstream(folder + "/sdk/validate_device_id.json", std::ios::trunc) << row.validation;
        EngineAtServices services(folder);
        ASSERT_TRUE(services.m_Started);
        zorb::CoreController& controller = zorb::CoreController::Get();
        // The core's user info and controller outlive a row, so both ids are reset before the
        // row's own device id, if it has one, is stored. A hardware id of 0 is what makes the
        // direction the first request.
        zorb::mtxUserInfo().m_iHWID = 0;
        controller.mVNDeviceId.reset();
        if (row.cachedDeviceId)
            controller.storeVNDeviceId(row.cachedDeviceId);
        controller.StartMTXTimer();

        // -1 means that the refresh has not ended. The observer is given the variable's address,
        // and the loop below watches it for the state the refresh finishes in.
        int finalState = -1;
        ObservedAppStart::Start(&finalState, controller.getNextRequestId());
        for (int pass = 0; pass < 4000 && finalState == -1; ++pass) {
            zorb::CoreNetwork::PumpTransfers(20);
            services.core.Advance(0.05);
        }
        EXPECT_EQ(finalState, row.finalState);
        // The whole list is compared, so a request too many, one missing or two swapped fails the
        // row. The "/user/" paths also show that the direction's addresses were taken up, since
        // the harness itself pointed just the director here.
        EXPECT_EQ(services.Paths(), row.paths);
        EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, 4242);
        EXPECT_EQ(controller.mVNDeviceId.value_or(""), row.deviceIdAfter);
        // In the failing row getLatestUid is not reached, so the user id stays empty although the
        // hardware id was already taken from the direction.
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, row.finalState == 13 ? "900000001" : "");
        // The pause of the request queue must be over after a failed refresh too, or later
        // requests would stay held back.
        EXPECT_TRUE(zorb::CRAppStart::isPauseRequestQueuePhaseFinished());
    }
}

// The back-end's answers of the shipped services, through the engine and
// its answer handling: the token's expiry, the friends' stats in rank
// order, the steps that continue under the same request, the IP location.
TEST(DevServicesSdk, TheBackEndsShippedAnswersReachTheirEvents)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    ASSERT_TRUE(services.m_Started);
    // No direction is fetched in this test, so the back-end's address has to be set by hand.
    ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::Ruckus, services.m_Base));
    zorb::CoreController& controller = zorb::CoreController::Get();
    zorb::ISocialInfo& social = *zorb::GetSocialInfo();
    social.friendsArray.clear();
    // The friends are put in as 5003, 5001, 5002 on purpose. The expected rank order below differs
    // from this, so it cannot come from simply walking the array.
    for (const char* id : {"5003", "5001", "5002"}) {
        zorb::SocialUser user;
        user.ruckusUserId = id;
        social.friendsArray.push_back(user);
    }
    social.friendsList = "5001,5002,5003";
    // Takes one state through the full round: the core builds the request, the engine sends it,
    // and the response goes back into the core's handling, which reports events or queues a next
    // step. It gives false unless exactly one request and exactly one response appear, so the
    // request queue must be empty when it is called.
    const auto answer = [&](int state, int requestId) {
        controller.iCurrState = state;
        zorb::GetGlobalRequestParams().SetText("ruckusUserId", "5001");
        zorb::PrepareAndQueueRequestForCurrentState(requestId, nullptr);
        if (controller.requestsQ.size() != 1)
            return false;
        zorb::Value record = controller.requestsQ.front().TakeRecord();
        controller.requestsQ.clear();
        if (!zorb::RequestEngine::Get().SendQueuedRequest(record))
            return false;
        for (int pass = 0; pass < 4000 && controller.responseQ.empty(); ++pass)
            zorb::CoreNetwork::PumpTransfers(20);
        if (controller.responseQ.size() != 1)
            return false;
        // The response is copied out and the queue emptied before the handling runs, so the next
        // round's count starts from nothing.
        zorb::Value response = controller.responseQ.front();
        controller.responseQ.clear();
        return zorb::RequestEngine::Get().SendQueuedResponse(response);
    };
    // The loop has no break, so the latest event of the request wins. The pointer leads into the
    // sink's own list, which is why the tests ask again after each round instead of keeping it.
    const auto last = [&services](int requestId) {
        const RecordingZorbSink::Event* found = nullptr;
        for (const auto& event : services.core.sink.events)
            if (event.requestId == requestId)
                found = &event;
        return found;
    };

    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_RUCKUS_TOKEN, 31));
    ASSERT_NE(last(31), nullptr);
    EXPECT_EQ(last(31)->event, 286);
    EXPECT_EQ(last(31)->data.TextOf("secondsToExpiration"), "45000");

    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_STATS_LIST, 32));
    ASSERT_NE(last(32), nullptr);
    ASSERT_EQ(last(32)->event, zorb::Event_GetFriendsScoresDone);
    std::vector<std::string> ranks;
    // Each record is written as id and rank, such as "5001@1", so one comparison checks the users,
    // their ranks and their order together.
    for (const zorb::Value& record : last(32)->data.Find("leaderkey")->Elements())
        ranks.push_back(record.TextOf("ruckusUserId") + "@" + record.TextOf("rank"));
    EXPECT_EQ(ranks, (std::vector<std::string>{"5001@1", "5002@2", "5003@3"}));

    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_STATS, 33));
    // The answer to GET_STATS does not finish the request: its handling queues the next step under
    // the same id, 33. The test checks that step and then drops it, because answer() builds the
    // same request itself and insists on a queue of one.
    ASSERT_EQ(controller.requestsQ.size(), 1u);
    EXPECT_EQ(controller.requestsQ.front().State(), zorb::MTX_STATE_POST_USER_LIST_STATS);
    EXPECT_EQ(controller.requestsQ.front().RequestId(), 33);
    controller.requestsQ.clear();
    ASSERT_TRUE(answer(zorb::MTX_STATE_POST_USER_LIST_STATS, 33));
    EXPECT_FALSE(controller.bResponseInPending);
    // The leaderboard is kept under the id of the request that asked for it, so 33 finds it here,
    // and its records are then found by user id.
    ASSERT_NE(social.getLeaderboard(33), nullptr);
    EXPECT_EQ(social.getLeaderboard(33)->Find("900000002")->TextOf("metadata"), "level=12&zebs=4");

    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_ACHIEVEMENT_TYPES, 34));
    EXPECT_EQ(social.achievementTypes.Size(), 2u);
    // Whatever the types' answer queued as its next step is dropped, so that the list request of
    // the next line is alone in the queue.
    controller.requestsQ.clear();
    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_ACHIEVEMENTS_LIST, 34));
    ASSERT_NE(last(34), nullptr);
    EXPECT_EQ(last(34)->event, zorb::Event_GetAchievementsDone);
    EXPECT_TRUE(last(34)->data.Find("achievementList")->At(0)->Find("userHasAchievement")->AsBool());

    ASSERT_TRUE(answer(zorb::MTX_STATE_GET_IPLOCATION, 35));
    ASSERT_NE(last(35), nullptr);
    EXPECT_EQ(last(35)->event, 290);
    // The location's event carries the country as a bare text, not as a dictionary with a key.
    EXPECT_EQ(last(35)->data.AsText(), "PT");

    // The back-end user the services make and then find is the number alone.
    for (const auto& [state, requestId, event] : {std::tuple{zorb::MTX_STATE_POST_USER, 36, 284},
                                                  std::tuple{zorb::MTX_STATE_GET_USER_INDIRECT, 37, 282}}) {
        // The creation has to come before the lookup, because the lobby finds only users made by a
        // creation. Both rounds give the same application and user id, so they name the same user.
        // A fresh router numbers its users from 1, hence "1" in both answers.
        zorb::Value& params = zorb::GetGlobalRequestParams();
        params.SetText("application", "zorb");
        params.SetText("applicationUserId", "player-36");
        params.SetText("authMethod", "zorb");
        ASSERT_TRUE(answer(state, requestId)) << state;
        ASSERT_NE(last(requestId), nullptr) << state;
        EXPECT_EQ(last(requestId)->event, event);
        EXPECT_EQ(last(requestId)->data.TextOf("ruckusUserId"), "1") << state;
    }
    // The manager of chained requests is one instance for the process, so it is destroyed here and
    // not left to the tests that follow.
    zorb::ChainedRequestManager::destroyInstance();
}

// An e-mail log-in against the services' identity routes through the social
// identity module: the chain ends logged in with the account's token, the
// friend-id answer fills the social cache, and a cache read afresh from
// "kotanCache" (as the next run's start reads it) still holds the ids.
// The identity module installed as the core's social module for a test.
struct InstalledSocial {
    // Installing in the constructor and removing in the destructor covers the early return of a
    // failed ASSERT. Tests declare it after the services, so the module is removed while the
    // harness and the services still exist.
    InstalledSocial() { zorb::SetZorbSocial(&zorb::KotanSocial::Get()); }
    ~InstalledSocial() { zorb::SetZorbSocial(nullptr); }
    // A copy would remove the module when it was destroyed, while the first object still counted
    // on it, so copying is ruled out.
    InstalledSocial(const InstalledSocial&) = delete;
    InstalledSocial& operator=(const InstalledSocial&) = delete;
};

// Whether the core reported one of these events.
bool EventSeen(const ZorbCoreHarness& core, std::initializer_list<int> wanted)
{
    // The search covers all the events the sink holds, including those of earlier steps. It suits
    // events that a test expects once; a step that may repeat has to be told apart by its request
    // id.
    for (const auto& event : core.sink.events)
        for (int one : wanted)
            if (event.event == one)
                return true;
    return false;
}

// Lets the transfers and the main thread run until `done` holds (a bounded
// number of turns).
bool PumpUntil(ZorbCoreHarness& core, const std::function<bool()>& done)
{
    // The condition is tested before the first pass, so one that already holds costs no pumping.
    // It is evaluated again for the return value, so it has to stand being called after it has
    // become true.
    for (int pass = 0; pass < 4000 && !done(); ++pass) {
        zorb::CoreNetwork::PumpTransfers(20);
        core.Advance(0.05);
    }
    return done();
}

// Every service at the services, the identity module started and Ann logged
// in to the social platform through the account chains' log-in by e-mail.
void LogInAnnAtServices(EngineAtServices& services)
{
    // A failed ASSERT leaves this function but not its caller, so tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The steps read the harness's event sink, so a test may detach that
    // sink only after this function has returned.
    ASSERT_TRUE(services.m_Started);
    ZorbCoreHarness& core = services.core;
    // Setting all the addresses here means that no step depends on a direction answer having
    // arrived first. The cast relies on the services being numbered from 0 without gaps.
    for (int service = 0; service < zorb::kZorbServiceCount; ++service)
        ASSERT_TRUE(zorb::SetServerBase(static_cast<zorb::ZorbService>(service), services.m_Base));
    zorb::CoreController::Get().StartMTXTimer();

    // The identity module's start without the back-end's social log-in,
    // whose indirect user lookup the services do not answer; its automatic
    // log-in of the services' anonymous device user ends at once.
    zorb::StartVelora(false);
    ASSERT_TRUE(
        PumpUntil(core, [&] { return EventSeen(core, {zorb::Event_AutoLoginDone, zorb::Event_AutoLoginError}); }));

    // The call returns the id of the request it began, and a negative value means that none was
    // started.
    ASSERT_GE(zorb::AuthenticateKotanUser("ann@zebtown.test", "zebs-rule"), 0);
    // Either event ends the wait, but only 169 passes the next line. Waiting for both makes a
    // refused log-in fail at once, where waiting for 169 alone would use up all the passes.
    ASSERT_TRUE(PumpUntil(core, [&] { return EventSeen(core, {169, 168}); })) << "the log-in never ended";
    ASSERT_TRUE(EventSeen(core, {169}));
    ASSERT_TRUE(zorb::MTXKOTAN_IsLoggedIn());
}

TEST(DevServicesSdk, AnEmailLogInEndsLoggedInAndItsFriendIdsOutliveARestart)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    EXPECT_EQ(zorb::MTXKOTAN_GetAuthTokenString().value_or(""), "auth-ann-1");

    ASSERT_GE(zorb::MTXKOTAN_GetFriendIdListPrivate(), 0);
    // The wait watches the social cache and not an event, because it is the filled cache that the
    // next steps read and save.
    ASSERT_TRUE(PumpUntil(core, [] { return zorb::ZorbSocial().getFriendIdList().has_value(); }));
    const std::vector<std::string> friends = {"1002", "1003", "1007"};
    EXPECT_EQ(zorb::ZorbSocial().getFriendIdList().value(), friends);

    zorb::ZorbSocial().SaveSocialCache();
    // This is a separate object which has seen none of the answers, so the ids it holds after
    // load() can come only from what SaveSocialCache wrote.
    zorb::VNMTX_KOTANData restarted;
    ASSERT_TRUE(restarted.load());
    EXPECT_EQ(restarted.getFriendIdList().value_or(std::vector<std::string>()), friends);
}

// The SDK itself, with an address book of the test's own.
class AddressBookSdk : public zorb::KOTAN_DataSdk {
public:
    explicit AddressBookSdk(std::vector<zorb::KOTAN_AddressBookPerson> people) : m_People(std::move(people)) {}
    // The status is fixed, so the search does not depend on the machine's own address book or on a
    // permission prompt.
    int AddressBookAuthorization() override { return 3; }
    std::optional<std::vector<zorb::KOTAN_AddressBookPerson>> AddressBookPeople() override { return m_People; }

private:
    std::vector<zorb::KOTAN_AddressBookPerson> m_People;
};

zorb::KOTAN_AddressBookPerson Person(const std::string& first, const std::string& last, const std::string& email,
                                     const std::string& phone = "")
{
    // An empty e-mail or phone leaves its list empty instead of adding an empty entry, so Cy has a
    // phone and no e-mail at all.
    zorb::KOTAN_AddressBookPerson person;
    person.firstName = first;
    person.lastName = last;
    if (!email.empty())
        person.emails = {email};
    if (!phone.empty())
        person.phones = {phone};
    return person;
}

// The names and statuses of a result list.
std::vector<std::string> NamesAndStatuses(const zorb::Value* list)
{
    // A missing list gives no rows and a missing status gives -1, so both show up as a mismatch in
    // the comparison. An entry reads as name and status, for example "Bo/3".
    std::vector<std::string> rows;
    if (list)
        for (const zorb::Value& entry : list->Elements())
            rows.push_back(entry.TextOf("mDisplayName") + "/" +
                           std::to_string(entry.Find("mFriendStatus") ? entry.Find("mFriendStatus")->AsInt() : -1));
    return rows;
}

TEST(DevServicesSdk, TheSocialScreensGetTheFriendListAndAnAddressBookSearchAfterTheLogIn)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));

    // From here the SDK's events reach their owners through the
    // switchboard, the data manager's among them.
    zorb::SetZorbEventSink(nullptr);
    zorb::KOTAN_DataManager::resetSharedInstance(std::make_unique<AddressBookSdk>(std::vector{
        Person("Bo", "Park", "bo@zebtown.test"), Person("Eve", "", "EVE@zebtown.test"),
        Person("Zed", "Quill", "zed@nowhere.test"), Person("Cy", "", "", "+15550104")}));
    struct Posted {
        std::string name;
        zorb::Value userInfo;
    };
    std::vector<Posted> posted;
    std::vector<qf::NotificationCenter::Token> tokens;
    for (const char* name : {"DM_MY_FRIENDS_DATA_RETRIEVED", "DM_FRIENDS_SEARCH_RETRIEVED"})
        tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
            name, [&posted](const qf::Notification& notification) {
                // The pointer form of any_cast gives null when the notification carries no Value,
                // and an empty Value is kept in that case. The notification is still counted, so
                // the wait ends and the checks on its contents fail.
                const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
                posted.push_back({notification.name, info ? *info : zorb::Value()});
            }));
    // This is declared after the list and the tokens, so it is destroyed first: the observers are
    // gone before the list they write to. It also runs when an ASSERT returns early, and it drops
    // the manager that holds the test's address book.
    struct Cleanup {
        std::vector<qf::NotificationCenter::Token>& tokens;
        ~Cleanup()
        {
            for (qf::NotificationCenter::Token token : tokens)
                qf::NotificationCenter::defaultCenter().removeObserver(token);
            zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        }
    } cleanup{tokens};
    // The reference is taken after the reset above, since an earlier one would refer to the
    // replaced instance.
    zorb::KOTAN_DataManager& manager = *zorb::KOTAN_DataManager::getSharedInstance();

    manager.fetchMyFriends();
    ASSERT_TRUE(PumpUntil(core, [&] { return !posted.empty(); })) << "the friend list never came";
    ASSERT_EQ(posted[0].name, "DM_MY_FRIENDS_DATA_RETRIEVED");
    const zorb::Value* friends = posted[0].userInfo.Find("fetchMyFriends");
    ASSERT_NE(friends, nullptr);
    const zorb::Value* has = friends->Find("resultHas");
    const zorb::Value* dontHave = friends->Find("resultDontHave");
    ASSERT_TRUE(has && dontHave);
    // The sum alone is checked because this test does not set which game is running, and the split
    // into the two groups depends on that.
    EXPECT_EQ(has->Size() + dontHave->Size(), 3u) << "Ann's three friends";

    // Without the clear, the friend list's notification would satisfy the next wait before the
    // search had answered.
    posted.clear();
    // Kind 0 searches the address book and needs no parameters, so the dictionary is empty.
    manager.fetchSearchFriendsResult(0, zorb::Value::MakeDictionary());
    ASSERT_TRUE(PumpUntil(core, [&] { return !posted.empty(); })) << "the search never answered";
    // One notification carries everything: the friend list and the invitations arrive as further
    // keys of the search's user info, not as notifications of their own.
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].name, "DM_FRIENDS_SEARCH_RETRIEVED");
    const zorb::Value& info = posted[0].userInfo;
    // Signed in: the friend list and the sent invitations come with it.
    EXPECT_NE(info.Find("fetchMyFriends"), nullptr);
    EXPECT_NE(info.Find("fetchSentInvites"), nullptr);
    const zorb::Value* result = info.Find("fetchSearchFriendsResult:parameters:");
    ASSERT_NE(result, nullptr);
    // Bo is Ann's friend, Eve is on the platform, Zed and Cy are to invite.
    EXPECT_EQ(NamesAndStatuses(result->Find("resultInKotan")), (std::vector<std::string>{"Bo/3", "Eve/0"}));
    // Cy comes before Zed although the address book lists Zed first. Cy has no last name, so the
    // display name is the first name without a trailing space.
    EXPECT_EQ(NamesAndStatuses(result->Find("resultNotInKotan")),
              (std::vector<std::string>{"Cy/1", "Zed Quill/1"}));
}

// Follows a person from the search result to the friend request: the entry found by user name is
// turned into the type that addFriend takes, and its id must survive the conversion.
TEST(DevServicesSdk, APlatformNameSearchFindsThePersonAndTheFriendRequestToThemIsTaken)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    zorb::SetZorbEventSink(nullptr);
    // With null the test's own address book is not used; the next getSharedInstance supplies a
    // manager again.
    zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
    std::vector<std::pair<std::string, zorb::Value>> posted;
    std::vector<qf::NotificationCenter::Token> tokens;
    for (const char* name : {"DM_FRIENDS_SEARCH_RETRIEVED", "DM_ADD_FRIEND_FETCHED"})
        tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
            name, [&posted](const qf::Notification& notification) {
                const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
                posted.emplace_back(notification.name, info ? *info : zorb::Value());
            }));
    struct Cleanup {
        std::vector<qf::NotificationCenter::Token>& tokens;
        ~Cleanup()
        {
            for (qf::NotificationCenter::Token token : tokens)
                qf::NotificationCenter::defaultCenter().removeObserver(token);
            zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        }
    } cleanup{tokens};
    zorb::KOTAN_DataManager& manager = *zorb::KOTAN_DataManager::getSharedInstance();

    zorb::Value parameters = zorb::Value::MakeDictionary();
    parameters.SetText("username", "eve");
    // Kind 1 searches the platform by the "username" parameter, where kind 0 in the test above
    // reads the address book.
    manager.fetchSearchFriendsResult(1, parameters);
    ASSERT_TRUE(PumpUntil(core, [&] { return !posted.empty(); })) << "the search never answered";
    ASSERT_EQ(posted[0].first, "DM_FRIENDS_SEARCH_RETRIEVED");
    const zorb::Value* result = posted[0].second.Find("fetchSearchFriendsResult:parameters:");
    ASSERT_NE(result, nullptr);
    const zorb::Value* found = result->Find("resultInKotan");
    // The directory answers with the user name.
    ASSERT_EQ(NamesAndStatuses(found), (std::vector<std::string>{"eve/0"}));

    // The entry is converted before the list is cleared, because `found` points into posted[0] and
    // is of no use afterwards. The check above has shown that there is exactly one row, so front()
    // has an element.
    const zorb::KOTAN_SocialUserSearchResult eve = zorb::KOTAN_SocialUserSearchResult::fromValue(found->Elements().front());
    EXPECT_EQ(eve.mNodusId, "1005");
    posted.clear();
    manager.addFriend(eve);
    ASSERT_TRUE(PumpUntil(core, [&] { return !posted.empty(); })) << "the friend request never answered";
    ASSERT_EQ(posted[0].first, "DM_ADD_FRIEND_FETCHED");
    // The data layer answers "1" for a request the service took.
    const zorb::Value* added = posted[0].second.Find("addFriend:");
    ASSERT_NE(added, nullptr);
    // The type is checked first, because the answer has to be the text "1" and not the number 1.
    ASSERT_TRUE(added->IsText());
    EXPECT_EQ(added->AsText(), "1");
}

TEST(DevServicesSdk, TheInvitationAndPermissionTemplatesComeWithTheNamesTheyWereGiven)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    zorb::SetZorbEventSink(nullptr);
    zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
    std::vector<zorb::Value> posted;
    const qf::NotificationCenter::Token token = qf::NotificationCenter::defaultCenter().addObserver(
        "DM_GET_TEMPLATE_MESSAGE", [&posted](const qf::Notification& notification) {
            const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
            posted.push_back(info ? *info : zorb::Value());
        });
    struct Cleanup {
        qf::NotificationCenter::Token token;
        ~Cleanup()
        {
            qf::NotificationCenter::defaultCenter().removeObserver(token);
            zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        }
    } cleanup{token};
    struct Case {
        const char* label;
        const char* starts;  // the message's first characters
    };
    // The first four labels have texts of their own, with the given names filled in. The texts are
    // compared by their beginnings, so the rest of a shipped message can be reworded without
    // touching this table.
    const Case cases[] = {
        {"velora_invite_email", "Ann invites you to play Zebtown!"},
        {"velora_invite_sms", "Ann invites you to play Zebtown!"},
        {"velora_access_contacts_permissions", "Find your friends_Zebtown would like"},
        {"velora_access_gmail_permissions", "Find your web-mail friends_Zebtown would like"},
        // A template without a text of its own, or a name that is no file
        // name, gets the general one.
        {"velora_unknown", "Come and play Zebtown with me!"},
        {"../identity/accounts", "Come and play Zebtown with me!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The notification does not name the template it belongs to, so the list is emptied before
        // each request and the next arrival is taken as its answer.
        posted.clear();
        zorb::Value names = zorb::Value::MakeDictionary();
        names.SetText("USERNAME", "Ann");
        names.SetText("GAMENAME", "Zebtown");
        zorb::KOTAN_DataManager::getSharedInstance()->fetchTemplateMessage(c.label, names);
        ASSERT_TRUE(PumpUntil(core, [&] { return !posted.empty(); })) << "the template never came";
        const zorb::Value* text = posted[0].Find("fetchTemplateMessage:parameters:");
        ASSERT_TRUE(text && text->IsText());
        // The text is cut to the expected length before comparing. Since substr from 0 accepts a
        // count beyond the end, a message that is too short is simply unequal.
        EXPECT_EQ(text->AsText().substr(0, std::string(c.starts).size()), c.starts);
    }
}

// The Friends screen's loads at the services: the quick list with the
// app-user flags splits Ann's friends into those who have this game and
// those who have not, and the sent invitations hold the pending one.
TEST(DevServicesSdk, TheFriendsScreensLoadsSplitAnnsFriendsAndHoldHerPendingInvitation)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    zorb::SetZorbEventSink(nullptr);
    zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
    std::vector<std::pair<std::string, zorb::Value>> posted;
    std::vector<qf::NotificationCenter::Token> tokens;
    for (const char* name : {"DM_MY_FRIENDS_DATA_RETRIEVED", "DM_FRIENDS_SENT_INVITES_RETRIEVED"})
        tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
            name, [&posted](const qf::Notification& notification) {
                const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
                posted.emplace_back(notification.name, info ? *info : zorb::Value());
            }));
    struct Cleanup {
        std::vector<qf::NotificationCenter::Token>& tokens;
        ~Cleanup()
        {
            for (qf::NotificationCenter::Token token : tokens)
                qf::NotificationCenter::defaultCenter().removeObserver(token);
            zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        }
    } cleanup{tokens};
    zorb::KOTAN_DataManager& manager = *zorb::KOTAN_DataManager::getSharedInstance();

    // A missing list gives no names, so an absent group is reported as a mismatch and does not
    // crash the test.
    auto usernames = [](const zorb::Value* list) {
        std::vector<std::string> names;
        if (list)
            for (const zorb::Value& entry : list->Elements())
                names.push_back(entry.TextOf("username"));
        return names;
    };
    // This game, as the direction names it.
    zorb::mtxUserInfo().m_iAppProdId = 1001;
    // The product and sell ids must be set before the loads, since they tell which friends count
    // as having this game: bo and gus do, cy does not.
    zorb::mtxUserInfo().m_iAppSellId = 2001;
    // Both loads are started before the wait and their answers may come in either order. The loop
    // below therefore goes by the notification's name and not by its position.
    manager.fetchMyFriendsBatch();
    manager.fetchSentInvites();
    ASSERT_TRUE(PumpUntil(core, [&] { return posted.size() >= 2; })) << "the loads never answered";
    for (const auto& [name, info] : posted) {
        SCOPED_TRACE(name);
        if (name == "DM_MY_FRIENDS_DATA_RETRIEVED") {
            const zorb::Value* friends = info.Find("fetchMyFriends");
            ASSERT_NE(friends, nullptr) << zorb::MTX_DictionaryToPostData(info);
            EXPECT_EQ(usernames(friends->Find("resultHas")), (std::vector<std::string>{"bo", "gus"})) << zorb::MTX_DictionaryToPostData(info);
            EXPECT_EQ(usernames(friends->Find("resultDontHave")), (std::vector<std::string>{"cy"}));
        } else {
            EXPECT_EQ(usernames(info.Find("fetchSentInvites")), (std::vector<std::string>{"ida"})) << zorb::MTX_DictionaryToPostData(info);
        }
    }
}

// The data layer's loads and saves at the services after Ann's log-in, each
// notification the test waits for kept with its user info.
class DataLayerAtServices {
public:
    // Make this after the log-in: it detaches the harness's event sink, which the log-in steps
    // watch, so that the events reach the data manager instead. The observers are registered here,
    // ahead of any load the test starts.
    explicit DataLayerAtServices(std::initializer_list<const char*> names)
    {
        zorb::SetZorbEventSink(nullptr);
        zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
        for (const char* name : names)
            m_Tokens.push_back(qf::NotificationCenter::defaultCenter().addObserver(
                name, [this](const qf::Notification& notification) {
                    const zorb::Value* info = std::any_cast<zorb::Value>(&notification.userInfo);
                    posted.emplace_back(notification.name, info ? *info : zorb::Value());
                }));
    }
    // The observers hold a pointer to this object, so they are removed before its list is
    // destroyed.
    ~DataLayerAtServices()
    {
        for (qf::NotificationCenter::Token token : m_Tokens)
            qf::NotificationCenter::defaultCenter().removeObserver(token);
        zorb::KOTAN_DataManager::resetSharedInstance(nullptr);
    }
    // The observers captured this object's address, so a copy would receive no notifications and
    // would remove the first object's observers when destroyed.
    DataLayerAtServices(const DataLayerAtServices&) = delete;
    DataLayerAtServices& operator=(const DataLayerAtServices&) = delete;
    // Asks for the shared instance on each call, so no reference is held across a reset.
    zorb::KOTAN_DataManager& manager() { return *zorb::KOTAN_DataManager::getSharedInstance(); }

    std::vector<std::pair<std::string, zorb::Value>> posted;

private:
    std::vector<qf::NotificationCenter::Token> m_Tokens;
};

// The friend list asked with the usual user infos brings each friend's last
// login from the identity service's user infos, and none for the friend who
// never logged in.
TEST(DevServicesSdk, TheFriendListWithTheUsualUserInfosBringsTheLastLoginsOfAnnsFriends)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));

    // The harness's sink stays attached in this test, so the answer is read from the core's events
    // by its request id and not from a notification.
    const int requestId = zorb::GetFriendListWithInfo(zorb::SocialUserInfoRequest::init(), true);
    ASSERT_GE(requestId, 0);
    std::optional<zorb::Value> friends;
    // The list is copied out of the event while waiting. Event 103 also ends the wait, and since
    // no list is held then, the check after it fails at once.
    ASSERT_TRUE(PumpUntil(core, [&] {
        for (const auto& event : core.sink.events)
            if (event.requestId == requestId && event.event == 104 && event.data.Find("friendsList"))
                friends = *event.data.Find("friendsList");
        return friends || EventSeen(core, {103});
    })) << "the friend list never came";
    ASSERT_TRUE(friends);
    std::vector<std::string> logins;
    for (const zorb::Value& entry : friends->Elements()) {
        // A friend without a last login gets "-", which keeps a missing value apart from a login
        // at time 0. The cast to a whole number gives "1797671100", where to_string on the double
        // would add ".000000".
        const zorb::Value* login = entry.Find("lastLogin");
        logins.push_back(entry.TextOf("username") + "=" +
                         (login ? std::to_string(static_cast<long long>(login->AsNumber())) : "-"));
    }
    // Sorting takes the order of the list out of the comparison, since this test is about the
    // logins alone.
    std::sort(logins.begin(), logins.end());
    // 2026-12-19 09:05 and 2026-11-02 21:40 UTC.
    EXPECT_EQ(logins, (std::vector<std::string>{"bo=1797671100", "cy=1793655600", "gus=-"}));
}

// A real name saved through the profile settings reaches the identity
// service, which keeps it for the next user infos.
TEST(DevServicesSdk, ARealNameSavedInTheSettingsIsKeptByTheIdentityService)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    // This comes after the log-in and is declared after the services, so its observers go while
    // the services still exist.
    DataLayerAtServices data({"DM_SAVE_SETTINGS_RETRIEVED"});

    zorb::Value names = zorb::Value::MakeDictionary();
    names.SetText("firstnameType", "Annie");
    names.SetText("lastnameType", "Lee-Park");
    data.manager().saveProfileSettings(2, names);
    ASSERT_TRUE(PumpUntil(core, [&] { return !data.posted.empty(); })) << "the save never answered";
    const zorb::Value* result = data.posted[0].second.Find("saveProfileSettings:values:");
    ASSERT_NE(result, nullptr);
    // No error codes: the service took it.
    EXPECT_EQ(*result, zorb::Value::MakeArray()) << zorb::MTX_DictionaryToPostData(data.posted[0].second);

    // The check asks the router directly, without the engine or a connection. It sees what the
    // service itself kept, so a name held only in the client's cache could not pass. Such a call
    // does not appear in Paths().
    HttpRequest infos;
    infos.m_Method = "POST";
    infos.m_Target = "/user/api/core/getUserInfo";
    infos.m_Body = R"({"nodusIds":["1001"]})";
    const HttpAnswer answer = services.m_Router.Route(infos);
    const std::string& body = answer.m_Body;
    // The body is searched as raw text, so the answer has to be written without a space after the
    // colon.
    EXPECT_NE(body.find(R"("firstName":"Annie")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("lastName":"Lee-Park")"), std::string::npos) << body;
}

// The full friend list that follows the quick one (for the last logins)
// keeps the split by this game, and the friends' avatars are asked for and
// land in the cache the Friends rows draw them from.
TEST(DevServicesSdk, TheFullFriendListAfterTheQuickOneKeepsTheSplitAndLoadsTheAvatars)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    DataLayerAtServices data({"DM_MY_FRIENDS_DATA_RETRIEVED"});
    // This game, as the direction names it.
    zorb::mtxUserInfo().m_iAppProdId = 1001;
    zorb::mtxUserInfo().m_iAppSellId = 2001;

    data.manager().fetchMyFriendsBatch();
    ASSERT_TRUE(PumpUntil(core, [&] { return data.posted.size() >= 1; })) << "the quick list never answered";
    // The full list is asked for only after the quick one has arrived, because the point is that
    // the later answer must not undo the split by game.
    data.manager().fetchMyFriends();
    ASSERT_TRUE(PumpUntil(core, [&] { return data.posted.size() >= 2; })) << "the full list never answered";
    const zorb::Value& info = data.posted.back().second;
    const zorb::Value* full = info.Find("fetchMyFriends");
    ASSERT_NE(full, nullptr) << zorb::MTX_DictionaryToPostData(info);
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> nodusIds;
    for (const char* group : {"resultHas", "resultDontHave"})
        if (const zorb::Value* list = full->Find(group))
            for (const zorb::Value& entry : list->Elements()) {
                groups[group].push_back(entry.TextOf("username"));
                nodusIds.push_back(entry.TextOf("nodusId"));
            }
    // A group missing from the answer is created empty by operator[], so it fails as a mismatch.
    EXPECT_EQ(groups["resultHas"], (std::vector<std::string>{"bo", "gus"})) << zorb::MTX_DictionaryToPostData(info);
    EXPECT_EQ(groups["resultDontHave"], (std::vector<std::string>{"cy"}));
    // This also protects the wait below: all_of holds for an empty list, so without three ids the
    // avatars would count as loaded before one was asked for.
    ASSERT_EQ(nodusIds.size(), 3u);

    // Gives an empty text both for a friend who is not cached and for one whose avatar has not
    // been fetched, so the wait can treat the two alike.
    auto avatarOf = [&data](const std::string& nodusId) {
        std::optional<zorb::SocialUser> cached = data.manager().getUserImmediateByNodusId(nodusId);
        return cached && cached->isAvatarFetched ? cached->avatar.imageUrl : std::string();
    };
    ASSERT_TRUE(PumpUntil(core, [&] {
        return std::all_of(nodusIds.begin(), nodusIds.end(), [&](const std::string& id) { return !avatarOf(id).empty(); });
    })) << "the friends' avatars never came";
    for (const std::string& id : nodusIds)
        EXPECT_NE(avatarOf(id).find("/assets/avatars/"), std::string::npos) << id << ": " << avatarOf(id);
    const std::vector<std::string> paths = services.Paths();
    // rfind with position 0 tests whether the path starts with the prefix. A hit shows that the
    // avatars were requested from the identity service in this run and were not merely found in a
    // cache.
    EXPECT_TRUE(std::any_of(paths.begin(), paths.end(),
                            [](const std::string& path) { return path.rfind("/avatar/user/", 0) == 0; }));
}

// What an accepted friend request sends besides the acceptance, a story of
// the new friendship and a push to the inviter, is taken by the services.
TEST(DevServicesSdk, TheAcceptedFriendshipsStoryAndPushAreTaken)
{
    EngineAtServices services(ZT_SHIPPED_ANSWERS);
    InstalledSocial installed;
    ZorbCoreHarness& core = services.core;
    ASSERT_NO_FATAL_FAILURE(LogInAnnAtServices(services));
    // Each row holds the call itself and the two events that may answer it, so both requests go
    // through the same loop.
    struct Row {
        const char* name;
        std::function<int()> send;
        int done;
        int error;
    };
    // The senders capture this by reference and run later, in the loop, so it has to be declared
    // before the rows and outlive them.
    const zorb::Value overrides = zorb::Value::MakeDictionary();
    const std::vector<Row> rows = {
        {"the story", [&] { return zorb::PostStoryPrivate("2001", "velora_info", "velora_news_friendaccept", overrides,
                                                          "vnvelora://friends/myfriends", "", ""); },
         zorb::Event_PostStoryDone, zorb::Event_PostStoryError},
        {"the push", [&] { return zorb::SendPushNotification(std::string("2005"), std::string("friend_accepted"),
                                                              &overrides, &overrides); },
         zorb::Event_SendPushNotificationDone, zorb::Event_SendPushNotificationError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int requestId = row.send();
        // 0 stands for no answer yet. The wait ends on any event of this request, so an error is
        // reported as a wrong event and not as a missing answer.
        int answered = 0;
        ASSERT_TRUE(PumpUntil(core, [&] {
            for (const auto& event : core.sink.events)
                if (event.requestId == requestId)
                    answered = event.event;
            return answered != 0;
        })) << "no answer";
        // An error and an unrelated event fail alike, and the printed error id lets the reader
        // tell the two apart.
        EXPECT_EQ(answered, row.done) << "not " << row.error;
    }
}

} // namespace
} // namespace zt
