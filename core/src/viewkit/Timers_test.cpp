// Timers and delayed calls on the main thread's queue, driven by its clock.
#include "viewkit/Timers.h"

#include "qf/MainThreadQueue.h"

#include <gtest/gtest.h>

namespace {

using qf::MainThreadQueue;
using qf::ui::DelayedCalls;
using qf::ui::Timer;

// Gives the queue a clock that reads m_Now, so time moves only when a test calls AdvanceTo, and
// work that is due runs inside Pump.
class ViewKitTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainThreadQueue::Get().SetMainThread();
        MainThreadQueue::Get().SetClock([this] { return m_Now; });
    }
    // The clock captures this fixture and must be replaced before the fixture goes.
    void TearDown() override { MainThreadQueue::Get().SetClock({}); }
    void AdvanceTo(double seconds)
    {
        m_Now = seconds;
        MainThreadQueue::Get().Pump();
    }
    double m_Now = 100.0;
};

TEST_F(ViewKitTimers, ATimerFiresByTheClockUntilInvalidated)
{
    int fired = 0;
    std::weak_ptr<Timer> weak;
    {
        auto timer = Timer::scheduledTimer(1.0, true, [&fired](Timer&) { ++fired; });
        weak = timer;
    }
    // The queue keeps the timer alive.
    ASSERT_FALSE(weak.expired());
    // Scheduled at 100 with an interval of 1, the timer is due at 101 and 102 and stays quiet in
    // between.
    const std::pair<double, int> steps[] = {{100.5, 0}, {101.0, 1}, {101.5, 1}, {102.0, 2}};
    for (const auto& [at, count] : steps) {
        AdvanceTo(at);
        EXPECT_EQ(fired, count) << at;
    }
    weak.lock()->invalidate();
    // Cancelling drops the queue's closure, which held the last lasting reference.
    EXPECT_TRUE(weak.expired());
    AdvanceTo(110.0);
    EXPECT_EQ(fired, 2);

    // A one-shot that invalidates itself in its work, and is let go once fired.
    auto once = Timer::scheduledTimer(0.5, false, [&fired](Timer& t) {
        ++fired;
        t.invalidate();
    });
    weak = once;
    once.reset();
    // Scheduled at 110, the one-shot is due at 110.5.
    AdvanceTo(111.0);
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ViewKitTimers, DelayedCallsRunOnceAndCanBeCancelled)
{
    std::vector<int> ran;
    DelayedCalls calls;
    calls.performAfterDelay(1.0, [&ran] { ran.push_back(1); });
    calls.performAfterDelay(2.0, [&ran] { ran.push_back(2); });
    // Only the first call is due; the second waits for 102.
    AdvanceTo(101.0);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_EQ(calls.pending(), 1u);
    calls.cancelAll();
    AdvanceTo(105.0);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    {
        DelayedCalls gone;
        gone.performAfterDelay(1.0, [&ran] { ran.push_back(3); });
    }
    // Scheduled at 105, the call would have been due at 106, but its owner's destructor cancelled
    // it.
    AdvanceTo(110.0);
    EXPECT_EQ(ran, (std::vector<int>{1}));
}

} // namespace
