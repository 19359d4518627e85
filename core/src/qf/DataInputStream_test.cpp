/*
 * Covers both typed readers and the matching writer over memory streams. The readers are checked
 * on a fixed byte run, on sources cut short and on counted text; the writer is checked by reading
 * back what it wrote and by a text too long for its 16-bit count. Positions are compared too, as
 * they show how many bytes each operation consumed or produced.
 */
#include "qf/DataInputStream.h"
#include "qf/DataInputStreamSwapEndian.h"
#include "qf/DataOutputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

namespace {

// Ascending, distinct bytes make any wrong order visible in the value.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

// Reader is named by the caller and T follows from the argument, so the casts in the calls below
// choose the Read overload under test.
template <class Reader, class T>
void ExpectValue(T expected)
{
    qf::MemoryInputStream source(kBytes, sizeof(kBytes));
    Reader reader(source);
    T value{};
    EXPECT_TRUE(reader.Read(value));
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetPosition(), int(sizeof(T)));
}

TEST(DataInputStream, ReadsLittleAndBigEndianValues)
{
    ExpectValue<qf::DataInputStream>(uint8_t(0x01));
    ExpectValue<qf::DataInputStream>(int16_t(0x0201));
    ExpectValue<qf::DataInputStream>(uint32_t(0x04030201));
    ExpectValue<qf::DataInputStream>(uint64_t(0x0807060504030201));
    ExpectValue<qf::DataInputStreamSwapEndian>(int8_t(0x01));
    ExpectValue<qf::DataInputStreamSwapEndian>(uint16_t(0x0102));
    ExpectValue<qf::DataInputStreamSwapEndian>(int32_t(0x01020304));
    ExpectValue<qf::DataInputStreamSwapEndian>(int64_t(0x0102030405060708));
}

// A 32-bit read finds 3 bytes and a 16-bit read finds 1; the starting values 77 and 5 must
// survive.
TEST(DataInputStream, ShortReadsFailAndKeepTheValue)
{
    qf::MemoryInputStream source(kBytes, 3);
    qf::DataInputStream reader(source);
    uint32_t value = 77;
    EXPECT_FALSE(reader.Read(value));
    EXPECT_EQ(value, 77u);

    qf::MemoryInputStream bigSource(kBytes, 1);
    qf::DataInputStreamSwapEndian bigReader(bigSource);
    uint16_t big = 5;
    EXPECT_FALSE(bigReader.Read(big));
    EXPECT_EQ(big, 5);
}

TEST(DataInputStream, ReadsCountedUtf8Text)
{
    struct Case {
        std::string bytes;
        bool ok;
        qf::String text;
        int position;
    };
    const Case cases[] = {
        {std::string("\x04\x00h\xC3\xA9!x", 7), true, L"h\u00E9!", 6},
        {std::string("\x00\x00", 2), true, L"", 2},
        {std::string("\x03\x00" "a\0b", 5), true, L"a", 5},  // a zero byte ends the text
        {std::string("\x06\x00" "abc", 5), false, L"keep", 5}, // the text is cut short
        {std::string("\x01", 1), false, L"keep", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        qf::MemoryInputStream source(c.bytes.data(), uint32_t(c.bytes.size()));
        qf::DataInputStream reader(source);
        qf::String text = L"keep";
        EXPECT_EQ(reader.Read(text), c.ok);
        EXPECT_EQ(text, c.text);
        // Failed reads move the source too: the count of 6 is followed by only 3 bytes, which
        // leaves it at 5.
        EXPECT_EQ(source.GetPosition(), c.position);
    }
}

TEST(DataOutputStream, WritesWhatTheReaderReads)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream target(buffer);
    qf::DataOutputStream writer(target);
    EXPECT_TRUE(writer.Write(int16_t(-2)));
    EXPECT_TRUE(writer.Write(uint32_t(0xA1B2C3D4)));
    EXPECT_TRUE(writer.Write(2.5));
    EXPECT_TRUE(writer.Write(qf::String(L"\u20AC\U0001F600")));
    EXPECT_TRUE(writer.Write(qf::String()));
    // The text takes a 2-byte count plus 3 and 4 bytes of UTF-8; the empty string is its count
    // alone.
    EXPECT_EQ(writer.GetPosition(), 2 + 4 + 8 + 2 + 7 + 2);

    // Reader and writer work on the same stream, so it must be rewound before reading.
    target.SetPosition(0, qf::IInputStream::SeekStart);
    qf::DataInputStream reader(target);
    int16_t small = 0;
    uint32_t word = 0;
    double real = 0;
    // Starts non-empty, so the final check proves that reading an empty text replaces the old one.
    qf::String text, empty = L"x";
    EXPECT_TRUE(reader.Read(small) && reader.Read(word) && reader.Read(real) && reader.Read(text) && reader.Read(empty));
    EXPECT_EQ(small, -2);
    EXPECT_EQ(word, 0xA1B2C3D4u);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(text, L"\u20AC\U0001F600");
    EXPECT_EQ(empty, L"");
}

TEST(DataOutputStream, RefusesTextLongerThanItsCount)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream target(buffer);
    qf::DataOutputStream writer(target);
    // The largest length a 16-bit count can hold, stored as 2 + 65,535 bytes.
    EXPECT_TRUE(writer.Write(qf::String(65535, L'a')));
    EXPECT_EQ(buffer.GetSize(), 65537u);
    EXPECT_FALSE(writer.Write(qf::String(32768, L'\u00E9'))); // 65,536 bytes of UTF-8
    // The size is unchanged, so the refused write left not even a count behind.
    EXPECT_EQ(buffer.GetSize(), 65537u);
}

} // namespace
