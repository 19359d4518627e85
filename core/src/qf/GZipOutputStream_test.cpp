/*
 * Checks the gzip writer from both ends: the system's gzip tool and the project's own reader must
 * each give back what was written. Most tests write into a memory buffer and look at the bytes.
 * LimitedTarget stands in for a target that runs out of room, with or without admitting it, to
 * show that the writer notices lost output itself. Throughout, Write returns compressed bytes
 * taken by the target, and the member is complete only once Flush, Close or the destructor has
 * finished it.
 */
#include "qf/GZipInputStream.h"
#include "qf/GZipOutputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"

#include "platform/posix/PosixFileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// Every third byte comes from a fixed-seed generator and the others are digits that follow the
// index, so index 4 gives '4' and index 12 a generated byte. The data shrinks, but not to almost
// nothing, which keeps deflate producing output.
std::string MakeMixedContent(size_t size)
{
    std::string content;
    uint32_t seed = 777;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        content.push_back(i % 3 == 0 ? char(seed >> 24) : char('0' + i % 10));
    }
    return content;
}

std::string BufferBytes(const qf::MemoryBuffer& buffer)
{
    // Built from a pointer range, because gzip data contains zero bytes that would end a C string.
    return std::string(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Accepts up to `limit` bytes in all, then writes short; counts what it took.
class LimitedTarget : public qf::IOutputStream {
public:
    explicit LimitedTarget(int limit, bool reportsErrors) : m_Limit(limit), m_ReportsErrors(reportsErrors) {}

    int Write(const void* bytes, int count) override
    {
        // With a limit of 30 and 10 bytes held, a write of 50 takes 20 and the next takes 0. The
        // difference cannot go negative, since the stored bytes never exceed the limit.
        const int accepted = std::min(count, m_Limit - int(m_Bytes.size()));
        m_Bytes.append(static_cast<const char*>(bytes), size_t(accepted));
        // Stays set after the first short write, even if a later write is taken whole.
        m_Failed = m_Failed || accepted < count;
        return accepted;
    }
    void Flush() override {}
    void Close() override { m_Closed = true; }
    bool IsClosed() const override { return m_Closed; }
    int GetPosition() const override { return int(m_Bytes.size()); }
    void SetPosition(int, SeekOffset) override {}
    // With `reportsErrors` off the target loses data silently, and the short count returned by
    // Write is the one sign of it.
    bool HadError() const override { return m_ReportsErrors && m_Failed; }

    std::string m_Bytes;

private:
    int m_Limit;
    bool m_ReportsErrors;
    bool m_Failed = false;
    bool m_Closed = false;
};

TEST(GZipOutputStream, GzipReadsWhatItWrote)
{
    struct Case {
        std::string content;
        int piece;
    };
    const Case cases[] = {
        {"", 1},
        {"hello", 1},
        {MakeMixedContent(300000), 1000},
        {MakeMixedContent(300000), 300000},
    };
    qf::PosixFileSystem files;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.size() << " bytes in pieces of " << c.piece);
        const std::string folder = zt::MakeTempDir("gzip-out");
        const std::string path = folder + "/data.gz";
        {
            std::unique_ptr<qf::IOutputStream> file = files.OpenOutputStream(path.c_str());
            ASSERT_TRUE(file);
            // Declared after `file` and so destroyed before it, as the writer's destructor still
            // refers to its target. The enclosing block ends both before the tool opens the file.
            qf::GZipOutputStream stream(*file, 4096);
            // Empty content never enters the loop, so there Close alone has to produce a valid
            // member.
            for (size_t at = 0; at < c.content.size(); at += size_t(c.piece)) {
                const int count = int(std::min(c.content.size() - at, size_t(c.piece)));
                stream.Write(c.content.data() + at, count);
            }
            stream.Close();
            EXPECT_TRUE(file->IsClosed());
            EXPECT_FALSE(stream.HadError());
        }
        // The tool verifies checksum and length, so a status of 0 already vouches for the trailer.
        // It replaces data.gz with `data`, which is read next.
        EXPECT_EQ(zt::RunCommand("gzip -d '" + path + "'"), 0);
        EXPECT_TRUE(zt::ReadFile(folder + "/data") == c.content);
    }
}

TEST(GZipOutputStream, AnEmptyMemberIsHeaderAndTrailer)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream target(buffer);
    qf::GZipOutputStream stream(target, 4096);
    stream.Flush();
    // No name, no comment, no time stamp; an empty final block; CRC and
    // length of nothing.
    const std::string expected("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
    // The expected string is given its length of 20 explicitly, because its zero bytes would
    // otherwise cut it short.
    EXPECT_EQ(BufferBytes(buffer), expected);
}

TEST(GZipOutputStream, TheMemberIsFinishedOnce)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream target(buffer);
    {
        qf::GZipOutputStream stream(target, 16);
        stream.Write("abc", 3);
        stream.Flush();
        // Taken after the first Flush; the second Flush and the late Write must leave the target
        // exactly like this.
        const std::string finished = BufferBytes(buffer);
        stream.Flush();
        EXPECT_EQ(stream.Write("more", 4), 0);
        EXPECT_EQ(BufferBytes(buffer), finished);
    }
    // Read after the block has closed, so the destructor's own Flush has run too and had nothing
    // left to finish.
    const std::string member = BufferBytes(buffer);
    qf::MemoryInputStream source(reinterpret_cast<const uint8_t*>(member.data()), uint32_t(member.size()));
    qf::GZipInputStream reader(source, 4096);
    const qf::ByteVector bytes = reader.Read();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    EXPECT_FALSE(reader.HadError());
}

TEST(GZipOutputStream, DestructionFinishesTheMember)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream target(buffer);
    {
        qf::GZipOutputStream stream(target, 4096);
        // No Flush follows: the closing brace is what writes the held data and the trailer.
        stream.Write("unflushed", 9);
    }
    const std::string member = BufferBytes(buffer);
    qf::MemoryInputStream source(reinterpret_cast<const uint8_t*>(member.data()), uint32_t(member.size()));
    qf::GZipInputStream reader(source, 4096);
    const qf::ByteVector bytes = reader.Read();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "unflushed");
    EXPECT_FALSE(reader.HadError());
    // Unlike Close, destruction leaves the target open for its owner to go on using.
    EXPECT_FALSE(target.IsClosed());
}

TEST(GZipOutputStream, WriteCountsTheCompressedBytesTheTargetTook)
{
    const std::string content = MakeMixedContent(100000);
    // Room without a practical limit, so every write is taken whole and the counts can be compared
    // exactly.
    LimitedTarget target(INT_MAX, true);
    qf::GZipOutputStream stream(target, 4096);
    int reported = 0;
    for (size_t at = 0; at < content.size(); at += 10000) {
        const size_t before = target.m_Bytes.size();
        const int written = stream.Write(content.data() + at, 10000);
        // The return value is the growth of the target during this call, which may be 0 while
        // deflate holds the data back, and not the 10,000 bytes passed in.
        EXPECT_EQ(size_t(written), target.m_Bytes.size() - before);
        reported += written;
    }
    EXPECT_GT(reported, 0);
    stream.Flush();
    // Flush returns no count, so the held data and the trailer it writes are missing from
    // `reported`, and the target must hold more than that sum.
    EXPECT_GT(target.m_Bytes.size(), size_t(reported));
    EXPECT_FALSE(stream.HadError());
}

TEST(GZipOutputStream, ALostWriteIsAnError)
{
    struct Case {
        const char* name;
        int limit;
        bool targetReportsErrors;
        bool hadError;
    };
    // In the two silent rows the target's HadError stays false, so the expected error can come
    // only from the writer comparing accepted with produced bytes. The limit of 30 lets the member
    // begin and then cuts it.
    const Case cases[] = {
        {"room for all", INT_MAX, false, false},
        {"target that says so", 0, true, true},
        {"silent target, nothing taken", 0, false, true},
        {"silent target, cut short", 30, false, true},
    };
    const std::string content = MakeMixedContent(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitedTarget target(c.limit, c.targetReportsErrors);
        qf::GZipOutputStream stream(target, 4096);
        stream.Write(content.data(), int(content.size()));
        // Deflate holds much of this small input back, so a loss may first show here. The target
        // has to be closed even after an error.
        stream.Close();
        EXPECT_TRUE(target.IsClosed());
        EXPECT_EQ(stream.HadError(), c.hadError);
    }
    // A stream that could not be set up says so at once.
    LimitedTarget target(INT_MAX, true);
    qf::GZipOutputStream unbuffered(target, 0);
    // With a buffer size of 0 the constructor returns before it sets up zlib, so Write finds no
    // stream and takes nothing.
    EXPECT_EQ(unbuffered.Write("x", 1), 0);
    EXPECT_TRUE(unbuffered.HadError());
}

} // namespace
