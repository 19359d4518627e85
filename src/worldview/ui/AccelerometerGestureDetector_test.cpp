// The shake detector fed by the host's scripted accelerometer: readings
// delivered to the machine's accelerometer source, one per frame.
#include "worldview/ui/AccelerometerGestureDetector.h"

#include "platform/linux/AccelerometerSource.h"
#include "qf/IAccelerometer.h"
#include "qf/Timestep.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

using qf::app::AccelerometerGestureDetector;

TEST(AccelerometerGestureDetector, ReportsAShakeThatLastsThirtyFiveMilliseconds)
{
    struct Case {
        const char* name;
        uint8_t gestures;
        // One reading's x (in g) and the frame time after it, per frame.
        std::vector<std::pair<float, int>> frames;
        std::vector<bool> shakes;
    };
    // The frame that first goes over adds no time. In the case that falls back, frames of 20 ms
    // give totals of 0, 20, 0, 0, 20, 40, and only the last reaches 35. Two frames of 35 ms give 0
    // and 35, which is just enough.
    const Case cases[] = {
        {"held over 2 g: from the fourth 16 ms frame on", 1,
         {{2.5f, 16}, {2.5f, 16}, {2.5f, 16}, {2.5f, 16}, {2.5f, 16}},
         {false, false, false, true, true}},
        {"35 ms after the first frame over is enough", 1, {{2.5f, 35}, {2.5f, 35}}, {false, true}},
        {"a single frame is no shake", 1, {{3.0f, 100}, {0.5f, 100}, {3.0f, 100}},
         {false, false, false}},
        {"falling back starts over", 1,
         {{2.5f, 20}, {2.5f, 20}, {1.0f, 20}, {2.5f, 20}, {2.5f, 20}, {2.5f, 20}},
         {false, false, false, false, false, true}},
        {"exactly 2 g is not over", 1, {{2.0f, 50}, {2.0f, 50}, {2.0f, 50}}, {false, false, false}},
        {"shake detection off", 0, {{3.0f, 50}, {3.0f, 50}, {3.0f, 50}}, {false, false, false}},
    };
    // The timestamp is kept outside the loop because the cases feed the same accelerometer source:
    // it goes on rising from one case to the next.
    double timestamp = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new detector for each case starts with no time counted, so a case can't inherit the
        // end of the one before.
        AccelerometerGestureDetector detector(c.gestures);
        // The constructor must have asked for its 30 Hz; the bound slightly below leaves room for
        // rounding.
        ASSERT_GT(qf::IAccelerometer::GetAccelerometer()->GetFrequency(), 29.9f);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const qf::AccelerometerSource::Reading reading{timestamp += 0.016, c.frames[i].first, 0.0f, 0.0f};
            // The reading has to be accepted before Update runs, or the frame would be judged by
            // an older one.
            ASSERT_EQ(qf::AccelerometerSource::Get().Deliver(&reading, 1), 1u);
            detector.Update(qf::Timestep(c.frames[i].second));
            EXPECT_EQ(detector.IsShakeDetected(), c.shakes[i]) << "frame " << i;
        }
        // With the gesture disabled even 3 g must leave the counter untouched, not merely hide the
        // shake.
        if (c.gestures == 0) {
            EXPECT_EQ(detector.GetTimeOverThreshold(), 0u);
        }
    }
    // The accelerometer outlives the detectors, so its rate is set back and doesn't carry over
    // into other tests.
    qf::IAccelerometer::GetAccelerometer()->SetFrequency(0.0f);
}

TEST(AccelerometerGestureDetector, FramesWithoutANewReadingGoOnWithTheLastOne)
{
    // Readings come at 30 Hz and frames at 60: between readings the last
    // one holds, over the threshold or under it.
    AccelerometerGestureDetector detector(1);
    // The lambda is mutable to keep its own rising timestamp. A failed ASSERT inside it leaves
    // only the lambda, and the test goes on.
    auto deliver = [timestamp = 1.0](float x) mutable {
        const qf::AccelerometerSource::Reading reading{timestamp += 0.033, x, 0.0f, 0.0f};
        ASSERT_EQ(qf::AccelerometerSource::Get().Deliver(&reading, 1), 1u);
    };
    deliver(3.0f);
    // One reading serves all five frames, whose totals are 0, 16, 32, 48 and 64 ms.
    const bool expected[] = {false, false, false, true, true};
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        detector.Update(qf::Timestep(16));
        EXPECT_EQ(detector.IsShakeDetected(), expected[frame]) << "frame " << frame;
    }
    deliver(1.0f);
    // The first of these frames takes in the low reading and resets the count; the later ones have
    // to stay at zero without a new one.
    for (int frame = 0; frame < 3; ++frame) {
        detector.Update(qf::Timestep(16));
        EXPECT_FALSE(detector.IsShakeDetected()) << "frame " << frame;
        EXPECT_EQ(detector.GetTimeOverThreshold(), 0u);
    }
    // Over again: the count starts from nothing.
    deliver(2.5f);
    detector.Update(qf::Timestep(16));
    detector.Update(qf::Timestep(16));
    // Two frames give 16 and not 32, since the first only marks the start.
    EXPECT_EQ(detector.GetTimeOverThreshold(), 16u);
    qf::IAccelerometer::GetAccelerometer()->SetFrequency(0.0f);
}

TEST(AccelerometerGestureDetector, WithoutAnAccelerometerNothingIsDetected)
{
    AccelerometerGestureDetector detector(1, nullptr);
    // The first Update runs Advance even without a device, because m_Resting starts out false, so
    // more than the early exit is exercised.
    for (int frame = 0; frame < 5; ++frame) {
        detector.Update(qf::Timestep(50));
        EXPECT_FALSE(detector.IsShakeDetected());
    }
}

} // namespace
