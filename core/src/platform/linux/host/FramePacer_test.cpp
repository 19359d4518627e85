// The window's frame pacing: which pacer a context gets, and when the frame
// timer lets the next frame go (computed, not timed).
#include "platform/linux/host/FramePacer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qf::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, HeadlessIsUnpacedAndAWindowFallsBackToTheTimer)
{
    struct Case {
        bool headless;
        bool swapIntervalAccepted;
        FramePacer::Mode mode;
    };
    const Case cases[] = {
        {true, true, FramePacer::Mode::kUnpaced},
        {true, false, FramePacer::Mode::kUnpaced},
        {false, true, FramePacer::Mode::kDisplay},
        {false, false, FramePacer::Mode::kTimer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "headless " << c.headless << ", accepted " << c.swapIntervalAccepted);
        EXPECT_EQ(FramePacer::Choose(c.headless, c.swapIntervalAccepted), c.mode);
    }
}

TEST(FramePacer, TimerKeepsItsCadenceAndStartsAgainAfterAFrameMoreThanAnIntervalLate)
{
    const FramePacer::Clock::time_point t0{1000ms};
    const auto interval = 10ms;
    struct Case {
        const char* name;
        std::optional<FramePacer::Clock::time_point> previous;
        FramePacer::Clock::time_point now;
        FramePacer::Clock::time_point expected;
    };
    const Case cases[] = {
        {"first frame", std::nullopt, t0, t0 + 10ms},
        {"on time", t0, t0, t0 + 10ms},
        // Drawing or waking late by less than an interval keeps the cadence.
        {"a little late", t0, t0 + 3ms, t0 + 10ms},
        {"almost an interval late", t0, t0 + 9ms, t0 + 10ms},
        // A frame that missed its turn does not make the next ones hurry.
        {"an interval late", t0, t0 + 10ms, t0 + 20ms},
        {"far behind", t0, t0 + 250ms, t0 + 260ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FramePacer::NextDeadline(c.previous, c.now, interval), c.expected);
    }
}

TEST(FramePacer, TimerRunsAtSixtyFramesASecond)
{
    // Frames shown on time, one after another: the deadlines step by the
    // timer's interval, 60 of them to a second.
    FramePacer::Clock::time_point now{0s};
    std::optional<FramePacer::Clock::time_point> deadline;
    for (int frame = 0; frame < 60; ++frame) {
        deadline = FramePacer::NextDeadline(deadline, now, FramePacer::kTimerInterval);
        now = *deadline;
    }
    EXPECT_LE(now - FramePacer::Clock::time_point{0s}, 1s);
    EXPECT_GT(now - FramePacer::Clock::time_point{0s}, 1s - FramePacer::kTimerInterval);
}

TEST(FramePacer, OnlyTheTimerWaits)
{
    // Unpaced and display-paced frames return at once, however many there
    // are; a test of the timer's wait would be a timed test, so none here.
    for (FramePacer::Mode mode : {FramePacer::Mode::kUnpaced, FramePacer::Mode::kDisplay}) {
        FramePacer pacer(mode);
        for (int frame = 0; frame < 1000; ++frame)
            pacer.WaitForNextFrame();
        EXPECT_EQ(pacer.GetMode(), mode);
    }
}

} // namespace
