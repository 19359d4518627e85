// Float writes into a direct byte buffer. No limit checks in release builds:
// the renderer fills these buffers in its skinning and morphing loops.
#include "microedition/nio/NativeDirectFloatBuffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace nio {

NativeDirectFloatBuffer::NativeDirectFloatBuffer(DirectByteBuffer* bytes)
    : FloatBuffer(std::max(0, (bytes->Limit() - bytes->Position()) / 4)),
      m_Bytes(bytes),
      m_Floats(reinterpret_cast<float*>(bytes->GetData() + (bytes->Position() & ~3))),
      m_LockCount(0)
{
    m_Limit = m_Capacity;
}

NativeDirectFloatBuffer::~NativeDirectFloatBuffer() = default;

void NativeDirectFloatBuffer::Put(float value)
{
    assert(m_Position >= 0 && m_Position < m_Limit);
    m_Floats[m_Position++] = value;
}

void NativeDirectFloatBuffer::Put(int index, float value)
{
    assert(index >= 0 && index < m_Limit);
    m_Floats[index] = value;
}

void NativeDirectFloatBuffer::Put(const float* source, int offset, int count)
{
    if (count <= 0)
        return;
    assert(m_Position >= 0 && m_Position + count <= m_Limit);
    std::memcpy(m_Floats + m_Position, source + offset, sizeof(float) * static_cast<size_t>(count));
    m_Position += count;
}

float* NativeDirectFloatBuffer::LockBuffer()
{
    ++m_LockCount;
    return m_Floats;
}

void NativeDirectFloatBuffer::Unlock()
{
    --m_LockCount;
}

} // namespace nio
