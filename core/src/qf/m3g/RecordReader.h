// Little-endian reads over a block of bytes that never run past its end: a
// read beyond the end gives zero and marks the reader failed, so record
// readers can check a count against what is left before they allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf {
namespace m3g {

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0), m_Failed(false) {}

    size_t GetPosition() const { return m_Position; }
    size_t GetRemaining() const { return m_Size - m_Position; }
    bool HasFailed() const { return m_Failed; }
    // Stops the reader: every later read gives zero.
    void Fail()
    {
        m_Failed = true;
        m_Position = m_Size;
    }
    // True when `count` items of `itemSize` bytes are left; otherwise the
    // reader fails.
    bool Require(uint64_t count, uint64_t itemSize)
    {
        if (!m_Failed && (itemSize == 0 || count <= GetRemaining() / itemSize))
            return true;
        Fail();
        return false;
    }

    // The next `count` bytes in place, or null (and failed) when fewer are left.
    const uint8_t* Bytes(uint64_t count)
    {
        if (!Require(count, 1))
            return nullptr;
        const uint8_t* at = m_Data + m_Position;
        m_Position += static_cast<size_t>(count);
        return at;
    }
    bool Skip(uint64_t count) { return Bytes(count) != nullptr; }

    uint8_t U8() { return Value<uint8_t>(); }
    int8_t I8() { return Value<int8_t>(); }
    bool Bool() { return U8() != 0; }
    uint16_t U16() { return Value<uint16_t>(); }
    int16_t I16() { return Value<int16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    int32_t I32() { return Value<int32_t>(); }
    float F32() { return Value<float>(); }
    void F32Array(float* out, int count)
    {
        for (int i = 0; i < count; ++i)
            out[i] = F32();
    }

private:
    template <class T>
    T Value()
    {
        T value{};
        // The file is little-endian, as is every machine the engine runs on.
        if (const uint8_t* at = Bytes(sizeof(T)))
            std::memcpy(&value, at, sizeof(T));
        return value;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Failed;
};

} // namespace m3g
} // namespace qf
