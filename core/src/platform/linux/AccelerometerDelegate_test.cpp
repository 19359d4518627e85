// The ring buffer of accelerometer samples: orientation turns, time deltas,
// capacity changes and reads that find nothing.
#include "platform/linux/AccelerometerDelegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using qf::AccelerationSample;
using qf::AccelerometerDelegate;

TEST(AccelerometerDelegate, SamplesAreTurnedToTheOrientationWhenRead)
{
    struct Case {
        int32_t orientation;
        float x;
        float y;
    };
    // The reading is x = 0.5, y = -0.25, z = 0.75; z never turns.
    const Case cases[] = {
        {1, 0.5f, -0.25f}, {2, -0.5f, 0.25f}, {3, 0.25f, 0.5f}, {4, -0.25f, -0.5f}, {0, 0.5f, -0.25f}, {7, 0.5f, -0.25f},
    };
    for (const Case& c : cases) {
        AccelerometerDelegate delegate;
        delegate.SetCapacity(4);
        delegate.DidAccelerate(1.0, 0.5f, -0.25f, 0.75f);
        // The orientation at the time of reading counts, not at recording.
        delegate.SetOrientation(c.orientation);
        AccelerationSample sample;
        ASSERT_EQ(delegate.GetSamples(1, &sample), 1);
        EXPECT_EQ(sample.m_Acceleration.getX(), c.x) << c.orientation;
        EXPECT_EQ(sample.m_Acceleration.getY(), c.y) << c.orientation;
        EXPECT_EQ(sample.m_Acceleration.getZ(), 0.75f) << c.orientation;
    }
}

TEST(AccelerometerDelegate, TimeDeltasAreWholeMillisecondsSinceThePreviousReading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // From the start the first delta is measured from time 0.
    const double timestamps[] = {2.0015, 2.0015, 2.5, 1.0, 1e12, nan, 3.0};
    const int32_t expected[] = {2001, 0, 498, 0, std::numeric_limits<int32_t>::max(), 0, 0};
    AccelerometerDelegate delegate;
    delegate.SetCapacity(16);
    for (double t : timestamps)
        delegate.DidAccelerate(t, 0, 0, 1);
    AccelerationSample samples[16];
    ASSERT_EQ(delegate.GetSamples(16, samples), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(samples[i].m_TimeDelta, expected[i]) << i;
}

TEST(AccelerometerDelegate, AFullBufferKeepsTheNewestSamples)
{
    AccelerometerDelegate delegate;
    delegate.SetCapacity(1);
    delegate.DidAccelerate(1.0, 1, 0, 0);
    delegate.DidAccelerate(2.0, 2, 0, 0);
    AccelerationSample sample[2];
    ASSERT_EQ(delegate.GetSamples(2, sample), 1);
    EXPECT_EQ(sample[0].m_Acceleration.getX(), 2.0f);
    EXPECT_EQ(delegate.GetSamples(1, sample), 0);

    // Shrinking drops the oldest.
    delegate.SetCapacity(3);
    for (int i = 1; i <= 3; ++i)
        delegate.DidAccelerate(2.0 + i, static_cast<float>(i), 0, 0);
    delegate.SetCapacity(2);
    ASSERT_EQ(delegate.GetSamples(2, sample), 2);
    EXPECT_EQ(sample[0].m_Acceleration.getX(), 2.0f);
    EXPECT_EQ(sample[1].m_Acceleration.getX(), 3.0f);
}

TEST(AccelerometerDelegate, CapacitiesOutsideTheRangeAndEmptyReadsAreHarmless)
{
    AccelerometerDelegate delegate;
    EXPECT_EQ(delegate.GetCapacity(), 0);
    delegate.DidAccelerate(1.0, 1, 1, 1);
    AccelerationSample sample;
    EXPECT_EQ(delegate.GetSamples(1, &sample), 0);

    delegate.SetCapacity(-5);
    EXPECT_EQ(delegate.GetCapacity(), 0);
    delegate.SetCapacity(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(delegate.GetCapacity(), AccelerometerDelegate::kMaxCapacity);

    delegate.DidAccelerate(2.0, 1, 1, 1);
    EXPECT_EQ(delegate.GetSamples(0, &sample), 0);
    EXPECT_EQ(delegate.GetSamples(-1, &sample), 0);
    EXPECT_EQ(delegate.GetSamples(1, nullptr), 0);
    EXPECT_EQ(delegate.GetSamples(1, &sample), 1);
}

TEST(AccelerometerDelegate, ReadingsFromAnotherThreadAreAllReadInOrder)
{
    // Reads that find the buffer empty take no lock: a reading that lands
    // meanwhile must still reach a later read, also for a reader that asks
    // MayHaveSamples first and skips its read on a no (as the frame's shake
    // check does).
    constexpr int kReadings = 2000;
    for (const bool askFirst : {false, true}) {
        SCOPED_TRACE(askFirst ? "asking first" : "reading straight away");
        AccelerometerDelegate delegate;
        delegate.SetCapacity(AccelerometerDelegate::kMaxCapacity);
        std::atomic<bool> delivered { false };
        std::thread host([&] {
            for (int i = 1; i <= kReadings; ++i)
                delegate.DidAccelerate(i, static_cast<float>(i), 0, 0);
            delivered = true;
        });
        int read = 0;
        bool inOrder = true;
        AccelerationSample sample;
        const auto readAll = [&] {
            while ((!askFirst || delegate.MayHaveSamples()) && delegate.GetSamples(1, &sample) == 1)
                inOrder = inOrder && sample.m_Acceleration.getX() == static_cast<float>(++read);
        };
        while (!delivered) {
            readAll();
            std::this_thread::yield();
        }
        host.join();
        readAll();
        EXPECT_EQ(read, kReadings);
        EXPECT_TRUE(inOrder);
    }
}

} // namespace
