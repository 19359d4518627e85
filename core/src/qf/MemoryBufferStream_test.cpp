/*
 * Checks the shared byte buffer and the stream that reads and writes it. The buffer test changes
 * one vector through several handles and looks at the result through another. The stream tests
 * write through the stream and inspect the caller's own handle, which works because both share the
 * bytes. A table of seeks covers positions before, inside and beyond the bytes, through both the
 * input and the output interface.
 */
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

qf::ByteVector StreamBytes(const qf::MemoryBuffer& buffer)
{
    return buffer.GetVector();
}

TEST(MemoryBuffer, CopiesShareOneVector)
{
    qf::MemoryBuffer first("ab", 2);
    qf::MemoryBuffer second = first;
    {
        // This handle ends with the block, but the vector lives on in the other two, so the byte
        // appended through it remains. Growing to 4 then adds one zero.
        qf::MemoryBuffer third = second;
        third.Append("c", 1);
    }
    first.Resize(4);
    EXPECT_EQ(StreamBytes(second), (qf::ByteVector{'a', 'b', 'c', 0}));
    second.Clear();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(qf::MemoryBuffer().IsEmpty());
}

TEST(MemoryBufferStream, WritesGrowTheSharedBufferWithZeroes)
{
    // The stream starts at position 0, so the ten digits first overwrite these four bytes and then
    // grow the buffer by six.
    qf::MemoryBuffer buffer("wxyz", 4);
    qf::MemoryBufferStream stream(buffer);
    EXPECT_EQ(stream.Write("0123456789", 10), 10);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_EQ(stream.GetSize(), 10);

    stream.SetPosition(20, qf::IOutputStream::SeekStart);
    EXPECT_EQ(stream.Write("!", 1), 1);
    qf::ByteVector expected = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Bytes 10 to 19 are the gap between the old end and the seek target.
    expected.resize(20, 0);
    expected.push_back('!');
    EXPECT_EQ(StreamBytes(buffer), expected);
    EXPECT_EQ(stream.GetPosition(), 21);

    // Writing after Close still works; nothing is ever an error.
    stream.Close();
    EXPECT_TRUE(stream.IsClosed());
    // The end is at 21, so this lands on 20, and the next write replaces the exclamation mark
    // without growing the buffer.
    stream.SetPosition(-1, qf::IInputStream::SeekEnd);
    EXPECT_EQ(stream.Write("?", 1), 1);
    EXPECT_EQ(buffer.GetVector().back(), '?');
    EXPECT_EQ(stream.Write("?", 0), 0);
    EXPECT_FALSE(stream.HadError());
}

TEST(MemoryBufferStream, PositionsOutsideTheBytesReadAndWriteNothing)
{
    struct Case {
        int offset;
        int mode;
        int expectedPosition;
        int expectedRead;
        int expectedWrite;
    };
    // Each case starts at position 2 of four bytes.
    const Case cases[] = {
        {1, qf::IInputStream::SeekCurrent, 3, 1, 1},
        {-5, qf::IInputStream::SeekCurrent, -3, 0, 0},
        {6, qf::IInputStream::SeekEnd, 10, 0, 1},
        {-2, qf::IInputStream::SeekEnd, 2, 2, 1},
        {-1, qf::IInputStream::SeekStart, -1, 0, 0},
        {INT_MAX, qf::IInputStream::SeekCurrent, INT_MAX, 0, 0},
        {INT_MIN, qf::IInputStream::SeekCurrent, INT_MIN + 2, 0, 0},
    };
    // Expected positions come from the base plus the offset: 2 - 5 = -3 from the current position,
    // 4 + 6 = 10 from the end. Only 2 + INT_MAX has to be clamped.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " mode " << c.mode);
        for (bool viaOutput : {false, true}) {
            // A fresh buffer for each pass, since the write at the end may change or grow it.
            qf::MemoryBuffer buffer("abcd", 4);
            qf::MemoryBufferStream stream(buffer);
            stream.SetPosition(2, qf::IInputStream::SeekStart);
            if (viaOutput)
                stream.SetPosition(c.offset, qf::IOutputStream::SeekOffset(c.mode));
            else
                stream.SetPosition(c.offset, qf::IInputStream::SeekOffset(c.mode));
            EXPECT_EQ(stream.GetPosition(), c.expectedPosition);
            char bytes[8];
            EXPECT_EQ(stream.Read(bytes, 8), c.expectedRead);
            // The read may have moved the position, so it is put back first. At 10 the write
            // succeeds by growing the buffer to 11 bytes, while at INT_MAX it is refused because
            // the end would pass the largest position.
            stream.SetPosition(c.expectedPosition, qf::IOutputStream::SeekStart);
            EXPECT_EQ(stream.Write("z", 1), c.expectedWrite);
        }
    }
}

TEST(MemoryBufferStream, ReadsWhatItWrote)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    stream.Write("hello", 5);
    stream.SetPosition(1, qf::IInputStream::SeekStart);
    qf::IInputStream& input = stream;
    // From position 1 the read without arguments returns the remaining four bytes.
    EXPECT_EQ(input.Read(), (qf::ByteVector{'e', 'l', 'l', 'o'}));
    EXPECT_EQ(input.GetMD5(), "XUFAKrxLKna5cZ2REBfFkg==");
}

} // namespace
