// The scripted accelerometer of a machine without a sensor.
#include "platform/linux/AccelerometerSource.h"

#include "platform/linux/AccelerometerDelegate.h"

namespace qf {

AccelerometerSource& AccelerometerSource::Get()
{
    // Never destroyed: delegates may still be attached at process exit.
    static AccelerometerSource* s_Source = new AccelerometerSource;
    return *s_Source;
}

void AccelerometerSource::SetUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UpdateInterval = seconds;
}

double AccelerometerSource::GetUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UpdateInterval;
}

void AccelerometerSource::SetDelegate(AccelerometerDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
}

AccelerometerDelegate* AccelerometerSource::GetDelegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

size_t AccelerometerSource::Deliver(const Reading* readings, size_t count)
{
    if (!readings)
        return 0;
    // Held across the delivery, so that a delegate is never detached (and
    // perhaps destroyed) while it records.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Delegate)
        return 0;
    for (size_t i = 0; i < count; ++i)
        m_Delegate->DidAccelerate(readings[i].m_Timestamp, readings[i].m_X, readings[i].m_Y, readings[i].m_Z);
    return count;
}

} // namespace qf
