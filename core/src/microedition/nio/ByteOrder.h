// Byte orders for reading and writing 32-bit ints in byte buffers: little
// endian, big endian and the machine's own.
#pragma once

// glibc's <endian.h> (reached through the C library headers) defines
// BIG_ENDIAN as a macro, which would rewrite ByteOrder::BIG_ENDIAN below.
#include <cstdlib>
#ifdef BIG_ENDIAN
#undef BIG_ENDIAN
#endif

namespace nio {

class ByteOrder {
public:
    constexpr ByteOrder() = default;
    virtual void PutInt(signed char* bytes, int value) const = 0;
    virtual int GetInt(const signed char* bytes) const = 0;
    virtual ~ByteOrder() = default;

    // The big-endian order (a byte buffer's order when made) and the machine's own.
    static const ByteOrder* const BIG_ENDIAN;
    static const ByteOrder* const NATIVE;
};

// Least significant byte first.
class LittleEndianByteOrder : public ByteOrder {
public:
    constexpr LittleEndianByteOrder() = default;
    void PutInt(signed char* bytes, int value) const override;
    int GetInt(const signed char* bytes) const override;
};

// Most significant byte first.
class BigEndianByteOrder : public ByteOrder {
public:
    constexpr BigEndianByteOrder() = default;
    void PutInt(signed char* bytes, int value) const override;
    int GetInt(const signed char* bytes) const override;
};

// As the machine stores an int.
class NativeByteOrder : public ByteOrder {
public:
    constexpr NativeByteOrder() = default;
    void PutInt(signed char* bytes, int value) const override;
    int GetInt(const signed char* bytes) const override;
};

} // namespace nio
