// A buffer of floats; writes go to the position or to an absolute index.
#pragma once

#include "microedition/nio/Buffer.h"
#include "microedition/nio/ByteOrder.h"

#include <cstdint>

namespace nio {

class FloatBuffer : public Buffer {
public:
    explicit FloatBuffer(int32_t capacity) : Buffer(capacity) {}
    ~FloatBuffer() override = default;

    virtual const ByteOrder* Order() const = 0;
    // At the position; the position advances by 1.
    virtual void Put(float value) = 0;
    // At an absolute index; the position is unchanged.
    virtual void Put(int index, float value) = 0;
    // `count` floats from source + offset to the position; it advances by count.
    virtual void Put(const float* source, int offset, int count) = 0;
    // The floats themselves, for writing directly; every lock is undone by Unlock.
    virtual float* LockBuffer() = 0;
    virtual void Unlock() = 0;
};

} // namespace nio
