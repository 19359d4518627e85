// The self-closing notice counts from the moment it is shown and runs its
// action once.
#include "notifications/ui/TimedNotification.h"

#include "qf/Timestep.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(TimedNotification, ClosesItsDurationAfterBeingShownAndRunsItsActionOnce)
{
    auto notice = std::make_shared<TimedNotification>(nullptr);
    EXPECT_EQ(notice->GetNotificationType(), 27);
    EXPECT_EQ(notice->GetPriority(), 1);
    EXPECT_EQ(notice->GetFlags(), 0x55);
    int actions = 0;
    notice->Setup(15000, [&actions] { ++actions; });
    // Time spent queued does not count.
    notice->OnUpdate(Timestep(10000));
    notice->NotificationDisplaying();
    for (int second = 0; second < 14; ++second)
        notice->OnUpdate(Timestep(1000));
    EXPECT_FALSE(notice->IsClosing());
    EXPECT_EQ(actions, 0);
    notice->OnUpdate(Timestep(1000));
    EXPECT_TRUE(notice->IsClosing());
    notice->OnUpdate(Timestep(1000));
    EXPECT_EQ(actions, 1);
}

} // namespace
} // namespace qf::app
