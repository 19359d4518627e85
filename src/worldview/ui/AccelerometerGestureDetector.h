// Turns the device's accelerometer into a shake signal: an acceleration of
// more than 2 g that lasts for at least 35 ms of frames is a shake, reported
// on every frame until it falls back.
#pragma once

#include "qf/Accelerometer.h"

#include <cstdint>

namespace qf {
class IAccelerometer;
class Timestep;
} // namespace qf

namespace qf::app {

class AccelerometerGestureDetector {
public:
    // Bit of the enabled gestures: shake detection.
    static constexpr uint8_t kGestureShake = 1;

    // Over the platform's accelerometer, sampled at 30 Hz.
    explicit AccelerometerGestureDetector(uint8_t enabledGestures);
    // Over `accelerometer` (may be null: nothing is ever detected).
    AccelerometerGestureDetector(uint8_t enabledGestures, IAccelerometer* accelerometer);

    // Reads the newest sample and advances the detection by the frame time.
    // At rest, with nothing over the threshold, a frame without a new
    // sample would change nothing: most frames stop at the two checks.
    void Update(const Timestep& step)
    {
        if (!m_Resting || m_Accelerometer.MayHaveSample())
            Advance(step);
    }
    // Whether the last Update recognised a shake.
    bool IsShakeDetected() const { return m_ShakeDetected; }
    uint32_t GetTimeOverThreshold() const { return m_TimeOverThreshold; }

private:
    // Update's work when a sample may have come or the detection runs.
    void Advance(const Timestep& step);

    uint8_t m_EnabledGestures;
    uint8_t m_OverThreshold = 0;
    bool m_ShakeDetected = false;
    // Whether the acceleration read last is over the threshold: measured
    // when a sample arrives, since between samples it stays what it was.
    bool m_AccelerationOver = false;
    // Whether the last Advance found nothing over the threshold (or shake
    // detection off) and so reset the detection.
    bool m_Resting = false;
    Accelerometer m_Accelerometer;
    uint32_t m_TimeOverThreshold = 0;
};

} // namespace qf::app
