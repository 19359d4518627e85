/*
 * Checks both inverting streams against one pair of three-byte arrays, where each byte of one is
 * the complement of its partner in the other. The reader wraps a memory stream; the writer fills a
 * MemoryBuffer that the test inspects directly.
 */
#include "qf/CorruptInputStream.h"
#include "qf/CorruptOutputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

const uint8_t kPlain[] = {0x00, 0xFF, 0x5A};
// Each pair adds up to 0xFF: 0x5A + 0xA5, for example.
const uint8_t kComplemented[] = {0xFF, 0x00, 0xA5};

TEST(CorruptStreams, ReadingComplementsEveryByte)
{
    qf::CorruptInputStream stream(std::make_unique<qf::MemoryInputStream>(kPlain, uint32_t(sizeof(kPlain))));
    EXPECT_EQ(stream.GetSize(), 3);
    uint8_t bytes[8] = {};
    // Asking for 8 bytes of a 3-byte source returns 3, the source's own count.
    ASSERT_EQ(stream.Read(bytes, int(sizeof(bytes))), 3);
    EXPECT_EQ(std::string(bytes, bytes + 3), std::string(kComplemented, kComplemented + 3));
    EXPECT_EQ(stream.GetPosition(), 3);
    // Seeking is the source's, and the bytes stay complemented.
    stream.SetPosition(-1, qf::IInputStream::SeekEnd);
    ASSERT_EQ(stream.Read(bytes, 1), 1);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(stream.Read(bytes, 1), 0);
}

TEST(CorruptStreams, WritingStoresComplementedBytes)
{
    qf::MemoryBuffer buffer;
    auto target = std::make_unique<qf::MemoryBufferStream>(buffer);
    // Kept because ownership moves into the writer on the next line; it stays valid as long as
    // that writer lives.
    qf::MemoryBufferStream* targetView = target.get();
    qf::CorruptOutputStream stream(std::move(target));
    uint8_t bytes[3];
    std::copy(kPlain, kPlain + 3, bytes);
    EXPECT_EQ(stream.Write(bytes, 3), 3);
    EXPECT_EQ(std::string(buffer.GetData(), buffer.GetData() + buffer.GetSize()),
              std::string(kComplemented, kComplemented + 3));
    // The caller's bytes are left as they were.
    EXPECT_EQ(std::string(bytes, bytes + 3), std::string(kPlain, kPlain + 3));
    EXPECT_EQ(stream.GetPosition(), 3);
    stream.Close();
    // Shows that Close reached the target itself.
    EXPECT_TRUE(targetView->IsClosed());
    EXPECT_TRUE(stream.IsClosed());
    EXPECT_FALSE(stream.HadError());
}

} // namespace
