// Test support: the engine's MD5 digest of a text as 32 lower-case hex
// digits, the form in which the tests pin whole lists.
#pragma once

#include "VNCrypto/MD5.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace qf::app::test {

inline std::string Md5Hex(const std::string& text)
{
    VN::Crypto::MD5::MD5_CTX context;
    VN::Crypto::MD5::MD5Init(&context);
    VN::Crypto::MD5::MD5Update(&context, text.data(), text.size());
    uint8_t digest[16];
    VN::Crypto::MD5::MD5Final(&context, digest);
    std::string hex;
    for (uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}

} // namespace qf::app::test
