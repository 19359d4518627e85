// A float view, in the machine's byte order, of a direct byte buffer's bytes
// from its position to its limit. The view keeps the byte buffer alive.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/nio/DirectByteBuffer.h"
#include "microedition/nio/FloatBuffer.h"

#include <cstdint>

namespace nio {

class NativeDirectFloatBuffer : public FloatBuffer {
public:
    // Capacity (and limit) = (byte limit - byte position) / 4, at least 0; the
    // floats start at the byte position rounded down to a multiple of 4.
    explicit NativeDirectFloatBuffer(DirectByteBuffer* bytes);
    ~NativeDirectFloatBuffer() override;

    bool IsReadOnly() const override { return false; }
    const ByteOrder* Order() const override { return ByteOrder::NATIVE; }
    void Put(float value) override;
    void Put(int index, float value) override;
    void Put(const float* source, int offset, int count) override;
    float* LockBuffer() override;
    void Unlock() override;

    int32_t GetLockCount() const { return m_LockCount; }

private:
    midp::ReferenceCountedPointer<DirectByteBuffer> m_Bytes;
    float* m_Floats;
    int32_t m_LockCount;
};

} // namespace nio
