// Recording and reading of accelerometer samples through a ring buffer.
#include "platform/linux/AccelerometerDelegate.h"

#include "qf/ThreadLock.h"

#include <boost/circular_buffer.hpp>

#include <cmath>
#include <limits>

namespace qf {

namespace {

// Samples pass from DidAccelerate, which stamps each with the milliseconds since the previous
// reading, through a ring buffer to TakeSamples, which turns them to the orientation in force when
// they are read. Methods that touch the buffer, the last timestamp or the orientation hold the one
// lock returned here, which all delegates of the process share. Those that change the buffer call
// NoteHeld before letting go of it, so that the count read without the lock keeps up with the
// contents.
ThreadLock& BufferLock()
{
    static ThreadLock s_Lock;
    return s_Lock;
}

// Milliseconds between two timestamps, truncated; 0 when time did not move
// forward (or is not a number), and capped where it would leave the range.
int32_t TimeDeltaMilliseconds(double now, double last)
{
    double delta = (now - last) * 1000.0;
    // The negated comparison also catches NaN, for which delta <= 0.0 would be false.
    if (!(delta > 0.0))
        return 0;
    // Casting a double beyond the int32_t range is undefined, so a jump of 1e12 seconds must stop
    // here.
    if (delta >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(delta);
}

} // namespace

struct AccelerometerDelegate::Buffer {
    boost::circular_buffer<AccelerationSample> m_Samples;
};

AccelerometerDelegate::AccelerometerDelegate() : m_Buffer(new Buffer), m_LastTime(0.0), m_Orientation(0)
{
}

// Defaulted here rather than in the header because unique_ptr needs the complete Buffer to delete
// it.
AccelerometerDelegate::~AccelerometerDelegate() = default;

void AccelerometerDelegate::SetCapacity(int32_t capacity)
{
    if (capacity < 0)
        capacity = 0;
    if (capacity > kMaxCapacity)
        capacity = kMaxCapacity;
    ScopedThreadLock lock(BufferLock());
    // Shrinking drops the oldest samples and keeps the newest.
    m_Buffer->m_Samples.rset_capacity(static_cast<size_t>(capacity));
    NoteHeld();
}

void AccelerometerDelegate::NoteHeld()
{
    m_Held.store(static_cast<int32_t>(m_Buffer->m_Samples.size()), std::memory_order_release);
}

int32_t AccelerometerDelegate::GetCapacity() const
{
    ScopedThreadLock lock(BufferLock());
    return static_cast<int32_t>(m_Buffer->m_Samples.capacity());
}

void AccelerometerDelegate::DidAccelerate(double timestamp, float x, float y, float z)
{
    ScopedThreadLock lock(BufferLock());
    AccelerationSample sample;
    sample.m_TimeDelta = TimeDeltaMilliseconds(timestamp, m_LastTime);
    sample.m_Acceleration = Vectormath::Aos::Vector3(x, y, z);
    if (m_Buffer->m_Samples.capacity() > 0)
        m_Buffer->m_Samples.push_back(sample);
    NoteHeld();
    // Updated even when no capacity let the sample be kept, so the next delta counts from the
    // latest reading, not the latest stored one.
    m_LastTime = timestamp;
}

int32_t AccelerometerDelegate::TakeSamples(int32_t count, AccelerationSample* out)
{
    if (!out || count <= 0)
        return 0;
    ScopedThreadLock lock(BufferLock());
    int32_t copied = 0;
    while (copied < count && !m_Buffer->m_Samples.empty()) {
        const AccelerationSample& sample = m_Buffer->m_Samples.front();
        const float x = sample.m_Acceleration.getX();
        const float y = sample.m_Acceleration.getY();
        const float z = sample.m_Acceleration.getZ();
        float outX = x;
        float outY = y;
        // Orientations 3 and 4 are opposite quarter turns: (0.5, -0.25) becomes (0.25, 0.5) for 3
        // and (-0.25, -0.5) for 4. Other values, 1 included, leave the sample as recorded.
        switch (m_Orientation) {
        case 2:
            outX = -x;
            outY = -y;
            break;
        case 3:
            outX = -y;
            outY = x;
            break;
        case 4:
            outX = y;
            outY = -x;
            break;
        default:
            break;
        }
        out[copied].m_TimeDelta = sample.m_TimeDelta;
        out[copied].m_Acceleration = Vectormath::Aos::Vector3(outX, outY, z);
        // The reference sample points into the buffer, so the pop must follow the copy.
        m_Buffer->m_Samples.pop_front();
        ++copied;
    }
    NoteHeld();
    return copied;
}

void AccelerometerDelegate::SetOrientation(int32_t orientation)
{
    ScopedThreadLock lock(BufferLock());
    m_Orientation = orientation;
}

int32_t AccelerometerDelegate::GetOrientation() const
{
    ScopedThreadLock lock(BufferLock());
    return m_Orientation;
}

} // namespace qf
