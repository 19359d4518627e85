// The machine's accelerometer. A desktop has no sensor, so readings come
// from a script: whatever the host or a test delivers goes to the one
// delegate that listens while sampling is on.
#pragma once

#include <cstddef>
#include <mutex>

namespace qf {

class AccelerometerDelegate;

class AccelerometerSource {
public:
    // One scripted reading: seconds since an arbitrary start, and the
    // acceleration in units of gravity.
    struct Reading {
        double m_Timestamp;
        float m_X;
        float m_Y;
        float m_Z;
    };

    // The process's source.
    static AccelerometerSource& Get();

    // Seconds between readings, as asked for by whoever samples.
    void SetUpdateInterval(double seconds);
    double GetUpdateInterval() const;

    // The receiver of readings; null stops delivery.
    void SetDelegate(AccelerometerDelegate* delegate);
    AccelerometerDelegate* GetDelegate() const;

    // Hands readings to the delegate in order; returns how many reached one
    // (0 while nobody listens).
    size_t Deliver(const Reading* readings, size_t count);

private:
    mutable std::mutex m_Mutex;
    double m_UpdateInterval = 0.0;
    AccelerometerDelegate* m_Delegate = nullptr;
};

} // namespace qf
