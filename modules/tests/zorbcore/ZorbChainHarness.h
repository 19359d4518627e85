// The account and social chains under test: the core on its headless main
// thread with the scripted wire, the fake social module with its real
// cache on the harness's clock, and the social info object of a started
// core. Tests script answers, start chains and run the manager and the
// controller until the state they check arrives.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbSocial.h"

#include "FakeZorbSocial.h"
#include "ScriptedZorbWire.h"

#include <functional>
#include <string>
#include <memory>

namespace zt {

struct StartedZorbCore {
    StartedZorbCore() { zorb::CheckMTXController(); }
};

class ZorbChainHarness {
public:
    StartedZorbCore started;
    ZorbCoreHarness core;
    FakeZorbSocial social{[this] { return core.now; }};

    ZorbChainHarness() { Install(); }
    // The SDK's folders under `root`.
    explicit ZorbChainHarness(const std::string& root) : core(root) { Install(); }
    void Install()
    {
        zorb::SetZorbSocial(&social);
        // The social info object outlives the tests; each starts logged out.
        if (zorb::ISocialInfo* socialInfo = zorb::GetSocialInfo()) {
            socialInfo->didLogoutFromSocialNetwork();
            socialInfo->isRuckusAuthenticated = false;
            socialInfo->setRuxSessionKey("");
            socialInfo->resetRenewTokenTimer(0);
        }
    }
    ~ZorbChainHarness()
    {
        zorb::ChainedRequestManager::destroyInstance();
        zorb::SetZorbSocial(nullptr);
    }

    // Adds `chain` under `requestId` with its two outcome events.
    template <class Chain>
    Chain& Start(std::unique_ptr<Chain> chain, int requestId, int successEvent, int errorEvent)
    {
        Chain& added = *chain;
        chain->initOriginalRequestId(requestId, successEvent, errorEvent);
        zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return added;
    }
    // Ticks the controller and moves the clock by the manager's delays
    // until `done` holds; false when it never did within `passes`.
    bool RunUntil(const std::function<bool()>& done, int passes = 200)
    {
        for (int pass = 0; pass < passes; ++pass) {
            if (done())
                return true;
            core.Ticks(1);
            core.Advance(0.2);
        }
        return done();
    }
    // Runs until no chain is active or waits to be added.
    bool RunUntilChainsEnd(int passes = 200)
    {
        return RunUntil(
            [] {
                zorb::ChainedRequestManager& manager = zorb::ChainedRequestManager::getInstance();
                return manager.ActiveCount() == 0 && manager.WaitingToAddCount() == 0;
            },
            passes);
    }
    // The events sent to owners and the game, as their numbers.
    std::vector<int> Events() const
    {
        std::vector<int> numbers;
        for (const RecordingZorbSink::Event& event : core.sink.events)
            numbers.push_back(event.event);
        return numbers;
    }
};

} // namespace zt
