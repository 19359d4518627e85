// The platform's accelerometer: sampling frequency, a ring buffer of recent
// samples and the interface orientation the samples are turned to when read.
#pragma once

#include "qf/AccelerationSample.h"

#include <cstdint>

namespace qf {

class IAccelerometer {
public:
    virtual ~IAccelerometer() = default;

    // Takes the interface orientation that later reads turn samples to.
    virtual void RefreshOrientation() = 0;
    // Samples `hertz` times a second; 0 stops sampling.
    virtual void SetFrequency(float hertz) = 0;
    // The sampling frequency; 0 while sampling is stopped.
    virtual float GetFrequency() const = 0;
    // How many samples the ring buffer keeps; the oldest go when it shrinks.
    virtual void SetBufferSize(int32_t size) = 0;
    // Moves up to `count` samples, oldest first, out of the buffer into
    // `out`; returns how many were written.
    virtual int32_t GetSamples(int32_t count, AccelerationSample* out) = 0;
    // False only when GetSamples would find no sample now, so that a reader
    // polled every frame may leave its work out; an accelerometer that
    // cannot tell cheaply answers true.
    virtual bool MayHaveSamples() const { return true; }

    // The platform's accelerometer, created on first use; null on a
    // platform without one. Defined by the platform.
    static IAccelerometer* GetAccelerometer();
};

} // namespace qf
