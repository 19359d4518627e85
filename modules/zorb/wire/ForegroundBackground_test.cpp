// Going to the background and coming back: what ends, what is kept, and
// when the configuration is asked for again.
#include "zorb/wire/RequestEngine.h"

#include "zorb/core/CRAppStart.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/IdLookupChains.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryEvents.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/wire/DirectorAnswer.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace foreground_background_test {

using zorb::Value;

// The process's one lazy start of the SDK has run before the harness makes
// the core fresh.
struct StartedOnce {
    StartedOnce() { zorb::CheckMTXController(); }
};
struct LifeCycleCore {
    StartedOnce started;
    zt::ZorbCoreHarness core;
    LifeCycleCore() { zorb::LastDirectionAnswerTime().reset(); }
    ~LifeCycleCore() { zorb::LastDirectionAnswerTime().reset(); }
};

// A chain whose request is still queued when the app leaves hears its error
// event with "-1111" (the cancelled request's answer) before the manager
// goes; the requests are gone and the core is minimised.
TEST(SdkBackground, AChainInFlightHearsItsErrorEventBeforeTheManagerGoes)
{
    LifeCycleCore life;
    zt::ZorbCoreHarness& core = life.core;
    zorb::mtxUserInfo().m_VNUID = "777";
    constexpr int kCaller = 910;
    constexpr int kDone = 1500;
    constexpr int kError = 1501;
    auto chain = std::make_unique<zorb::CRDidInstallApp>();
    chain->initWithSellId("2005");
    chain->initOriginalRequestId(kCaller, kDone, kError);
    zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    for (int pass = 0; pass < 40 && zorb::CoreController::Get().requestsQ.empty(); ++pass)
        core.Advance(0.05);
    ASSERT_EQ(zorb::CoreController::Get().requestsQ.size(), 1u);

    zorb::RequestEngine::Get().SendZORBIntoBackground();
    core.Advance(0.5);
    std::vector<zt::RecordingZorbSink::Event> outcome;
    for (const auto& event : core.sink.events)
        if (event.requestId == kCaller)
            outcome.push_back(event);
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_EQ(outcome[0].event, kError);
    EXPECT_EQ(outcome[0].data.AsText(), "-1111");
    EXPECT_TRUE(zorb::CoreController::Get().requestsQ.empty());
    EXPECT_TRUE(zorb::coreGlobals().bAppMinimized);
    EXPECT_FALSE(zorb::ChainedRequestManager::HasInstance());
}

TEST(SdkForeground, TheConfigurationIsAskedForAgainOnlyWhenItIsOldOrMissing)
{
    const struct {
        const char* name;
        int hardwareId;
        std::optional<double> answeredAgo;
        bool directionQueued;
        bool refreshes;
    } rows[] = {
        {"answered a while ago", 77, 100, false, false},
        {"answered five minutes ago", 77, 300, false, true},
        {"never answered", 77, std::nullopt, false, true},
        {"no hardware id", 0, 10, false, true},
        {"a direction already queued", 0, std::nullopt, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LifeCycleCore life;
        zt::ZorbCoreHarness& core = life.core;
        zorb::mtxUserInfo().m_iHWID = row.hardwareId;
        if (row.answeredAgo)
            zorb::LastDirectionAnswerTime() = core.now - *row.answeredAgo;
        if (row.directionQueued)
            zorb::GetDirectionByBundle();
        zorb::coreGlobals().bAppMinimized = true;

        zorb::RequestEngine::Get().BringZORBIntoForeground();
        EXPECT_EQ(zorb::CRAppStart::GetRunning() != nullptr, row.refreshes);
        EXPECT_FALSE(zorb::coreGlobals().bAppMinimized);
        EXPECT_FALSE(zorb::GetSessionId().empty());
    }
}

// The background's two session ends carry the last event type (the second
// the first, as every type but a few becomes the last); coming back drops
// the pending 20000 again with its step, and the new session counts from 1.
TEST(SdkForeground, TheNewSessionDropsThePendingSessionEndAndCountsAfresh)
{
    LifeCycleCore life;
    // Both sessions begin within the same second; the harness's device id
    // leaves a session id only two random digits, which made the ids equal
    // one run in a hundred. A short user id leaves seven.
    zorb::mtxUserInfo().m_VNUID = "777";
    zorb::TakeCachedEvents();
    zorb::setEventsPriority();
    zorb::SetLoggingDisable(false);
    zorb::LogVNServer(40007, 0, "", 0, "", 1371299696.0);
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    const std::string oldSession = zorb::GetSessionId();
    const Value* backgrounded = zorb::mtxUserInfo().m_TrackingData.Find("20003-1-" + oldSession);
    ASSERT_NE(backgrounded, nullptr);
    EXPECT_EQ(backgrounded->TextOf("eventValue01"), "40007");
    const Value* sessionEnd = zorb::mtxUserInfo().m_TrackingData.Find("20000-1-" + oldSession);
    ASSERT_NE(sessionEnd, nullptr);
    EXPECT_EQ(sessionEnd->TextOf("eventKeyType01"), "15");
    EXPECT_EQ(sessionEnd->TextOf("eventValue01"), "20003") << "the session end before it was the last event";
    const int stepsBefore = zorb::stepNum();

    zorb::RequestEngine::Get().BringZORBIntoForeground();
    EXPECT_EQ(zorb::mtxUserInfo().m_TrackingData.Find("20000-1-" + oldSession), nullptr);
    EXPECT_NE(zorb::GetSessionId(), oldSession);
    EXPECT_EQ(zorb::stepNum(), 1) << "was " << stepsBefore;
    bool resumed = false;
    for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
        if (entry.second.TextOf("eventType") == "10004") {
            resumed = true;
            EXPECT_EQ(entry.second.TextOf("step"), "1");
            EXPECT_EQ(entry.second.TextOf("session"), zorb::GetSessionId());
        }
    EXPECT_TRUE(resumed);
    zorb::TakeCachedEvents();
}

} // namespace foreground_background_test
