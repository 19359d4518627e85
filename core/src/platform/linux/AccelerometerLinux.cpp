// The Linux accelerometer and the platform's accessor for it.
#include "platform/linux/AccelerometerLinux.h"

#include "platform/linux/AccelerometerSource.h"
#include "qf/Platform.h"

#include <cmath>

namespace qf {

IAccelerometer* IAccelerometer::GetAccelerometer()
{
    // Never destroyed: the source may hold its delegate until process exit.
    static AccelerometerLinux* s_Accelerometer = new AccelerometerLinux(AccelerometerSource::Get());
    return s_Accelerometer;
}

AccelerometerLinux::AccelerometerLinux(AccelerometerSource& source) : m_Source(source)
{
}

AccelerometerLinux::~AccelerometerLinux()
{
    if (m_Source.GetDelegate() == &m_Delegate)
        m_Source.SetDelegate(nullptr);
}

void AccelerometerLinux::RefreshOrientation()
{
    if (Platform* platform = Platform::GetPlatform())
        m_Delegate.SetOrientation(platform->GetOrientation());
}

void AccelerometerLinux::SetFrequency(float hertz)
{
    // A rate that is not a positive number asks for no interval that means
    // anything: sampling stops, as for 0.
    if (!(hertz > 0.0f) || !std::isfinite(hertz)) {
        m_Source.SetDelegate(nullptr);
        return;
    }
    m_Source.SetUpdateInterval(1.0 / static_cast<double>(hertz));
    m_Source.SetDelegate(&m_Delegate);
}

float AccelerometerLinux::GetFrequency() const
{
    if (m_Source.GetDelegate() != &m_Delegate)
        return 0.0f;
    return static_cast<float>(1.0 / m_Source.GetUpdateInterval());
}

void AccelerometerLinux::SetBufferSize(int32_t size)
{
    m_Delegate.SetCapacity(size);
}

int32_t AccelerometerLinux::GetSamples(int32_t count, AccelerationSample* out)
{
    return m_Delegate.GetSamples(count, out);
}

bool AccelerometerLinux::MayHaveSamples() const
{
    return m_Delegate.MayHaveSamples();
}

} // namespace qf
