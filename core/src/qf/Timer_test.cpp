// Timers: the clamped step arithmetic on a clock the test drives, and the
// real timers on the monotonic clock.
#include "qf/GameTimer.h"
#include "qf/PerformanceTimer.h"
#include "qf/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <thread>
#include <vector>

namespace {

// A millisecond timer whose clock the test sets.
class ManualTimer : public qf::Timer {
public:
    explicit ManualTimer(int64_t start) : m_Now(start) { m_LastTime = start; }
    int64_t GetTime() const override { return m_Now; }
    float GetUnitsPerSecond() const override { return 1000.0f; }

    int64_t m_Now;
};

TEST(Timer, TickGivesTheClampedStep)
{
    struct Case {
        const char* what;
        int32_t minimum;
        std::vector<int64_t> readings;
        std::vector<int32_t> steps;
    };
    const int64_t kStart = 1000000;
    const Case cases[] = {
        { "steps between readings", 0, { kStart + 33, kStart + 50, kStart + 1050 }, { 33, 17, 1000 } },
        { "same millisecond gives the minimum 0", 0, { kStart, kStart }, { 0, 0 } },
        { "same millisecond gives the game's minimum 1", 1, { kStart + 5, kStart + 5 }, { 5, 1 } },
        { "clock going backwards with the minimum 0", 0, { kStart - 5 }, { 0 } },
        { "clock going backwards below a negative minimum", -3, { kStart - 5, kStart - 7 }, { -3, -2 } },
        { "clock going backwards above a negative minimum", -10, { kStart - 5 }, { -5 } },
        { "clock going backwards with the game's minimum", 1, { kStart - 5, kStart - 6 }, { 1, 1 } },
        { "step beyond 32 bits saturates", 0, { kStart + (int64_t(1) << 32) + 7 }, { 2147483647 } },
        { "step below 32 bits saturates", -2147483647 - 1, { kStart - (int64_t(1) << 32) - 7 }, { -2147483647 - 1 } },
        { "the maximum is not exceeded", 0, { kStart + 2147483647 }, { 2147483647 } },
    };
    for (const Case& c : cases) {
        ManualTimer timer(kStart);
        timer.SetMinimumTimestep(c.minimum);
        for (size_t i = 0; i < c.readings.size(); ++i) {
            timer.m_Now = c.readings[i];
            EXPECT_EQ(timer.Tick(), c.steps[i]) << c.what << ", tick " << i;
        }
    }
}

TEST(Timer, TimestepSecondsUsesTheClockUnits)
{
    ManualTimer timer(0);
    EXPECT_EQ(timer.GetTimestepSeconds(), 0.0f);
    timer.m_Now = 33;
    timer.Tick();
    EXPECT_FLOAT_EQ(timer.GetTimestepSeconds(), 0.033f);
}

// Waits until the steady clock (the same monotonic clock) has advanced by
// `amount` since `from`; bounded by the amount itself, so it cannot hang.
template <class Duration>
void WaitUntilElapsed(std::chrono::steady_clock::time_point from, Duration amount)
{
    while (std::chrono::steady_clock::now() - from < amount)
        std::this_thread::yield();
}

TEST(Timer, FirstTickOfTheRealTimersIsTheTimeSinceConstruction)
{
    using namespace std::chrono;
    const auto before = steady_clock::now();
    qf::GameTimer game;
    qf::PerformanceTimer performance;
    const auto constructed = steady_clock::now();
    WaitUntilElapsed(constructed, milliseconds(20));
    const int32_t gameStep = game.Tick();
    const int32_t performanceStep = performance.Tick();
    const auto after = steady_clock::now();

    // Both timers were built after `before` and ticked before `after`, and
    // at least 20 ms passed between their construction and their tick.
    EXPECT_GE(gameStep, 20);
    EXPECT_LE(gameStep, duration_cast<milliseconds>(after - before).count() + 1);
    EXPECT_GE(performanceStep, 20000);
    EXPECT_LE(performanceStep, duration_cast<microseconds>(after - before).count() + 1);

    EXPECT_EQ(game.GetUnitsPerSecond(), 1000.0f);
    EXPECT_EQ(performance.GetUnitsPerSecond(), 1000000.0f);
    EXPECT_NEAR(game.GetTimestepSeconds(), gameStep / 1000.0f, 1e-6f);
}

} // namespace
