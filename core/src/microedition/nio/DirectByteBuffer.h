// A byte buffer over a heap block of its own, freed with the buffer. The
// renderer uses it as scratch memory and writes floats through a float view.
#pragma once

#include "microedition/nio/ByteBuffer.h"

#include <cstdint>

namespace nio {

class DirectByteBuffer : public ByteBuffer {
public:
    // Allocates `capacity` bytes, not cleared. When the block cannot be
    // allocated the buffer is empty (capacity and limit 0, no data).
    explicit DirectByteBuffer(int32_t capacity);
    ~DirectByteBuffer() override;

    bool IsReadOnly() const override { return false; }

    // A view when the byte order is the machine's own; otherwise null.
    FloatBuffer* AsFloatBuffer() override;
    // These three have no effect: nothing writes or reads bytes one by one.
    void Put(const signed char* bytes, int count) override;
    void PutInt(int value) override;
    void Get(signed char* bytes, int count) override;
    int GetInt() override;

    signed char* GetData() const { return m_Data; }

private:
    signed char* m_Data;
};

} // namespace nio
