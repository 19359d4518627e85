// The game's accelerometer reader over a recording accelerometer: set-up by
// device model and keeping the last reading.
#include "qf/Accelerometer.h"

#include "qf/IAccelerometer.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Checks the reader against a fake accelerometer that records the rate and buffer size it is given
// and hands out queued samples oldest first. One test builds a reader per device model and looks
// at what the constructor set; the other queues a single sample, updates twice and expects the
// reading to survive the second, empty update.
class FakeAccelerometer : public qf::IAccelerometer {
public:
    void RefreshOrientation() override {}
    void SetFrequency(float hertz) override { m_Frequency = hertz; }
    float GetFrequency() const override { return m_Frequency; }
    void SetBufferSize(int32_t size) override { m_BufferSize = size; }
    int32_t GetSamples(int32_t count, qf::AccelerationSample* out) override
    {
        int32_t n = 0;
        // Stops early when the queue runs dry, so an empty queue returns 0, which is what makes
        // Update answer false.
        for (; n < count && !m_Samples.empty(); ++n) {
            out[n] = m_Samples.front();
            m_Samples.pop_front();
        }
        return n;
    }

    // Starts at -1, like the buffer size, so a missing set-up call cannot pass for 30, 60 or 1.
    float m_Frequency = -1.0f;
    int32_t m_BufferSize = -1;
    std::deque<qf::AccelerationSample> m_Samples;
};

TEST(Accelerometer, TheOldestModelsSampleAtThirtyHertzTheRestAtSixty)
{
    struct Case {
        qf::DevicePlatform type;
        float hertz;
    };
    const Case cases[] = {
        {qf::DevicePlatformiPhone1_1, 30}, {qf::DevicePlatformiPod1_1, 30}, {qf::DevicePlatformiPhone1_2, 30},
        {qf::DevicePlatformiPod2, 30},     {qf::DevicePlatformiPhone2_1, 60}, {qf::DevicePlatformiPhone3, 60},
        {qf::DevicePlatformUnknown, 60},
    };
    for (const Case& c : cases) {
        FakeAccelerometer fake;
        qf::Accelerometer reader(&fake, c.type);
        EXPECT_EQ(fake.m_Frequency, c.hertz) << c.type;
        EXPECT_EQ(fake.m_BufferSize, 1) << c.type;
        EXPECT_EQ(reader.GetAcceleration().getX(), 0.0f);
    }
}

TEST(Accelerometer, UpdateKeepsTheLastReadingWhenNoSampleCame)
{
    FakeAccelerometer fake;
    qf::Accelerometer reader(&fake, qf::DevicePlatformiPhone3);
    qf::AccelerationSample sample;
    // Three different values expose swapped axes, and each is exact in binary, so the plain
    // equality checks below hold.
    sample.m_Acceleration = Vectormath::Aos::Vector3(0.25f, -1.0f, 0.5f);
    fake.m_Samples.push_back(sample);
    EXPECT_TRUE(reader.Update());
    EXPECT_FALSE(reader.Update());
    EXPECT_EQ(reader.GetAcceleration().getX(), 0.25f);
    EXPECT_EQ(reader.GetAcceleration().getY(), -1.0f);
    EXPECT_EQ(reader.GetAcceleration().getZ(), 0.5f);

    qf::Accelerometer none(nullptr, qf::DevicePlatformiPhone3);
    EXPECT_FALSE(none.Update());
    EXPECT_EQ(none.GetAcceleration().getZ(), 0.0f);
}

} // namespace
