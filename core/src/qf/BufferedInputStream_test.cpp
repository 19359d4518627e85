/*
 * These tests run a BufferedInputStream over a 64-byte memory source whose byte values equal their
 * offsets, so a byte read also tells where it came from. RecordingStream logs the size of each
 * read and counts seeks, which shows when the buffer was used and when the source was asked. One
 * test replays the same moves on a plain memory stream as the reference.
 */
#include "qf/BufferedInputStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A memory stream that records what the buffered stream asks of it.
class RecordingStream : public qf::MemoryInputStream {
public:
    RecordingStream(const void* bytes, uint32_t size, std::vector<int>* reads, int* seeks)
        : qf::MemoryInputStream(bytes, size), m_Reads(reads), m_Seeks(seeks)
    {
    }
    using qf::IInputStream::Read;
    int Read(void* buffer, int count) override
    {
        m_Reads->push_back(count);
        return qf::MemoryInputStream::Read(buffer, count);
    }
    void SetPosition(int offset, SeekOffset mode) override
    {
        // Counts the seeks that reach the source, so moves settled inside the buffer leave it
        // unchanged.
        ++*m_Seeks;
        qf::MemoryInputStream::SetPosition(offset, mode);
    }
    std::vector<int>* m_Reads;
    int* m_Seeks;
};

struct Fixture {
    explicit Fixture(int bufferSize)
    {
        for (int i = 0; i < 64; ++i)
            bytes.push_back(uint8_t(i));
        stream = std::make_unique<qf::BufferedInputStream>(
            std::make_unique<RecordingStream>(bytes.data(), uint32_t(bytes.size()), &reads, &seeks), bufferSize);
    }
    qf::ByteVector bytes;
    std::vector<int> reads;
    int seeks = 0;
    // Declared last and so destroyed first: the source inside it points at bytes, reads and seeks.
    std::unique_ptr<qf::BufferedInputStream> stream;
};

// The 20-byte request exceeds the 8-byte buffer and reaches the source unsplit. The 3-byte one
// triggers a fill of 8, leaving the source at 28 and the logical position at 23.
TEST(BufferedInputStream, LargeReadsBypassTheBuffer)
{
    Fixture f(8);
    uint8_t out[32];
    EXPECT_EQ(f.stream->Read(out, 20), 20);
    EXPECT_EQ(f.reads, (std::vector<int>{20}));
    EXPECT_EQ(out[19], 19);
    EXPECT_EQ(f.stream->Read(out, 3), 3);
    EXPECT_EQ(f.reads, (std::vector<int>{20, 8}));
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(f.stream->GetPosition(), 23);
}

TEST(BufferedInputStream, RelativeMovesInsideTheBufferCostNoSeek)
{
    Fixture f(8);
    uint8_t out[8];
    ASSERT_EQ(f.stream->Read(out, 3), 3);
    f.stream->SetPosition(-2, qf::IInputStream::SeekCurrent);
    EXPECT_EQ(f.seeks, 0);
    EXPECT_EQ(f.stream->GetPosition(), 1);
    ASSERT_EQ(f.stream->Read(out, 2), 2);
    // Moving back 2 from position 3 lands on byte 1, still held from the first fill, so the read
    // log keeps its single entry.
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(f.reads.size(), 1u);

    // Leaving the buffer seeks the source to the logical position.
    f.stream->SetPosition(10, qf::IInputStream::SeekCurrent);
    EXPECT_EQ(f.seeks, 1);
    // From position 3, a move of 10 gives index 13, beyond the 8 buffered bytes, so the source is
    // sought to 0 + 13.
    EXPECT_EQ(f.stream->GetPosition(), 13);
    ASSERT_EQ(f.stream->Read(out, 1), 1);
    EXPECT_EQ(out[0], 13);
}

TEST(BufferedInputStream, ReadsMatchTheSourceAfterAnyMoves)
{
    struct Step {
        int offset;
        qf::IInputStream::SeekOffset mode;
        int count;
    };
    const std::vector<Step> steps = {
        {0, qf::IInputStream::SeekCurrent, 5},  {-4, qf::IInputStream::SeekCurrent, 9},
        {30, qf::IInputStream::SeekStart, 1},   {-7, qf::IInputStream::SeekEnd, 20},
        {-60, qf::IInputStream::SeekCurrent, 3}, {2, qf::IInputStream::SeekCurrent, 17},
        {-3, qf::IInputStream::SeekCurrent, 4}, {100, qf::IInputStream::SeekStart, 4},
    };
    // Size 0 never buffers, 1 buffers nothing but single-byte requests, 8 mixes both paths, and
    // 100 holds the whole source.
    for (int bufferSize : {0, 1, 8, 100}) {
        SCOPED_TRACE(bufferSize);
        Fixture f(bufferSize);
        qf::MemoryInputStream reference(f.bytes.data(), uint32_t(f.bytes.size()));
        for (const Step& step : steps) {
            f.stream->SetPosition(step.offset, step.mode);
            reference.SetPosition(step.offset, step.mode);
            ASSERT_EQ(f.stream->GetPosition(), reference.GetPosition());
            uint8_t got[32] = {}, want[32] = {};
            ASSERT_EQ(f.stream->Read(got, step.count), reference.Read(want, step.count));
            // Both arrays start zeroed, so comparing all 32 bytes also catches writes past the
            // delivered count.
            ASSERT_EQ(0, memcmp(got, want, sizeof(got)));
            ASSERT_EQ(f.stream->GetPosition(), reference.GetPosition());
        }
        EXPECT_EQ(f.stream->GetSize(), 64);
    }
}

TEST(BufferedInputStream, CommitLendsTheSourceBytesAtTheLogicalPosition)
{
    Fixture f(8);
    uint8_t out[4];
    ASSERT_EQ(f.stream->Read(out, 2), 2);
    const uint8_t* lent = f.stream->Commit(4);
    // The pointer leads into the fixture's own bytes, at logical offset 2, although the source had
    // already read up to 8.
    EXPECT_EQ(lent, f.bytes.data() + 2);
    EXPECT_EQ(f.stream->GetPosition(), 6);
    ASSERT_EQ(f.stream->Read(out, 1), 1);
    EXPECT_EQ(out[0], 6);
    // Only 57 bytes remain after offset 7, too few for 100.
    EXPECT_EQ(f.stream->Commit(100), nullptr);
}

} // namespace
