// Heap-backed byte buffers and their float views.
#include "microedition/nio/DirectByteBuffer.h"

#include "microedition/nio/NativeDirectFloatBuffer.h"
#include "qf/Memory.h"

#include <cassert>
#include <new>

namespace nio {

// Creates byte buffers on the heap, reads ints from them and opens float views on them. The
// factory turns a failed allocation into null, while the constructor alone leaves an empty buffer.
// Reading an int moves the shared position, which is also where a new view starts.
ByteBuffer* ByteBuffer::AllocateDirect(int32_t capacity)
{
    if (capacity < 0)
        return nullptr;
    DirectByteBuffer* buffer = new (std::nothrow) DirectByteBuffer(capacity);
    // A capacity of 0 has no block either, but that is a valid empty buffer and is kept.
    if (buffer && capacity > 0 && !buffer->GetData()) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

DirectByteBuffer::DirectByteBuffer(int32_t capacity) : ByteBuffer(capacity), m_Data(nullptr)
{
    if (capacity > 0)
        m_Data = static_cast<signed char*>(qf::Alloc(static_cast<size_t>(capacity), "DirectByteBuffer", "nio",
                                                     __FILE__, __LINE__));
    if (!m_Data) {
        m_Capacity = 0;
        m_Limit = 0;
    }
}

DirectByteBuffer::~DirectByteBuffer()
{
    qf::Dealloc(m_Data);
}

FloatBuffer* DirectByteBuffer::AsFloatBuffer()
{
    // The order is compared by address, so only the NATIVE instance is accepted, even where
    // big-endian is the machine's own order.
    if (m_Order != ByteOrder::NATIVE)
        return nullptr;
    return new (std::nothrow) NativeDirectFloatBuffer(this);
}

void DirectByteBuffer::Put(const signed char*, int)
{
}

void DirectByteBuffer::PutInt(int)
{
}

void DirectByteBuffer::Get(signed char*, int)
{
}

int DirectByteBuffer::GetInt()
{
    assert(m_Position >= 0 && m_Position + 4 <= m_Limit);
    const int value = m_Order->GetInt(m_Data + m_Position);
    m_Position += 4;
    return value;
}

} // namespace nio
