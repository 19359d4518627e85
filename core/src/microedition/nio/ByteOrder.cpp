// The three byte orders, one constant instance each.
#include "microedition/nio/ByteOrder.h"

#include <cstdint>
#include <cstring>

namespace nio {

namespace {

// Turns ints into four bytes and back in a fixed or the machine's own byte order. The objects hold
// no state, so one constant instance of each order can serve all buffers, which keep a plain
// pointer to it and call it through the base class.
const LittleEndianByteOrder s_LittleEndian;
const BigEndianByteOrder s_BigEndian;
const NativeByteOrder s_Native;

} // namespace

const ByteOrder* const ByteOrder::BIG_ENDIAN = &s_BigEndian;
const ByteOrder* const ByteOrder::NATIVE = &s_Native;

void LittleEndianByteOrder::PutInt(signed char* bytes, int value) const
{
    // Shifting is done on the unsigned value. For 0x01020304, i = 0 stores 4 and i = 3 stores 1.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<signed char>(bits >> (8 * i));
}

int LittleEndianByteOrder::GetInt(const signed char* bytes) const
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return static_cast<int>(bits);
}

void BigEndianByteOrder::PutInt(signed char* bytes, int value) const
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<signed char>(bits >> (8 * (3 - i)));
}

int BigEndianByteOrder::GetInt(const signed char* bytes) const
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(static_cast<uint8_t>(bytes[i])) << (8 * (3 - i));
    return static_cast<int>(bits);
}

void NativeByteOrder::PutInt(signed char* bytes, int value) const
{
    // A copy works at any address, whereas an int access through a cast pointer would need
    // alignment.
    std::memcpy(bytes, &value, sizeof(value));
}

int NativeByteOrder::GetInt(const signed char* bytes) const
{
    int value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace nio
