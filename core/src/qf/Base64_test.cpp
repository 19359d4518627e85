// Tests of Base64 coding: the standard vectors both ways, variants without
// padding, rejected text, and bounds of the output buffer.
#include "qf/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

namespace b64 = qf::base64;

// Drives the coder with tables of bytes and their expected text, then with random text against
// guard bytes. The vectors go through both the pointer and the CString overloads of Encode, while
// most decoding runs through the CString form, which also shows that old output is replaced.
// Bounds are tested on the pointer form of Decode, the one that takes a capacity.
TEST(Base64, StandardVectorsBothWays)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string(1, '\0'), "AA=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char encoded[32];
        ASSERT_EQ(b64::Encode(c.bytes.data(), int(c.bytes.size()), encoded), int(c.text.size()));
        // Encode writes no terminating NUL, so the string is built from the expected length.
        EXPECT_EQ(std::string(encoded, c.text.size()), c.text);

        qf::CString text;
        // Built with an explicit size because one case holds a zero byte, which would end a C
        // string.
        b64::Encode(qf::CString(c.bytes.data(), c.bytes.size()), text);
        EXPECT_EQ(std::string(text.data(), text.size()), c.text);

        // Old content shows that Decode replaces the output; the empty case must clear it as well.
        qf::CString bytes = "stale";
        EXPECT_EQ(b64::Decode(qf::CString(c.text.c_str()), bytes), int(c.bytes.size()));
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), c.bytes);
    }
}

TEST(Base64, DecodesPartialFinalGroupsAndRejectsBadText)
{
    struct Case {
        const char* text;
        int sum;
        std::string bytes;
    };
    const Case cases[] = {
        {"YQ==", 1, "a"},
        {"YWJjYQ", 4, "abca"},
        {"YWJjYQ=", 4, "abca"},
        {"YWJjYWI", 5, "abcab"},
        // Any character outside the alphabet fails the whole text, wherever it is.
        {"YWJj!WJj", -1, ""},
        {"!WJjYWJj", -1, ""},
        {"YWJjYW!", -1, ""},
        {"YW Jj", -1, ""},
        {"YWJj\n", -1, ""},
        {"====", -1, ""},
        {"Y===", -1, ""},
        {"YQ=A", -1, ""},
        // Padding may only end the text.
        {"YQ==YWJj", -1, ""},
        {"YWI=Y", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Failing rows expect an empty result, so neither the old content nor groups decoded
        // before the bad character may remain.
        qf::CString bytes = "stale";
        EXPECT_EQ(b64::Decode(qf::CString(c.text), bytes), c.sum);
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), c.bytes);
    }
}

TEST(Base64, VariantWithoutPaddingAndOtherAlphabet)
{
    const b64::Base64Variant urlSafe("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The last row splits into the values 62, 63 and 60. The first two are exactly where this
    // alphabet differs from the default one.
    const Case cases[] = {
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"\xFB\xFF", "-_8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qf::CString text;
        b64::Encode(qf::CString(c.bytes.data(), c.bytes.size()), text, &urlSafe);
        EXPECT_EQ(text, c.text);
        qf::CString bytes;
        EXPECT_EQ(b64::Decode(text, bytes, &urlSafe), int(c.bytes.size()));
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), c.bytes);
    }
    qf::CString bytes;
    // '+' stands for 62 in the default alphabet but is absent from this one, so the call fails
    // only if the given variant's table is used.
    EXPECT_EQ(b64::Decode(qf::CString("+/8"), bytes, &urlSafe), -1);
}

TEST(Base64, DecodeNeverWritesPastCapacity)
{
    // Exact room succeeds, one byte less fails, and the guard stays intact.
    struct Case {
        const char* text;
        int capacity;
        int result;
    };
    // "YWJjYQ==" needs 3 + 1 bytes, so with room for 3 the first group fits and the second is
    // refused. "YWJjYWI" makes the same check in the branch for an incomplete last group, which
    // needs 3 + 2.
    const Case cases[] = {
        {"YWJj", 3, 3},
        {"YWJj", 2, -1},
        {"YWJjYQ==", 4, 4},
        {"YWJjYQ==", 3, -1},
        {"YWJjYWI", 5, 5},
        {"YWJjYWI", 4, -1},
        {"YWJj", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " into " + std::to_string(c.capacity));
        unsigned char buffer[16];
        std::memset(buffer, 0xAA, sizeof(buffer));
        EXPECT_EQ(b64::Decode(c.text, int(std::strlen(c.text)), buffer, c.capacity), c.result);
        // Checked for failing rows too: a refused decode must also leave the bytes from `capacity`
        // on alone.
        for (size_t i = size_t(c.capacity); i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], 0xAA) << i;
    }

    // Random text over the alphabet, '=' and a stray byte, decoded into
    // exactly 3 * ceil(length / 4) bytes, never goes past them.
    const char pool[] = "AZaz09+/==!";
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 16, covering empty text and every remainder modulo four.
        std::string text(random() % 17, ' ');
        // The - 1 leaves out the NUL that ends the pool literal.
        for (char& ch : text)
            ch = pool[random() % (sizeof(pool) - 1)];
        const int capacity = int((text.size() + 3) / 4 * 3);
        // Eight guard bytes follow the exact capacity; length 5, for instance, gives 6 usable
        // bytes and a buffer of 14.
        std::vector<unsigned char> buffer(capacity + 8, 0xAA);
        const int result = b64::Decode(text.data(), int(text.size()), buffer.data(), capacity);
        // A result of -1 passes as well, since random text is often invalid; only the bounds
        // matter here.
        ASSERT_LE(result, capacity) << text;
        for (size_t i = size_t(capacity); i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAA) << text;
    }
    unsigned char none[1];
    EXPECT_EQ(b64::Decode(nullptr, 4, none, 1), -1);
    // A length of zero or less counts as empty text, not as an error.
    EXPECT_EQ(b64::Decode("YWJj", -4, none, 1), 0);
}

TEST(Base64, WideStringsTravelAsUTF8)
{
    qf::String text;
    // These characters take 1, 2, 3 and 4 bytes in UTF-8. The 10 bytes make three whole groups and
    // one leftover byte, hence 16 characters ending in "==". The last one needs a wchar_t wider
    // than 16 bits.
    for (wchar_t c : {wchar_t('Z'), wchar_t(0xE9), wchar_t(0x20AC), wchar_t(0x1F600)})
        text.push_back(c);
    const qf::CString encoded = b64::EncodeString(text);
    EXPECT_EQ(encoded, "WsOp4oKs8J+YgA==");
    EXPECT_EQ(b64::DecodeString(encoded), text);
    EXPECT_TRUE(b64::DecodeString("WsOp!oKs").empty());
    EXPECT_TRUE(b64::EncodeString(qf::String()).empty());
}

} // namespace
