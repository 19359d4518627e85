// Task progress across the task's thread and its owner.
#include "qf/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A task steps its progress through 0.25, 0.5, 0.75 and 1 on its own thread, while the test polls
// from outside and checks that the value never falls.
class StepTask : public qf::Task {
public:
    void Run() override
    {
        for (int step = 1; step <= 4; ++step)
            SetProgress(step / 4.0f);
    }
};

TEST(Task, ProgressStartsAtZeroAndReachesOneOnTheTaskThread)
{
    StepTask task;
    EXPECT_EQ(task.GetProgress(), 0.0f);
    ASSERT_TRUE(task.Start());
    auto deadline = std::chrono::steady_clock::now() + 30s;
    float previous = 0.0f;
    // Polling may miss steps, so only their order is checked. The deadline makes a stalled task
    // fail the last check instead of looping forever.
    while (task.GetProgress() < 1.0f && std::chrono::steady_clock::now() < deadline) {
        float now = task.GetProgress();
        EXPECT_GE(now, previous);
        previous = now;
        std::this_thread::yield();
    }
    EXPECT_EQ(task.GetProgress(), 1.0f);
}

} // namespace
