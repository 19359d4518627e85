// MD5 message digest, written from the algorithm description of RFC 1321.
#include "VNCrypto/MD5.h"

#include <cmath>
#include <cstring>

namespace VN::Crypto::MD5 {

namespace {

// The 64 additive constants: the integer part of 2^32 * |sin(i + 1)|. Double
// precision gives every one of them exactly.
struct SineTable {
    uint32_t m_Values[64];
    SineTable()
    {
        for (int i = 0; i < 64; ++i)
            m_Values[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    }
};

// Built once, on the first block transformed; later calls share the same table.
const SineTable& Sines()
{
    static const SineTable s_Table;
    return s_Table;
}

// Rotation amounts of the four rounds, four per round, used in turn.
const int kShifts[4][4] = {
    {7, 12, 17, 22},
    {5, 9, 14, 20},
    {4, 11, 16, 23},
    {6, 10, 15, 21},
};

inline uint32_t RotateLeft(uint32_t x, int n)
{
    // `n` must stay within 1 to 31, because a shift by 32 is undefined; kShifts holds 4 to 23. For
    // example, 0x80000001 rotated by 4 gives 0x00000018.
    return (x << n) | (x >> (32 - n));
}

inline uint32_t LoadLittleEndian(const uint8_t* bytes)
{
    // Assembling byte by byte gives the same word on any host and needs no alignment: 01 02 03 04
    // becomes 0x04030201.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

inline void StoreLittleEndian(uint32_t value, uint8_t* bytes)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// Folds one 64-byte block into the state. MD5Update calls it for full blocks only, either from the
// context's buffer or straight from the caller's bytes.
void Transform(uint32_t state[4], const uint8_t block[64])
{
    const uint32_t* sines = Sines().m_Values;
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = LoadLittleEndian(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t mixed;
        int word;
        switch (round) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            mixed = (b & d) | (c & ~d);
            // Each round visits all 16 words in its own order; here steps 16, 17 and 18 take words
            // 1, 6 and 11.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        // The sums rely on unsigned wrap-around modulo 2^32.
        const uint32_t rotated = b + RotateLeft(a + mixed + words[word] + sines[i], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    // The block's result is added to the old state, not stored over it, so each digest depends on
    // all blocks before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5Init(MD5_CTX* context)
{
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->count[0] = 0;
    context->count[1] = 0;
}

void MD5Update(MD5_CTX* context, const void* bytes, size_t length)
{
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    // Bytes waiting in the buffer: after 70 bytes the count is 560 bits, and 70 & 0x3F is 6.
    size_t used = (context->count[0] >> 3) & 0x3F;

    // The bit count is kept modulo 2^64, as the padding records it.
    const uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + (uint64_t(length) << 3);
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    if (used != 0) {
        // With 60 bytes waiting and 10 new ones, 4 complete the block and the other 6 start the
        // next.
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context->buffer + used, input, take);
        used += take;
        input += take;
        length -= take;
        if (used < 64)
            return;
        Transform(context->state, context->buffer);
    }
    for (; length >= 64; input += 64, length -= 64)
        Transform(context->state, input);
    if (length != 0)
        std::memcpy(context->buffer, input, length);
}

void MD5Final(MD5_CTX* context, uint8_t digest[16])
{
    uint8_t lengthBytes[8];
    // The length is saved before padding, because MD5Update counts the padding bytes too.
    StoreLittleEndian(context->count[0], lengthBytes);
    StoreLittleEndian(context->count[1], lengthBytes + 4);

    // One 0x80 byte, then zeros up to 56 bytes modulo 64, then the length.
    static const uint8_t kPadding[64] = {0x80};
    const size_t used = (context->count[0] >> 3) & 0x3F;
    // Gives 1 to 64 bytes, never none, so the 0x80 always goes in: 55 used bytes need 1, 56 need
    // 64.
    const size_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5Update(context, kPadding, padLength);
    // These 8 bytes fill the last block exactly, so it is transformed here and the state is final.
    MD5Update(context, lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        StoreLittleEndian(context->state[i], digest + 4 * i);
    // Leaves nothing of the message behind in the context.
    std::memset(context, 0, sizeof(*context));
}

} // namespace VN::Crypto::MD5
