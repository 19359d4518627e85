// The receiver of the platform accelerometer's readings: it keeps the most
// recent ones in a ring buffer and turns them to the interface orientation
// as they are read. Readings arrive on the main thread and are read on the
// run-loop thread, so one process-wide lock guards the buffer.
#pragma once

#include "qf/AccelerationSample.h"

#include <atomic>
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
    // orientation; returns how many. Asked every frame and nearly always
    // empty, so the empty answer is inline.
    int32_t GetSamples(int32_t count, AccelerationSample* out)
    {
        if (m_Held.load(std::memory_order_acquire) == 0)
            return 0;
        return TakeSamples(count, out);
    }
    // False when GetSamples would find none; a reading that lands just after
    // is found by the next ask, as GetSamples' empty answer is.
    bool MayHaveSamples() const { return m_Held.load(std::memory_order_acquire) != 0; }

    // The interface orientation: 1 portrait, 2 upside down, 3 and 4 the two
    // landscape orientations.
    void SetOrientation(int32_t orientation);
    int32_t GetOrientation() const;

private:
    struct Buffer;
    // GetSamples when the buffer held samples a moment ago.
    int32_t TakeSamples(int32_t count, AccelerationSample* out);
    // Sets m_Held from the buffer; under the lock.
    void NoteHeld();

    std::unique_ptr<Buffer> m_Buffer;
    // How many samples the buffer holds, written under the lock after each
    // change: a read that finds none, as nearly every frame's does, answers
    // without taking the lock. A reading that lands just after is read by
    // the next read, as if it had come after the lock was taken.
    std::atomic<int32_t> m_Held { 0 };
    double m_LastTime;
    int32_t m_Orientation;
};

} // namespace qf
