// The small reader that game code keeps: it sets the platform accelerometer
// up for one sample at a time and holds the latest acceleration it read.
#pragma once

#include "qf/DevicePlatform.h"

#include "vectormath/Vector3.h"

namespace qf {

class IAccelerometer;

class Accelerometer {
public:
    // Over the platform's accelerometer, tuned for the physical device.
    Accelerometer();
    // Over `accelerometer` (may be null), tuned for `deviceType`.
    Accelerometer(IAccelerometer* accelerometer, DevicePlatform deviceType);

    // Takes the newest sample, when there is one, and answers true; otherwise
    // the acceleration stays what it was and the answer is false.
    bool Update();
    // False when Update would find no new sample now.
    bool MayHaveSample() const;
    const Vectormath::Aos::Vector3& GetAcceleration() const { return m_Acceleration; }

    // The sampling rate for a device model: the four oldest models sample
    // more slowly.
    static float FrequencyFor(DevicePlatform deviceType);

private:
    IAccelerometer* m_Accelerometer;
    Vectormath::Aos::Vector3 m_Acceleration;
};

} // namespace qf
