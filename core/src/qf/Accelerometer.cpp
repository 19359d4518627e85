// The game's accelerometer reader.
#include "qf/Accelerometer.h"

#include "qf/IAccelerometer.h"
#include "qf/Platform.h"

namespace qf {

namespace {

// Sets the platform accelerometer up once, at construction, with a rate chosen by device model and
// a buffer of one sample; each Update then copies a fresh reading into the object. The default
// constructor hands the platform's accelerometer and the physical device type to the second
// constructor, which does all the set-up. With a null accelerometer the object stays usable:
// Update answers false and the acceleration remains zero.
DevicePlatform PhysicalDeviceType()
{
    Platform* platform = Platform::GetPlatform();
    return platform ? platform->GetPhysicalDeviceType() : DevicePlatformUnknown;
}

} // namespace

Accelerometer::Accelerometer() : Accelerometer(IAccelerometer::GetAccelerometer(), PhysicalDeviceType())
{
}

Accelerometer::Accelerometer(IAccelerometer* accelerometer, DevicePlatform deviceType)
    : m_Accelerometer(accelerometer), m_Acceleration(0.0f, 0.0f, 0.0f)
{
    if (!m_Accelerometer)
        return;
    m_Accelerometer->SetFrequency(FrequencyFor(deviceType));
    m_Accelerometer->SetBufferSize(1);
}

float Accelerometer::FrequencyFor(DevicePlatform deviceType)
{
    switch (deviceType) {
    case DevicePlatformiPhone1_1:
    case DevicePlatformiPod1_1:
    case DevicePlatformiPhone1_2:
    case DevicePlatformiPod2:
        return 30.0f;
    default:
        return 60.0f;
    }
}

bool Accelerometer::MayHaveSample() const
{
    return m_Accelerometer && m_Accelerometer->MayHaveSamples();
}

bool Accelerometer::Update()
{
    if (!m_Accelerometer)
        return false;
    AccelerationSample sample;
    if (m_Accelerometer->GetSamples(1, &sample) < 1)
        return false;
    // Of the sample only the acceleration is kept; its time delta is dropped here.
    m_Acceleration = sample.m_Acceleration;
    return true;
}

} // namespace qf
