// The Linux accelerometer over the scripted source: sampling on and off, the
// orientation from the platform object, and the game's reader on top.
#include "platform/linux/AccelerometerLinux.h"

#include "platform/linux/AccelerometerSource.h"
#include "qf/Accelerometer.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

namespace {

using qf::AccelerometerSource;

// Readings go in through Deliver, whose result tells whether a delegate was attached, and come out
// through GetSamples or the game's reader. The first two tests build their own source and
// accelerometer, so their settings stay local. The last one works on the process-wide pair and
// therefore switches sampling off when it ends.
TEST(AccelerometerLinux, SamplesOnlyWhileAFrequencyIsSet)
{
    AccelerometerSource source;
    qf::AccelerometerLinux accelerometer(source);
    accelerometer.SetBufferSize(8);
    const AccelerometerSource::Reading reading{1.0, 0.1f, 0.2f, 0.3f};
    EXPECT_EQ(accelerometer.GetFrequency(), 0.0f);
    EXPECT_EQ(source.Deliver(&reading, 1), 0u);

    accelerometer.SetFrequency(30.0f);
    EXPECT_DOUBLE_EQ(source.GetUpdateInterval(), 1.0 / 30.0);
    EXPECT_FLOAT_EQ(accelerometer.GetFrequency(), 30.0f);
    EXPECT_EQ(source.Deliver(&reading, 1), 1u);

    // Sampling is switched on again before each stop value, so that 0 and -60 must each detach the
    // delegate by themselves.
    for (float stop : {0.0f, -60.0f}) {
        accelerometer.SetFrequency(30.0f);
        accelerometer.SetFrequency(stop);
        EXPECT_EQ(accelerometer.GetFrequency(), 0.0f) << stop;
        EXPECT_EQ(source.Deliver(&reading, 1), 0u) << stop;
    }
    qf::AccelerationSample samples[8];
    // Only the delivery made at 30 Hz was recorded; the other three found no delegate. It is still
    // readable because stopping leaves the buffer alone.
    EXPECT_EQ(accelerometer.GetSamples(8, samples), 1);
}

TEST(AccelerometerLinux, TheOrientationComesFromThePlatform)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    AccelerometerSource source;
    qf::AccelerometerLinux accelerometer(source);
    accelerometer.RefreshOrientation();
    EXPECT_EQ(accelerometer.GetDelegate().GetOrientation(), platform->GetOrientation());
}

TEST(AccelerometerLinux, TheGameReaderTakesTheNewestScriptedReading)
{
    qf::Accelerometer reader;
    qf::IAccelerometer* accelerometer = qf::IAccelerometer::GetAccelerometer();
    ASSERT_NE(accelerometer, nullptr);
    EXPECT_GT(accelerometer->GetFrequency(), 0.0f);
    // Orientation 1 leaves x and y unturned, so the second reading's y of 1 is expected as y
    // below.
    static_cast<qf::AccelerometerLinux*>(accelerometer)->GetDelegate().SetOrientation(1);

    const AccelerometerSource::Reading script[] = {{0.5, 1, 0, 0}, {0.6, 0, 1, 0}};
    EXPECT_EQ(AccelerometerSource::Get().Deliver(script, 2), 2u);
    reader.Update();
    EXPECT_EQ(reader.GetAcceleration().getY(), 1.0f);
    // Nothing was delivered since the last update, so the reader must keep its value.
    reader.Update();
    EXPECT_EQ(reader.GetAcceleration().getY(), 1.0f);
    accelerometer->SetFrequency(0.0f);
}

} // namespace
