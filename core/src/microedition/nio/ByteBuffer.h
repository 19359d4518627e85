// A buffer of bytes with a byte order for its ints (big-endian when made).
#pragma once

#include "microedition/nio/Buffer.h"
#include "microedition/nio/ByteOrder.h"

#include <cstdint>

namespace nio {

class FloatBuffer;

class ByteBuffer : public Buffer {
public:
    // Limit = capacity, big-endian.
    explicit ByteBuffer(int32_t capacity) : Buffer(capacity), m_Order(ByteOrder::BIG_ENDIAN) { m_Limit = capacity; }
    ~ByteBuffer() override = default;

    // A new direct buffer of `capacity` bytes (count 0: the caller takes the
    // reference); null for a negative capacity or when memory is exhausted.
    static ByteBuffer* AllocateDirect(int32_t capacity);

    const ByteOrder* Order() const { return m_Order; }
    void Order(const ByteOrder* order) { m_Order = order; }

    // A float view of the bytes from the position to the limit (count 0), or null.
    virtual FloatBuffer* AsFloatBuffer() = 0;
    virtual void Put(const signed char* bytes, int count) = 0;
    virtual void PutInt(int value) = 0;
    virtual void Get(signed char* bytes, int count) = 0;
    // The int at the position in this buffer's byte order; the position advances by 4.
    virtual int GetInt() = 0;

protected:
    const ByteOrder* m_Order;
};

} // namespace nio
