// The platform accelerometer on Linux: it samples the machine's scripted
// accelerometer into its delegate's ring buffer and reads the interface
// orientation from the platform object.
#pragma once

#include "platform/linux/AccelerometerDelegate.h"
#include "qf/IAccelerometer.h"

namespace qf {

class AccelerometerSource;

class AccelerometerLinux : public IAccelerometer {
public:
    explicit AccelerometerLinux(AccelerometerSource& source);
    ~AccelerometerLinux() override;

    void RefreshOrientation() override;
    void SetFrequency(float hertz) override;
    float GetFrequency() const override;
    void SetBufferSize(int32_t size) override;
    int32_t GetSamples(int32_t count, AccelerationSample* out) override;
    bool MayHaveSamples() const override;

    AccelerometerDelegate& GetDelegate() { return m_Delegate; }

private:
    AccelerometerSource& m_Source;
    AccelerometerDelegate m_Delegate;
};

} // namespace qf
