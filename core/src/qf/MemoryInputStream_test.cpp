/*
 * Pins how the in-memory input streams seek, read, lend out and replace their bytes. A table
 * drives one fresh stream per seek, and the other tests step a single stream through a sequence in
 * which each call depends on the position left by the one before. The last test checks that the
 * array-backed stream survives the loss of the vector it was built from.
 */
#include "qf/ArrayInputStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Each value equals its index, so the first byte read also tells where the read began.
const uint8_t kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(MemoryInputStream, SeeksThenReadsAndCommits)
{
    // Each case starts from position 8 of a ten-byte stream.
    struct Case {
        int offset;
        qf::IInputStream::SeekOffset mode;
        int expectedPosition;
        int readCount;
        int expectedRead;
        int expectedFirstByte; // -1 when nothing is read
    };
    // Relative seeks that leave 0 to 10 are expected to land on 10: 8 - 20 = -12 gives 10. Start
    // and end seeks keep the raw result, so -30 from the end gives 10 - 30 = -20. The INT_MAX rows
    // cover sums that do not fit an int: from the end the position stops at INT_MAX.
    const Case cases[] = {
        {0, qf::IInputStream::SeekCurrent, 8, 5, 2, 8},
        {-20, qf::IInputStream::SeekCurrent, 10, 5, 0, -1},  // before the start: lands on the size
        {5, qf::IInputStream::SeekCurrent, 10, 5, 0, -1},    // past the end: lands on the size
        {-3, qf::IInputStream::SeekCurrent, 5, 3, 3, 5},
        {3, qf::IInputStream::SeekStart, 3, 4, 4, 3},
        {25, qf::IInputStream::SeekStart, 25, 5, 0, -1},     // not clamped, but reads nothing
        {-4, qf::IInputStream::SeekStart, -4, 5, 0, -1},     // a negative position reads nothing
        {-1, qf::IInputStream::SeekEnd, 9, 5, 1, 9},
        {7, qf::IInputStream::SeekEnd, 17, 5, 0, -1},
        {-30, qf::IInputStream::SeekEnd, -20, 5, 0, -1},
        {INT_MAX, qf::IInputStream::SeekEnd, INT_MAX, 5, 0, -1},
        {INT_MAX, qf::IInputStream::SeekCurrent, 10, 5, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " mode " << c.mode);
        qf::MemoryInputStream stream(kTen, sizeof(kTen));
        stream.SetPosition(8, qf::IInputStream::SeekStart);
        stream.SetPosition(c.offset, c.mode);
        EXPECT_EQ(stream.GetPosition(), c.expectedPosition);
        // 0xEE is not a value in kTen, so a read that reports bytes but writes none fails the
        // first-byte check.
        uint8_t bytes[8] = {0xEE};
        EXPECT_EQ(stream.Read(bytes, c.readCount), c.expectedRead);
        if (c.expectedFirstByte >= 0) {
            EXPECT_EQ(bytes[0], c.expectedFirstByte);
        }
        // The sum is taken in 64 bits because a position may be INT_MAX. The argument-less Read
        // must then return whatever is left: after the -3 row, 5 + 3 = 8 leaves two bytes.
        const int64_t after = int64_t(c.expectedPosition) + c.expectedRead;
        EXPECT_EQ(stream.Read().size(), after >= 0 && after < 10 ? size_t(10 - after) : 0u);
    }
}

TEST(MemoryInputStream, CommitLendsBytesOnlyWhenAllRemain)
{
    qf::MemoryInputStream stream(kTen, sizeof(kTen));
    stream.SetPosition(8, qf::IInputStream::SeekStart);
    // Two bytes remain, so asking for three is refused and must not move the position; the next
    // call relies on that.
    EXPECT_EQ(stream.Commit(3), nullptr);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(stream.Commit(2), kTen + 8);
    EXPECT_EQ(stream.GetPosition(), 10);
    // Exactly at the end, a zero-byte commit still gives the one-past-the-end pointer, while
    // beyond the end even zero bytes give null.
    EXPECT_EQ(stream.Commit(0), kTen + 10);

    stream.SetPosition(20, qf::IInputStream::SeekStart);
    EXPECT_EQ(stream.Commit(0), nullptr);
    EXPECT_EQ(stream.GetReadPointer(), nullptr);
    stream.SetPosition(-1, qf::IInputStream::SeekStart);
    EXPECT_EQ(stream.Commit(1), nullptr);
    stream.SetPosition(0, qf::IInputStream::SeekStart);
    // A count this large would turn into -1 if it were narrowed to a signed int.
    EXPECT_EQ(stream.Commit(UINT_MAX), nullptr);
}

TEST(MemoryInputStream, SetBufferViewsNewBytesFromTheStart)
{
    qf::MemoryInputStream stream(kTen, sizeof(kTen));
    stream.SetPosition(4, qf::IInputStream::SeekStart);
    stream.SetBuffer(kTen + 6, 3);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(stream.GetBuffer(), kTen + 6);
    qf::ByteVector rest = stream.Read();
    EXPECT_EQ(rest, (qf::ByteVector{6, 7, 8}));

    // A null buffer counts as empty whatever length comes with it.
    stream.SetBuffer(nullptr, 100);
    EXPECT_EQ(stream.GetSize(), 0);
    uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
}

TEST(ArrayInputStream, ReadsItsOwnCopy)
{
    qf::ByteVector bytes = {1, 2, 3};
    qf::ArrayInputStream stream(bytes);
    // Changing and then emptying the source exposes a stream that merely points into it.
    bytes[0] = 9;
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(stream.Read(), (qf::ByteVector{1, 2, 3}));
}

} // namespace
