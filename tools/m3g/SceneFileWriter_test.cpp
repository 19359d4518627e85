// The framing of scene files: identifiers, size prefix, gzip wrapper,
// sections and record numbers, checked on the bytes and by loading them.
#include "ByteWriter.h"
#include "SceneFileWriter.h"

#include "microedition/m3g/Image2D.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A lone 1 x 1 RGB image named `name`, laid out by hand.
zm3g::Record ImageRecord(const std::string& name, uint8_t pixel)
{
    // The fields follow the order in which WriteObject3DPart and WriteImage2DRecord lay out an
    // image: ID, tracks, parameters, then format, mutable flag, width, height, palette and pixels.
    // The bytes are written by hand so that the framing is checked without the graph writer.
    zm3g::ByteWriter out;
    out.U32(7);        // user ID
    out.U32(0);        // animation tracks
    out.U32(1);        // user parameters
    out.U32(0);        // parameter 0: the name
    out.U32(static_cast<uint32_t>(name.size()));
    out.Text(name);
    out.U8(99);        // RGB
    out.Bool(false);   // immutable
    out.U32(1);
    out.U32(1);
    out.U32(0);        // no palette
    // The pixel byte count must agree with the fields before it: 1 x 1 pixel at three RGB bytes
    // gives 3.
    out.U32(3);
    out.U8(pixel);
    out.U8(0);
    out.U8(0);
    return zm3g::Record{10, out.Get()};
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The offsets used here, such as 2 or 13, are not multiples of four, so the bytes are copied
    // rather than read through a cast pointer. The value comes out in the host's byte order, and
    // four bytes must exist from `offset` on.
    uint32_t value = 0;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& packed)
{
    z_stream stream{};
    // 31 is the largest window (15) plus 16, which makes zlib accept a gzip header and nothing
    // else; a plain zlib stream would fail here.
    EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
    // The output space is fixed at 65536 bytes. Content that does not fit would keep inflate from
    // reporting Z_STREAM_END, so larger scenes need a larger buffer.
    std::vector<uint8_t> out(1 << 16);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

qf::m3g::Object3DVector Load(const std::vector<uint8_t>& bytes)
{
    const std::string path = zt::MakeTempDir("file") + "/scene.m3g";
    EXPECT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    // Each call has its own cache and loader, and both are destroyed on return, so callers look at
    // the roots after their loader is gone.
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    return loader.Load(("@" + path).c_str(), true);
}

TEST(SceneFileWriter, EveryIdentifierAndWrapperLoads)
{
    const zm3g::Identifier identifiers[] = {zm3g::Identifier::Standard, zm3g::Identifier::Version1,
                                            zm3g::Identifier::Version2, zm3g::Identifier::Version3};
    const char* const middles[] = {"JSR184", "QF-M3G", "QF2M3G", "QF3M3G"};
    for (int i = 0; i < 4; ++i) {
        // The two low bits of `wrapping` switch the prefix (1) and gzip (2): 0 is plain and 3 has
        // both, which gives 16 files over the four identifiers.
        for (int wrapping = 0; wrapping < 4; ++wrapping) {
            zm3g::FileOptions options;
            options.m_Identifier = identifiers[i];
            options.m_SizePrefix = (wrapping & 1) != 0;
            options.m_Gzip = (wrapping & 2) != 0;
            options.m_RecordsPerSection = 1;
            SCOPED_TRACE(std::string(middles[i]) + (options.m_SizePrefix ? " prefix" : "") +
                         (options.m_Gzip ? " gzip" : ""));
            zm3g::SceneFileWriter writer(options);
            // The header record takes number 1, so the first image gets 2.
            EXPECT_EQ(writer.AddRecord(ImageRecord("first", 0x11)), 2u);
            EXPECT_EQ(writer.AddRecord(ImageRecord("second", 0x22)), 3u);
            const std::vector<uint8_t> file = writer.Write();

            std::vector<uint8_t> content = file;
            if (options.m_SizePrefix) {
                ASSERT_GE(file.size(), 6u);
                EXPECT_EQ(file[0], 0x1F);
                EXPECT_EQ(file[1], 0x8C);
                content.erase(content.begin(), content.begin() + 6);
            }
            if (options.m_Gzip)
                content = Gunzip(content);
            if (options.m_SizePrefix) {
                // Compared after unpacking: the prefix states the size of the uncompressed
                // content, not of the gzip stream that follows it.
                EXPECT_EQ(U32At(file, 2), content.size());
            }
            ASSERT_GE(content.size(), 12u);
            EXPECT_EQ(content[0], 0xAB);
            EXPECT_EQ(std::string(content.begin() + 1, content.begin() + 7), middles[i]);
            EXPECT_EQ(std::vector<uint8_t>(content.begin() + 7, content.begin() + 12),
                      (std::vector<uint8_t>{0xBB, 0x0D, 0x0A, 0x1A, 0x0A}));

            // Three sections (header, two images), each of its stated length,
            // with the Adler-32 checksum over every section byte before it in
            // standard files and over the records in the engine's versions.
            size_t offset = 12;
            int sections = 0;
            while (offset < content.size()) {
                ASSERT_EQ(content[offset], 0);
                const uint32_t length = U32At(content, offset + 1);
                const uint32_t body = U32At(content, offset + 5);
                // The 13 bytes around the records are the compression byte (1), two lengths (4 +
                // 4) and the checksum (4).
                ASSERT_EQ(length, body + 13);
                ASSERT_LE(offset + length, content.size());
                const bool standard = identifiers[i] == zm3g::Identifier::Standard;
                const size_t covered = standard ? offset : offset + 9;
                // Adler-32 starts from 1. For a body of B bytes the covered range is B + 9 in
                // standard files and B in the engine's versions.
                EXPECT_EQ(U32At(content, offset + length - 4),
                          adler32(1, &content[covered], static_cast<uInt>(offset + length - 4 - covered)));
                offset += length;
                ++sections;
            }
            EXPECT_EQ(offset, content.size());
            EXPECT_EQ(sections, 3);
            // The header's file size is the content's.
            EXPECT_EQ(content[12 + 9], 0);
            // The size lies at offset 29: 12 identifier bytes, 9 bytes before the section's
            // records, 5 bytes of record type and length, and 3 bytes of earlier header fields.
            EXPECT_EQ(U32At(content, 12 + 9 + 5 + 3), content.size());

            qf::m3g::Object3DVector roots = Load(file);
            // Neither image is referenced by another record, so both come back as roots, in file
            // order.
            ASSERT_EQ(roots.size(), 2u);
            EXPECT_EQ(roots[0]->GetName(), "first");
            EXPECT_EQ(roots[1]->GetName(), "second");
            EXPECT_EQ(roots[1]->GetUserID(), 7);
            auto* image = m3g::m3g_cast<m3g::Image2D>(roots[1].get());
            ASSERT_NE(image, nullptr);
            ASSERT_NE(image->GetMipMapData(0), nullptr);
            // Only the first byte differs between the two images, so this also shows that the
            // second record's own pixels arrived.
            EXPECT_EQ(image->GetMipMapData(0)[0], 0x22);
        }
    }
}

TEST(SceneFileWriter, RecordsAreNumberedFromOneWithoutAHeader)
{
    zm3g::FileOptions options;
    options.m_Header = false;
    zm3g::SceneFileWriter writer(options);
    // Without a header the count starts at 1, which leaves 0 free to mean "no object" in
    // references.
    EXPECT_EQ(writer.GetNextIndex(), 1u);
    EXPECT_EQ(writer.AddRecord(ImageRecord("only", 1)), 1u);
    EXPECT_EQ(writer.GetNextIndex(), 2u);
    qf::m3g::Object3DVector roots = Load(writer.Write());
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetName(), "only");
}

} // namespace
