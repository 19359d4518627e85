// The checksum of a section's data in an object database image: 32-bit FNV-1
// over the bytes, so that a changed byte is noticed before the data is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf::serialization::binary {

class Checksum {
public:
    static constexpr uint32_t kInitial = 0x811C9DC5u;
    static constexpr uint32_t kPrime = 16777619u;

    Checksum() : m_Value(kInitial) {}

    // Continues the running checksum over `count` bytes; nothing for count <= 0.
    void Add(const void* bytes, ptrdiff_t count);
    uint32_t Get() const { return m_Value; }

    // The checksum of one run of bytes.
    static uint32_t Of(const void* bytes, ptrdiff_t count);

private:
    uint32_t m_Value;
};

} // namespace qf::serialization::binary
