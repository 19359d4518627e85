// The account chains' core requests: each queues its state with its own
// parameters only (nothing an earlier request left behind).
#include "zorb/core/AccountRequests.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace account_requests_test {

using zorb::Value;

// Each row runs one call against parameters seeded with stale values, then checks the single
// queued request and what the call left in the global parameters.
TEST(AccountRequests, EachQueuesItsStateWithOnlyItsOwnQuery)
{
    const struct {
        const char* name;
        std::function<int()> call;
        int state;
        std::string revokeId;
    } rows[] = {
        {"push token for a changed user", [] { return zorb::RegisterDeviceTokenPrivate(Value::MakeText("T"), "20"); },
         zorb::MTX_STATE_REGISTERTOKEN, "20"},
        {"push token for the same user", [] { return zorb::RegisterDeviceTokenPrivate(Value::MakeText("T"), {}); },
         zorb::MTX_STATE_REGISTERTOKEN, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew per row: the size check of 1 below would fail for the second row if the first
        // row's request were still queued.
        zt::ZorbCoreHarness core;
        zorb::mtxUserInfo().m_VNUID = "900";
        // These two play the part of an earlier request's leftovers. In the second row no revoke
        // id is passed, so the expected empty text shows that "19" was removed, not just
        // overwritten.
        zorb::GetGlobalRequestParams().SetText("params", "stale=1");
        zorb::GetGlobalRequestParams().SetText("revokeId", "19");
        const int requestId = row.call();
        zorb::CoreController& controller = zorb::CoreController::Get();
        // An ASSERT, because front() on an empty queue is undefined.
        ASSERT_EQ(controller.requestsQ.size(), 1u);
        EXPECT_EQ(controller.requestsQ.front().RequestId(), requestId);
        EXPECT_EQ(controller.requestsQ.front().State(), row.state);
        EXPECT_EQ(zorb::GetGlobalRequestParams().Find("params"), nullptr);
        EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("revokeId"), row.revokeId);
    }
}

} // namespace account_requests_test
