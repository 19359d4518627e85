// The shake detection over the accelerometer's samples.
#include "worldview/ui/AccelerometerGestureDetector.h"

#include "qf/IAccelerometer.h"
#include "qf/Timestep.h"

#include "vectormath/Vector3.h"

namespace qf::app {

namespace {

constexpr float kShakeThreshold = 2.0f;
constexpr uint32_t kShakeMilliseconds = 35;
constexpr float kShakeSampleRate = 30.0f;

} // namespace

AccelerometerGestureDetector::AccelerometerGestureDetector(uint8_t enabledGestures)
    : AccelerometerGestureDetector(enabledGestures, IAccelerometer::GetAccelerometer())
{
}

AccelerometerGestureDetector::AccelerometerGestureDetector(uint8_t enabledGestures, IAccelerometer* accelerometer)
    : m_EnabledGestures(enabledGestures), m_Accelerometer(accelerometer, DevicePlatformUnknown)
{
    if (accelerometer)
        accelerometer->SetFrequency(kShakeSampleRate);
}

void AccelerometerGestureDetector::Advance(const Timestep& step)
{
    // The length of the whole vector is compared, so the direction of the shake doesn't matter,
    // and exactly the threshold is not over it.
    if (m_Accelerometer.Update())
        m_AccelerationOver = length(m_Accelerometer.GetAcceleration()) > kShakeThreshold;
    // The signal is worked out afresh on each call; while the acceleration stays over, the
    // accumulated time raises it again.
    m_ShakeDetected = false;
    m_Resting = !((m_EnabledGestures & kGestureShake) && m_AccelerationOver);
    if (!m_Resting) {
        // The first frame over the threshold only sets the bit, and its time is not counted. With
        // frames of 16 ms the total runs 0, 16, 32, 48, so the fourth frame is the first to report
        // a shake.
        if (m_OverThreshold & kGestureShake) {
            // A frame time is never negative; one that is counts for nothing.
            if (step.GetMilliseconds() > 0)
                m_TimeOverThreshold += uint32_t(step.GetMilliseconds());
            if (m_TimeOverThreshold >= kShakeMilliseconds)
                m_ShakeDetected = true;
        } else {
            m_OverThreshold |= kGestureShake;
        }
    } else {
        // One frame under the threshold drops the whole total, so separate short jolts never add
        // up to a shake.
        m_TimeOverThreshold = 0;
        m_OverThreshold &= uint8_t(~kGestureShake);
    }
}

} // namespace qf::app
