// Tests of the MD5 digest against RFC 1321's test suite.
#include "VNCrypto/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace VN::Crypto::MD5;

// Checks the digest by comparing lower-case hex text with known values, feeding the same message
// in different piece sizes. Digest runs the whole Init, Update, Final sequence on a fresh context
// each time, so no case depends on another. One test covers the reference messages, the other the
// lengths where padding or block handling changes.
std::string Hex(const uint8_t digest[16])
{
    std::string text;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Digest of `message` fed in pieces of `piece` bytes (0: all at once).
std::string Digest(const std::string& message, size_t piece)
{
    MD5_CTX context;
    MD5Init(&context);
    if (piece == 0) {
        MD5Update(&context, message.data(), message.size());
    } else {
        // The last piece may be shorter: 8 bytes in pieces of 7 go in as 7 and 1. An empty message
        // makes no update call at all here, yet must give the same digest.
        for (size_t at = 0; at < message.size(); at += piece)
            MD5Update(&context, message.data() + at, std::min(piece, message.size() - at));
    }
    uint8_t digest[16];
    MD5Final(&context, digest);
    return Hex(digest);
}

TEST(MD5, MatchesReferenceSuiteWhateverThePieces)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        // The 80-byte message in pieces of 63 leaves 63 bytes buffered, then 1 of the next 17
        // completes the block; pieces of 64 are transformed without passing through the buffer.
        for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(63), size_t(64)}) {
            SCOPED_TRACE(c.message + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(Digest(c.message, piece), c.digest);
        }
    }
}

TEST(MD5, LengthsAroundPaddingAndBlockBoundaries)
{
    // Up to 55 bytes the length fits the last block; from 56 it needs another.
    struct Case {
        size_t length;
        const char* digest;
    };
    // 55 bytes plus 1 of padding and 8 of length make 64, while 56 bytes take 64 of padding and
    // end at 128. The same step returns one block later, at 119 and 120.
    const Case cases[] = {
        {55, "c932e1b1a97de537d13e0dddd96da42b"},
        {56, "266ea7b18061f04ebe140d63ce648567"},
        {57, "24cc260ec785c4caf68652001f828615"},
        {63, "7b7cb022759a9f373ef24bf92c05204f"},
        {64, "40bfc24c764552cb38083a62855664aa"},
        {65, "4f8d62f3cf50e436dfe277c67b321fbc"},
        {119, "4e20e3261348598d351ffb929cec1624"},
        {120, "c976bc0861b17fcb68af3c74b7e12f7a"},
        {128, "d54e2c26b7f6d2bb0fe3d3b7ad28a2d1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string message(c.length, 'q');
        EXPECT_EQ(Digest(message, 0), c.digest);
        // Byte by byte, every block is completed in the context's buffer; all at once, whole
        // blocks are read directly from the message.
        EXPECT_EQ(Digest(message, 1), c.digest);
    }
}

} // namespace
