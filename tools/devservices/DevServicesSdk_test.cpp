// The SDK's request engine against the dev services in this process: the
// request the engine builds reaches the services' SDK routes, and their
// answer comes back as the engine's response entry.
#include "DevServicesRouter.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/RequestPreparation.h"

#include "HttpService.h"
#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zt {
namespace {

// The services of an answers folder on a loopback port, and the core on the
// request engine with its director there.
class EngineAtServices {
public:
    explicit EngineAtServices(const std::string& answers) : m_Router(answers)
    {
        std::string error;
        m_Started = m_Service.Start(0, [this](const HttpRequest& request) { return m_Router.Route(request); }, error);
        m_Base = "http://127.0.0.1:" + std::to_string(m_Service.GetPort());
        zorb::RequestEngine::Get().Reset();
        zorb::SetZorbWire(&zorb::RequestEngine::Get());
        zorb::ResetServerAddresses("dev");
        m_Started = m_Started && zorb::SetServerBase(zorb::ZorbService::Director, m_Base);
        zorb::CoreController::Get().requestsQ.clear();
        zorb::CoreController::Get().responseQ.clear();
    }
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

    ZorbCoreHarness core;
    DevServicesRouter m_Router;
    HttpService m_Service;
    bool m_Started = false;
    std::string m_Base;
};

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
    zorb::Value record = controller.requestsQ.front().TakeRecord();
    controller.requestsQ.clear();
    ASSERT_TRUE(zorb::RequestEngine::Get().SendQueuedRequest(record));
    for (int pass = 0; pass < 4000 && controller.responseQ.empty(); ++pass)
        zorb::CoreNetwork::PumpTransfers(20);
    ASSERT_EQ(controller.responseQ.size(), 1u);
    const zorb::Value& answer = controller.responseQ.front();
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
    zorb::mtxUserInfo().m_iHWID = 0;
    zorb::CoreController::Get().mVNDeviceId.reset();
    zorb::CoreController::Get().StartMTXTimer();

    zorb::StartVelora(false);
    EXPECT_TRUE(zorb::IsLoggingIn());
    const auto ended = [&core] {
        for (const auto& event : core.sink.events)
            if (event.event == zorb::Event_AutoLoginDone || event.event == zorb::Event_AutoLoginError)
                return true;
        return false;
    };
    for (int pass = 0; pass < 4000 && !ended(); ++pass) {
        zorb::CoreNetwork::PumpTransfers(20);
        core.Advance(0.05);
    }
    ASSERT_TRUE(ended());
    std::vector<int> outcome;
    for (const auto& event : core.sink.events)
        if (event.event >= zorb::Event_AutoLoginStarted && event.event <= zorb::Event_AutoLoginCanceled)
            outcome.push_back(event.event);
    EXPECT_EQ(outcome, (std::vector<int> {zorb::Event_AutoLoginStarted, zorb::Event_AutoLoginDone}));
    // The director's ids, the device id and the user id were taken on the
    // way.
    EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, 4242);
    EXPECT_EQ(zorb::CoreController::Get().mVNDeviceId.value_or(""), "DEV0000000000000000000000000000000000000001");
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "900000001");
    EXPECT_FALSE(zorb::IsLoggingIn());
    EXPECT_EQ(zorb::GetAutoLoginRequestId(), -1);
}

} // namespace
} // namespace zt
