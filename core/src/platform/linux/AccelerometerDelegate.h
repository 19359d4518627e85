// The receiver of the platform accelerometer's readings: it keeps the most
// recent ones in a ring buffer and turns them to the interface orientation
// as they are read. Readings arrive on the main thread and are read on the
// run-loop thread, so one process-wide lock guards the buffer.
#pragma once

#include "qf/AccelerationSample.h"

#include <cstdint>
#include <memory>

namespace qf {

class AccelerometerDelegate {
public:
    // The most samples the buffer keeps, whatever size is asked for: the
    // buffer is allocated at its full size at once.
    static constexpr int32_t kMaxCapacity = 4096;

    AccelerometerDelegate();
    ~AccelerometerDelegate();

    AccelerometerDelegate(const AccelerometerDelegate&) = delete;
    AccelerometerDelegate& operator=(const AccelerometerDelegate&) = delete;

    // The buffer keeps the newest `capacity` samples (0 keeps none).
    void SetCapacity(int32_t capacity);
    int32_t GetCapacity() const;

    // A reading taken at `timestamp` seconds; when the buffer is full it
    // replaces the oldest sample.
    void DidAccelerate(double timestamp, float x, float y, float z);

    // Moves up to `count` samples, oldest first, into `out`, turned to the
    // orientation; returns how many.
    int32_t GetSamples(int32_t count, AccelerationSample* out);

    // The interface orientation: 1 portrait, 2 upside down, 3 and 4 the two
    // landscape orientations.
    void SetOrientation(int32_t orientation);
    int32_t GetOrientation() const;

private:
    struct Buffer;
    std::unique_ptr<Buffer> m_Buffer;
    double m_LastTime;
    int32_t m_Orientation;
};

} // namespace qf
