// Reading and writing values inside the object data, where a value is aligned
// by its offset in the data rather than by its address, and the arithmetic of
// alignment that placement uses.
#pragma once

#include <cstdint>
#include <cstring>

namespace qf::serialization::internal {

template <class T>
inline T LoadValue(const void* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
inline void StoreValue(void* bytes, T value)
{
    std::memcpy(bytes, &value, sizeof(T));
}

// The least multiple of `alignment` at or above `value`; alignment 0 or 1
// leaves the value as it is.
inline uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    // Stored alignments are powers of two; a mask spares a division.
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~uint64_t(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace qf::serialization::internal
