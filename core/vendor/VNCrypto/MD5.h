// The MD5 message digest (RFC 1321) as the three steps of its reference
// procedure: start a context, feed it bytes, finish into a 16-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VN::Crypto::MD5 {

struct MD5_CTX {
    uint32_t state[4];
    // Message length in bits, low word first.
    uint32_t count[2];
    uint8_t buffer[64];
};

void MD5Init(MD5_CTX* context);
// Adds `length` bytes; every completed 64-byte block is transformed at once.
void MD5Update(MD5_CTX* context, const void* bytes, size_t length);
// Pads, appends the bit count and writes the digest; the context is wiped.
void MD5Final(MD5_CTX* context, uint8_t digest[16]);

} // namespace VN::Crypto::MD5
