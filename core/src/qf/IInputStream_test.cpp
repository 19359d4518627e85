#include "qf/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A memory stream that hides its size and position, as a decoder would, and
// records the counts it is asked for.
class UnsizedStream : public qf::MemoryInputStream {
public:
    using qf::MemoryInputStream::MemoryInputStream;
    using qf::IInputStream::Read;
    int GetSize() const override { return -1; }
    int GetPosition() const override { return -1; }
    int Read(void* buffer, int count) override
    {
        m_Requests.push_back(count);
        return qf::MemoryInputStream::Read(buffer, count);
    }
    std::vector<int> m_Requests;
};

qf::ByteVector Pattern(size_t size)
{
    qf::ByteVector bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

TEST(IInputStream, ReadsAStreamOfUnknownSizeInGrowingChunks)
{
    struct Case {
        size_t size;
        std::vector<int> requests;
    };
    const Case cases[] = {
        {0, {5632}},
        {5632, {5632, 7744}},
        {10000, {5632, 7744}},
        {13376, {5632, 7744, 10648}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const qf::ByteVector source = Pattern(c.size);
        UnsizedStream stream(source.data(), uint32_t(source.size()));
        EXPECT_EQ(stream.Read(), source);
        EXPECT_EQ(stream.m_Requests, c.requests);
    }
}

TEST(IInputStream, ReadsTheRestOfASizedStreamInOneRead)
{
    const qf::ByteVector source = Pattern(10000);
    qf::MemoryInputStream stream(source.data(), uint32_t(source.size()));
    stream.SetPosition(9000, qf::IInputStream::SeekStart);
    qf::ByteVector rest = {42};
    stream.Read(rest);
    EXPECT_EQ(rest, qf::ByteVector(source.begin() + 9000, source.end()));

    // Past the end there is nothing left, and nothing made up.
    stream.SetPosition(20000, qf::IInputStream::SeekStart);
    EXPECT_TRUE(stream.Read().empty());
}

TEST(IInputStream, DigestIsBase64OfMD5AndRewinds)
{
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "1B2M2Y8AsgTpgAmY7PhCfg=="},
        {"abc", "kAFQmDzST7DWlj99KOF/cg=="},
        {std::string(5000, 'a'), "eqp97HCfpPqC83Rqv9gL2w=="}, // more than one read
    };
    for (const Case& c : cases) {
        qf::MemoryInputStream stream(c.text.data(), uint32_t(c.text.size()));
        stream.SetPosition(int(c.text.size() / 2), qf::IInputStream::SeekStart);
        const qf::CString digest = stream.GetMD5();
        EXPECT_EQ(digest, c.digest);
        EXPECT_EQ(stream.GetPosition(), 0);
        // The same bytes behind a stream that cannot tell its size give the same digest.
        UnsizedStream unsized(c.text.data(), uint32_t(c.text.size()));
        EXPECT_EQ(unsized.GetMD5(), digest);
    }
}

} // namespace
