// The account chains' core requests: each queues its state with its own
// query only (nothing an earlier request left behind), the anonymous id
// jumps the queue when asked to, and the push token goes with its record
// alone.
#include "zorb/core/AccountRequests.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace account_requests_test {

using zorb::Value;

TEST(AccountRequests, EachQueuesItsStateWithOnlyItsOwnQuery)
{
    const struct {
        const char* name;
        std::function<int()> call;
        int state;
        std::string query;
    } rows[] = {
        {"push token for a changed user", [] { return zorb::RegisterDeviceTokenPrivate(Value::MakeText("T"), "20"); },
         zorb::MTX_STATE_REGISTERTOKEN, "prevUid=20"},
        {"push token for the same user", [] { return zorb::RegisterDeviceTokenPrivate(Value::MakeText("T"), {}); },
         zorb::MTX_STATE_REGISTERTOKEN, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        zt::ZorbCoreHarness core;
        zorb::GetGlobalRequestParams().SetText("params", "stale=1");
        const int requestId = row.call();
        zorb::CoreController& controller = zorb::CoreController::Get();
        ASSERT_EQ(controller.requestsQ.size(), 1u);
        EXPECT_EQ(controller.requestsQ.front().RequestId(), requestId);
        EXPECT_EQ(controller.requestsQ.front().State(), row.state);
        EXPECT_EQ(zorb::GetGlobalRequestParams().TextOf("params"), row.query);
        EXPECT_EQ(zorb::GetGlobalRequestParams().Find("deviceToken"), nullptr);
    }
}

} // namespace account_requests_test
