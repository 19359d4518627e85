// Little-endian reads over a block of bytes that never run past its end.
// A single number that lies past the end (wholly or in part) reads as zero
// and leaves the reader at the end: records written without the trailing
// fields of a longer layout keep their object. Runs of bytes and counted
// items past the end (Bytes, Skip, Require) fail the reader instead, so
// record readers check a count against what is left before they allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf {
namespace m3g {

class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size)
        : m_Data(data), m_Size(size), m_Position(0), m_Failed(false), m_RanShort(false)
    {
    }

    size_t GetPosition() const { return m_Position; }
    size_t GetRemaining() const { return m_Size - m_Position; }
    bool HasFailed() const { return m_Failed; }
    // Whether a number was read as zero because it lay past the end.
    bool HasRunShort() const { return m_RanShort; }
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
        if (sizeof(T) > GetRemaining()) {
            // Never assembled from the bytes that are left: those may be
            // the start of a field the record does not have.
            m_RanShort = true;
            m_Position = m_Size;
            return value;
        }
        // The file is little-endian, as is every machine the engine runs on.
        std::memcpy(&value, m_Data + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return value;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Failed;
    bool m_RanShort;
};

} // namespace m3g
} // namespace qf
