/*
 * Checks the gzip reader against members made by the system's gzip tool, so that the reader is
 * measured by an independent writer. Inflate() is the common path: it wraps the member in a memory
 * stream, reads it to the end and returns the bytes together with the error flag. Intact members
 * must give back their content without an error at several buffer sizes, while cut, altered or
 * wrongly wrapped ones must raise the flag. The tests that call the tool need a gzip command and a
 * writable temporary folder.
 */
#include "qf/GZipInputStream.h"
#include "qf/MemoryInputStream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>

namespace {

// Text that compresses well, then bytes that do not.
std::string MakeContent(size_t size)
{
    std::string content;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245 + 12345;
        // The first half cycles through a to g. The second takes the generator's top byte, since
        // the low bits of such a generator repeat after short periods.
        content.push_back(i < size / 2 ? char('a' + i % 7) : char(seed >> 24));
    }
    return content;
}

// What the system's gzip makes of `content`.
std::string GzipWithTool(const std::string& content)
{
    const std::string folder = zt::MakeTempDir("gzip-tool");
    EXPECT_TRUE(zt::WriteFile(folder + "/data", content));
    // With -n the header carries neither file name nor time stamp, which keeps it at 10 bytes; the
    // tests that cut and alter members count on that. The tool replaces `data` with `data.gz`.
    EXPECT_EQ(zt::RunCommand("gzip -n '" + folder + "/data'"), 0);
    return zt::ReadFile(folder + "/data.gz");
}

struct Inflated {
    std::string bytes;
    bool hadError;
};

Inflated Inflate(const std::string& member, int bufferSize)
{
    qf::MemoryInputStream source(reinterpret_cast<const uint8_t*>(member.data()), uint32_t(member.size()));
    qf::GZipInputStream stream(source, bufferSize);
    const qf::ByteVector bytes = stream.Read();
    Inflated result{std::string(bytes.begin(), bytes.end()), stream.HadError()};
    // Finished or failed, the stream stays at its end.
    char more[4];
    // Read returns 0 after an error and after the member's end alike, which is why the flag has to
    // be looked at separately.
    EXPECT_EQ(stream.Read(more, sizeof(more)), 0);
    return result;
}

TEST(GZipInputStream, ReadsWhatGzipWrote)
{
    const std::string contents[] = {"", "hello", MakeContent(200000)};
    for (const std::string& content : contents) {
        const std::string member = GzipWithTool(content);
        // One byte makes every step of zlib wait for input, and 7 splits the 10-byte header over
        // two reads (7 and 3).
        for (int bufferSize : {1, 7, 4096}) {
            SCOPED_TRACE(testing::Message() << content.size() << " bytes, buffer " << bufferSize);
            const Inflated inflated = Inflate(member, bufferSize);
            EXPECT_FALSE(inflated.hadError);
            // Compared inside EXPECT_TRUE so that a mismatch does not print 200,000 bytes.
            EXPECT_TRUE(inflated.bytes == content);
        }
    }
}

TEST(GZipInputStream, ReadsTheFirstMemberOnly)
{
    // Two members in a row are a valid gzip file, but the reader stops at the end of the first and
    // reports no error for what follows.
    const std::string member = GzipWithTool("first") + GzipWithTool("second");
    const Inflated inflated = Inflate(member, 4096);
    EXPECT_FALSE(inflated.hadError);
    EXPECT_EQ(inflated.bytes, "first");
}

TEST(GZipInputStream, AsksNothingOfAStreamItCannotTell)
{
    const std::string member = GzipWithTool("x");
    qf::MemoryInputStream source(reinterpret_cast<const uint8_t*>(member.data()), uint32_t(member.size()));
    qf::GZipInputStream stream(source, 4096);
    EXPECT_EQ(stream.GetSize(), -1);
    EXPECT_EQ(stream.GetPosition(), -1);
    EXPECT_EQ(stream.Commit(1), nullptr);
}

// zlib's own wrapper (not gzip) around the same data.
std::string ZlibWrapped(const std::string& content)
{
    // `size` goes in as the room available, the worst case for this input, and comes back from
    // compress() as the length really used; the string is then cut to it.
    uLongf size = compressBound(uLong(content.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
             uLong(content.size()));
    out.resize(size);
    return out;
}

TEST(GZipInputStream, DamagedOrCutInputIsAnError)
{
    const std::string content = MakeContent(20000);
    const std::string valid = GzipWithTool(content);
    const size_t size = valid.size();
    auto damaged = [&](size_t index) {
        std::string copy = valid;
        // Flipping the lowest bit guarantees a byte that differs from the original, whatever its
        // value was.
        copy[index] = char(copy[index] ^ 0x01);
        return copy;
    };
    struct Case {
        const char* name;
        std::string member;
        int bufferSize;
    };
    // The trailer is the last 8 bytes, the checksum and then the length, 4 bytes each. So size - 8
    // hits the checksum, size - 1 hits the length, and cutting 3 bytes leaves the checksum and one
    // byte of the length. The row without a buffer fails in the constructor, although its member
    // is valid.
    const Case cases[] = {
        {"empty source", "", 4096},
        {"header only", valid.substr(0, 10), 4096},
        {"cut in the data", valid.substr(0, size / 2), 4096},
        {"cut in the trailer", valid.substr(0, size - 3), 4096},
        {"no trailer", valid.substr(0, size - 8), 4096},
        {"changed magic", damaged(0), 4096},
        {"changed data", damaged(size / 2), 4096},
        {"changed checksum", damaged(size - 8), 4096},
        {"changed length", damaged(size - 1), 4096},
        {"zlib wrapper", ZlibWrapped(content), 4096},
        {"raw text", content, 4096},
        {"no buffer", valid, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inflated inflated = Inflate(c.member, c.bufferSize);
        EXPECT_TRUE(inflated.hadError);
        // What came out before the damage showed is still the true data.
        ASSERT_LE(inflated.bytes.size(), content.size());
        // Bytes are compared just for members shorter than the valid one. A flipped bit may
        // inflate to wrong bytes before the trailer exposes it, whereas a cut member yields a true
        // prefix, possibly an empty one.
        if (c.member.size() < size) {
            EXPECT_EQ(content.compare(0, inflated.bytes.size(), inflated.bytes), 0);
        }
    }
}

} // namespace
