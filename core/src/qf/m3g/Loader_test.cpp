// Scene files assembled byte by byte in the tests: the engine's record
// layouts, the size prefix and gzip wrapper, damaged input, animation targets
// and external images.
#include "qf/m3g/Loader.h"

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/GZipOutputStream.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/Symbol.h"
#include "qf/m3g/DownsampleFromDoubleSize.h"
#include "qf/m3g/LoaderTestFiles.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/m3g/ObjectCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace m3gfiles;

// The same sound section follows each identifier, so the identifier alone decides the result. The
// last two cases differ from a known one in a single place: the digit in the name, and the closing
// byte, which is a carriage return instead of a line feed.
TEST(Loader, IdentifierSelectsVersionAndUnknownOnesGiveNothing)
{
    struct Case {
        std::string identifier;
        size_t roots;
    };
    const std::string image = ImageRecord(m3g::Image2D::RGB, 1, 1, "abc");
    const Case cases[] = {
        {Identifier(0), 1},
        {Identifier(1), 1},
        {Identifier(2), 1},
        {Identifier(3), 1},
        {"\xAB" "QF4M3G\xBB\r\n\x1A\n", 0},
        {"\xAB" "QF-M3G\xBB\r\n\x1A\r", 0},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.identifier + Section({HeaderRecord(), image});
        EXPECT_EQ(LoadBytes(bytes).size(), c.roots) << c.identifier;
    }
    // Input that ends before the 12 identifier bytes are complete gives an empty result, as does
    // no input at all.
    EXPECT_TRUE(LoadBytes("").empty());
    EXPECT_TRUE(LoadBytes("\xAB" "QF").empty());
}

// Loads `bytes` from a stream, or through the cache from a file of that name.
Object3DVector LoadFromStreamOrPath(const std::string& bytes, bool byPath, const char* fileName)
{
    if (!byPath)
        return LoadBytes(bytes);
    // A new cache for each call: the tests write different bytes under the same file name, and a
    // cache kept between calls could hand back the objects of an earlier case.
    qf::m3g::ObjectCache cache;
    Loader loader(cache);
    return loader.Load(qf::CString(WriteScene(fileName, bytes).c_str()), true);
}

TEST(Loader, SizePrefixAndGzipWrapperLoadTheSameObjects)
{
    // Two records, so that a load that stops early shows: the image proves that the start was
    // read, and the group's user ID 7 that the reader came through to the last record.
    const std::string plain = File({ImageRecord(m3g::Image2D::RGB, 1, 1, "abc"), GroupRecord({}, 7)});
    const uint32_t size = static_cast<uint32_t>(plain.size());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The prefix and the gzip wrapper are independent of each other, so the four combinations come
    // first. When both are there the prefix is outermost and stays uncompressed.
    const Case cases[] = {
        {"plain", plain},
        {"prefix only", SizePrefix(size) + plain},
        {"gzip", Gzip(plain)},
        {"prefix and gzip", SizePrefix(size) + Gzip(plain)},
        // The prefix is a hint: too small, absurdly large or zero, the
        // content still loads whole.
        {"small prefix", SizePrefix(1) + Gzip(plain)},
        {"huge prefix", SizePrefix(0xFFFFFFFFu) + Gzip(plain)},
        {"zero prefix", SizePrefix(0) + Gzip(plain)},
    };
    for (const Case& c : cases) {
        // The stream and the path are separate ways into the loader, and both must recognise the
        // wrappers.
        for (bool byPath : {false, true}) {
            const Object3DVector roots = LoadFromStreamOrPath(c.bytes, byPath, "prefix.m3g");
            ASSERT_EQ(roots.size(), 2u) << c.name << (byPath ? " by path" : " from stream");
            EXPECT_NE(m3g_cast<m3g::Image2D>(roots[0].get()), nullptr) << c.name;
            EXPECT_EQ(roots[1]->GetUserID(), 7) << c.name;
        }
    }
}

TEST(Loader, LargeContentLoadsWholeWhateverThePrefixSays)
{
    // Many times the reader's small pieces, so that its storage grows and
    // is filled across several reads.
    std::string pixels(256 * 200 * 3, '\0');
    // The multiplication spreads the byte values (0, 247, 238 for the first three), so the pixels
    // do not compress to almost nothing as a constant fill would, and the gzip cases also have a
    // long input to read.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>((i * 7919) >> 5);
    // The image has 256 x 200 x 3 = 153600 pixel bytes and the whole file 153709. The group comes
    // after the pixels, so its user ID is right only if nothing was lost or shifted before it.
    const std::string plain = File({ImageRecord(m3g::Image2D::RGB, 256, 200, pixels), GroupRecord({}, 7)});
    const uint32_t size = static_cast<uint32_t>(plain.size());
    const std::string gzip = Gzip(plain);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The prefixes lie closely around the true size as well as far from it. One byte short or 4096
    // short leaves a small rest after the promised size, a third promises 51236 bytes and leaves
    // most of the content, and one over promises a byte that does not come.
    const Case cases[] = {
        {"plain", plain},
        {"gzip", gzip},
        {"exact prefix", SizePrefix(size) + gzip},
        {"prefix one short", SizePrefix(size - 1) + gzip},
        {"prefix a piece short", SizePrefix(size - 4096) + gzip},
        {"prefix one over", SizePrefix(size + 1) + gzip},
        {"prefix a third", SizePrefix(size / 3) + gzip},
        {"small prefix", SizePrefix(1) + gzip},
        {"zero prefix", SizePrefix(0) + gzip},
        {"huge prefix", SizePrefix(0xFFFFFFFFu) + gzip},
    };
    for (const Case& c : cases) {
        for (bool byPath : {false, true}) {
            const Object3DVector roots = LoadFromStreamOrPath(c.bytes, byPath, "large.m3g");
            ASSERT_EQ(roots.size(), 2u) << c.name << (byPath ? " by path" : " from stream");
            const m3g::Image2D* image = m3g_cast<m3g::Image2D>(roots[0].get());
            ASSERT_NE(image, nullptr) << c.name;
            EXPECT_EQ(image->GetWidth(), 256) << c.name;
            EXPECT_EQ(image->GetHeight(), 200) << c.name;
            EXPECT_EQ(roots[1]->GetUserID(), 7) << c.name;
        }
    }
}

TEST(Loader, DamagedGzipWrapperGivesNothing)
{
    const std::string plain = File({ImageRecord(m3g::Image2D::RGB, 1, 1, "abc")});
    std::string gzip = Gzip(plain);
    std::string corrupt = gzip;
    // Two separate damages: a byte in the middle of the member, and one in its trailer. A gzip
    // member ends with four CRC bytes and four length bytes, so the sixth byte from the end is the
    // third of the CRC.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x5A);
    corrupt[corrupt.size() - 6] = static_cast<char>(corrupt[corrupt.size() - 6] ^ 0x01); // the CRC
    // Cutting 10 bytes removes the 8-byte trailer and two bytes of compressed data. The third case
    // needs its explicit length of 11, because the text contains a zero byte. The last one has a
    // good prefix, but its gzip header ends after two bytes.
    const std::string cases[] = {
        gzip.substr(0, gzip.size() - 10), // cut inside the member
        corrupt,
        std::string("\x1F\x8B\x08\x00garbage", 11),
        SizePrefix(100) + "\x1F\x8B",
    };
    for (const std::string& bytes : cases)
        EXPECT_TRUE(LoadBytes(bytes).empty());
}

// Being named by a later record takes an object out of the result. Here that happens to the array
// only, so the records 4 to 7 come back as roots, in file order.
TEST(Loader, RootsAreTheObjectsNoLaterRecordNames)
{
    // 2: a light (skipped, keeps its number), 3: an array, 4 and 5: two
    // buffers sharing it, 6: a lone image.
    const std::string bytes = File({
        Record(12, std::string(40, '\0')),
        VertexArrayRecord(3),
        VertexBufferRecord(3),
        VertexBufferRecord(3),
        ImageRecord(m3g::Image2D::RGBA, 1, 1, "rgba"),
        GroupRecord({2, 99}, 5), // a skipped record and a forward index give no child
    });
    const Object3DVector roots = LoadBytes(bytes);
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_NE(m3g_cast<m3g::VertexBuffer>(roots[0].get()), nullptr);
    EXPECT_NE(m3g_cast<m3g::VertexBuffer>(roots[1].get()), nullptr);
    // The null argument only selects the overload that returns the array. Equal pointers show that
    // both buffers share one array object instead of each getting a copy.
    EXPECT_EQ(m3g_cast<m3g::VertexBuffer>(roots[0].get())->GetPositions(static_cast<float*>(nullptr)),
              m3g_cast<m3g::VertexBuffer>(roots[1].get())->GetPositions(static_cast<float*>(nullptr)));
    EXPECT_NE(m3g_cast<m3g::Image2D>(roots[2].get()), nullptr);
    m3g::Group* group = m3g_cast<m3g::Group>(roots[3].get());
    ASSERT_NE(group, nullptr);
    // Both bad children are left out altogether: the group has no children, not two null ones.
    EXPECT_EQ(group->GetChildCount(), 0);
}

TEST(Loader, SecondSectionWithOtherCompressionEndsTheLoad)
{
    // The middle section differs only in its compression byte; its records are stored plainly all
    // the same. The third section is sound and would give user ID 3, so its absence shows that
    // reading stopped and did not merely step over the second.
    const std::string bytes = Identifier(3) + Section({HeaderRecord(), GroupRecord({}, 1)}) +
                              Section({GroupRecord({}, 2)}, 1) + Section({GroupRecord({}, 3)});
    const Object3DVector roots = LoadBytes(bytes);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetUserID(), 1);
}

TEST(Loader, UserParametersNameStoreAndSkip)
{
    // ID 0 becomes the object's name, and the others are stored as user data. ID 600 stands before
    // ID 6 on purpose: "after" is found only if all eight bytes of the block with the wrong length
    // were stepped over.
    const Params params = {
        {0, "door"},
        {5, "xyz"},
        {600, "12345678"}, // wrong length: skipped whole
        {6, "after"},
        {5, "second"}, // a repeated ID keeps its first block
    };
    // The record is put together by hand because GroupRecord takes no parameters; the closing zero
    // is the child count.
    const Object3DVector roots = LoadBytes(File({Record(9, Bytes().Text(NodeParts(0, nullptr, params)).U32(0))}));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_STREQ(roots[0]->GetName().c_str(), "door");
    // User data have no terminator, so the comparison takes the length from the buffer.
    const qf::MemoryBuffer five = roots[0]->GetUserData(5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(five.GetData()), five.GetSize()), "xyz");
    const qf::MemoryBuffer six = roots[0]->GetUserData(6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(six.GetData()), six.GetSize()), "after");
}

TEST(Loader, AppearanceParametersApplyToTheAppearanceOnly)
{
    std::string color(16, '\0');
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The floats are copied as they lie in memory, the same byte order that Bytes::F32 gives. ID
    // 601 takes four of them, 16 bytes, and ID 600 a single one.
    std::memcpy(color.data(), rgba, 16);
    std::string bias(4, '\0');
    const float lod = 1.5f;
    std::memcpy(bias.data(), &lod, 4);
    const Params params = {{600, bias}, {601, color}, {943717, ""}};
    // The byte after the Object3D part is the layer and is read as signed, so 0xFF becomes -1. The
    // five zeros are references to nothing.
    const std::string appearance =
        Record(3, Bytes().Text(Obj(0, params)).U8(0xFF).U32(0).U32(0).U32(0).U32(0).U32(0));
    // A second appearance without parameters gets none of the first one's.
    const std::string plain = Record(3, Bytes().Text(Obj()).U8(2).U32(0).U32(0).U32(0).U32(0).U32(0));
    const Object3DVector roots = LoadBytes(File({appearance, plain}));
    ASSERT_EQ(roots.size(), 2u);
    m3g::Appearance* first = m3g_cast<m3g::Appearance>(roots[0].get());
    m3g::Appearance* second = m3g_cast<m3g::Appearance>(roots[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetLayer(), -1);
    EXPECT_FLOAT_EQ(first->GetLODBias(), 1.5f);
    EXPECT_TRUE(first->IsTintLocked());
    float got[4];
    first->GetColor(got);
    EXPECT_FLOAT_EQ(got[2], 0.75f);
    EXPECT_EQ(second->GetLayer(), 2);
    EXPECT_FALSE(second->IsTintLocked());
    // Compared with a newly made appearance instead of a number, so the check still holds if the
    // default changes.
    EXPECT_FLOAT_EQ(second->GetLODBias(), m3g::Appearance().GetLODBias());
}

TEST(Loader, CompositingModeHasInt32BlendingAndFloatThreshold)
{
    // The flags alternate, so reading two neighbours in the wrong order would show. The widths
    // matter as much: if the blending mode were read as one byte, the threshold would start three
    // bytes too early and each float after it would be wrong.
    const std::string record = Record(
        6, Bytes().Text(Obj()).U8(1).U8(0).U8(1).U8(0).I32(m3g::CompositingMode::REPLACE).F32(0.5f).F32(2.0f).F32(-1.0f));
    const Object3DVector modeRoots = LoadBytes(File({record}));
    m3g::CompositingMode* mode = Only<m3g::CompositingMode>(modeRoots);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->IsDepthTestEnabled());
    EXPECT_FALSE(mode->IsDepthWriteEnabled());
    EXPECT_TRUE(mode->IsColorWriteEnabled());
    EXPECT_FALSE(mode->IsAlphaWriteEnabled());
    EXPECT_EQ(mode->GetBlending(), m3g::CompositingMode::REPLACE);
    EXPECT_FLOAT_EQ(mode->GetAlphaThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(mode->GetDepthOffsetFactor(), 2.0f);
    EXPECT_FLOAT_EQ(mode->GetDepthOffsetUnits(), -1.0f);
}

TEST(Loader, VertexBufferTangentsOnlyWithNegativeArrayCount)
{
    // 2 and 3: tangents and binormals, 4: positions.
    for (int32_t count : {-1, 1}) {
        // The buffer is the last record and nothing names it, so it is the last root in both
        // cases. Its single texture coordinate entry refers to no array; only the sign of the
        // count changes between the two files.
        const Object3DVector roots =
            LoadBytes(File({VertexArrayRecord(2), VertexArrayRecord(2), VertexArrayRecord(2),
                            VertexBufferRecord(4, count, 2, 3)}));
        m3g::VertexBuffer* buffer = m3g_cast<m3g::VertexBuffer>(roots.back().get());
        ASSERT_NE(buffer, nullptr);
        // The record holds the color bytes 1, 2, 3, 4 in the order red, green, blue, alpha, while
        // the getter returns alpha in the top byte, hence 04 01 02 03.
        EXPECT_EQ(buffer->GetDefaultColor(), 0x04010203u);
        EXPECT_TRUE(buffer->GetUseBufferObject());
        if (count < 0) {
            // The buffer now holds the arrays 2 and 3 as well as the positions, so none of them is
            // left as a root of its own.
            EXPECT_EQ(roots.size(), 1u);
            EXPECT_NE(buffer->GetTangents(), nullptr);
            EXPECT_NE(buffer->GetBinormals(), nullptr);
        } else {
            // The indices are read past: the arrays stay unused roots.
            EXPECT_EQ(roots.size(), 3u);
            EXPECT_EQ(buffer->GetTangents(), nullptr);
            EXPECT_EQ(buffer->GetBinormals(), nullptr);
        }
    }
}

TEST(Loader, SkinnedMeshPaletteWithAndWithoutMatrices)
{
    // 2, 3, 4: bones; 5: skeleton; 6: positions; 7: bone indices (values 0..2);
    // 8: weights; 9: vertex buffer; 10: the skinned mesh.
    const std::string indices = std::string("\x00\x01\x02", 3);
    // The sign of the palette count tells whether matrices follow. Both values mean three bones,
    // but -3 adds one shared matrix before the list and one matrix after each bone index.
    for (int32_t palette : {-3, 3}) {
        Bytes mesh;
        // After the node parts come the vertex buffer 9, no submeshes, the skeleton 5, the bone
        // indices 7, the weights 8 and the palette count. These are record numbers, so adding a
        // record to the file below means changing them.
        mesh.Text(NodeParts()).U32(9).U32(0).U32(5).U32(7).U32(8).I32(palette);
        if (palette < 0) {
            // Shared matrix: a translation by (10, 0, 0), column order.
            const float shared[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
            mesh.Raw(shared, sizeof shared);
        }
        for (uint32_t bone = 2; bone <= 4; ++bone) {
            mesh.U32(bone);
            if (palette < 0) {
                // The scale is the bone's record number, 2 to 4, so each palette entry has a
                // different matrix and a mix-up between entries would show.
                const float scale = static_cast<float>(bone);
                const float matrix[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
                mesh.Raw(matrix, sizeof matrix);
            }
        }
        const Object3DVector roots = LoadBytes(
            File({GroupRecord({}), GroupRecord({}), GroupRecord({}), GroupRecord({2, 3, 4}), VertexArrayRecord(3),
                  VertexArrayRecord(3, 1, indices), VertexArrayRecord(3, 1), VertexBufferRecord(6),
                  Record(16, mesh)}));
        m3g::SkinnedMesh* skinned = Only<m3g::SkinnedMesh>(roots);
        ASSERT_NE(skinned, nullptr) << palette;
        EXPECT_NE(skinned->GetSkeleton(), nullptr);
        ASSERT_EQ(skinned->GetBonePaletteSize(), 3);
        // The palette must refer to the very nodes under the skeleton, because animating those is
        // what moves the bones. Records 2, 3 and 4 are its children 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(skinned->GetBonePalette()[static_cast<size_t>(i)].m_Node.get(), skinned->GetSkeleton()->GetChild(i));
        ASSERT_NE(skinned->GetVertexBuffer(), nullptr);
        // The mesh record names the index and weight arrays, but they end up in its vertex buffer,
        // and that is where they are looked for.
        EXPECT_NE(skinned->GetVertexBuffer()->GetSkinIndices(), nullptr);
        EXPECT_NE(skinned->GetVertexBuffer()->GetSkinWeights(), nullptr);
        if (palette < 0) {
            // Bone matrix x shared matrix: scale 3 after a translation by 10.
            const Vectormath::Aos::Matrix4& atRest = skinned->GetBonePalette()[2].m_AtRest.GetMatrix();
            // Entry 2 is record 4, so its scale is 4. The translation is applied first and then
            // scaled, 4 x 10 = 40; multiplied the other way round it would stay 10. getElem takes
            // the column before the row.
            EXPECT_FLOAT_EQ(atRest.getElem(0, 0), 4.0f);
            EXPECT_FLOAT_EQ(atRest.getElem(3, 0), 40.0f);
        }
    }
}

TEST(Loader, KeyframeSequenceEncodingsAgree)
{
    // Two keyframes of two components: (0: 0, 10) and (10: 100, 30).
    auto header = [](uint32_t encoding) {
        return Bytes()
            .Text(Obj())
            .U8(m3g::KeyframeSequence::LINEAR)
            .U8(m3g::KeyframeSequence::CONSTANT)
            .U8(encoding)
            .U32(10)
            .U32(0)
            .U32(1)
            .U32(2)
            .U32(2);
    };
    // Encoding 0 stores each time followed directly by its values. With the bit 0x80 set, as in
    // `bulk`, the times of all keyframes come first and the values follow as one block.
    Bytes plain = header(0);
    plain.I32(0).F32(0).F32(10).I32(10).F32(100).F32(30);
    Bytes bulk = header(0x80);
    bulk.I32(0).I32(10).F32(0).F32(10).F32(100).F32(30);
    // 16-bit: bias (0, 10), scale (100, 20); values 0 and 65535.
    Bytes scaled = header(0x82);
    // A 16-bit value v stands for bias + scale x v / 65535. Thus 65535 gives 0 + 100 = 100 and 10
    // + 20 = 30, and 0 gives the bias itself, the same keyframes as the float encodings.
    scaled.F32(0).F32(10).F32(100).F32(20).I32(0).I32(10).U16(0).U16(0).U16(65535).U16(65535);
    Bytes scaledPlain = header(2);
    scaledPlain.F32(0).F32(10).F32(100).F32(20).I32(0).U16(0).U16(0).I32(10).U16(65535).U16(65535);

    struct Case {
        const char* name;
        std::string file;
    };
    std::vector<Case> cases;
    for (const auto& [name, record] : {std::pair<const char*, std::string>{"float", Record(19, plain)},
                                       {"bulk float", Record(19, bulk)},
                                       {"16-bit", Record(19, scaledPlain)},
                                       {"bulk 16-bit", Record(19, scaled)}}) {
        const std::string file = File({record});
        // Each encoding is tried six times: as a plain file, compressed, and after a skipped
        // record of 0 to 3 bytes, which makes 24 files.
        cases.push_back({name, file});
        cases.push_back({name, Gzip(file)});
        // A skipped record before it moves the data on and off its 4-byte
        // boundary: in place only when aligned, copied otherwise.
        for (size_t pad = 0; pad < 4; ++pad)
            cases.push_back({name, File({Record(12, std::string(pad, 'x')), record})});
    }
    int index = 0;
    for (const Case& c : cases) {
        qf::m3g::ObjectCache cache;
        Loader loader(cache);
        // Each case gets a file name and a cache of its own, so no sequence can come from an
        // earlier case.
        const Object3DVector roots =
            loader.Load(qf::CString(WriteScene("seq" + std::to_string(index++) + ".m3g", c.file).c_str()), true);
        m3g::KeyframeSequence* sequence = Only<m3g::KeyframeSequence>(roots);
        ASSERT_NE(sequence, nullptr) << c.name;
        EXPECT_EQ(sequence->GetKeyframeCount(), 2);
        EXPECT_EQ(sequence->GetComponentCount(), 2);
        float values[2];
        // Time 5 is halfway between the keyframes at 0 and 10: (0 + 100) / 2 = 50 and (10 + 30) /
        // 2 = 20. The tolerance allows for rounding in the 16-bit encodings.
        sequence->Sample(5.0f, 0, values);
        EXPECT_NEAR(values[0], 50.0f, 1e-3f) << c.name;
        EXPECT_NEAR(values[1], 20.0f, 1e-3f) << c.name;
    }
}

TEST(Loader, TriangleListImplicitEncodingOne)
{
    // No index data are in the record. The list keeps the first index 4 and the count 2, from
    // which the six indices follow.
    const Object3DVector listRoots = LoadBytes(File({TriangleListImplicit(4, 2)}));
    m3g::IndexBuffer* list = Only<m3g::IndexBuffer>(listRoots);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPrimitiveType(), m3g::IndexBuffer::TRIANGLES);
    EXPECT_EQ(list->GetFirstIndex(), 4);
    EXPECT_EQ(list->GetPrimitiveCount(), 2);
    EXPECT_TRUE(list->GetUseBufferObject());
}

// An index part in the given explicit encoding: 32-bit (128), 8-bit (129)
// or 16-bit (130) indices.
Bytes ExplicitIndices(int encoding, const std::vector<uint32_t>& indices)
{
    Bytes b;
    // The count is the number of indices, not of bytes, so the same list takes 4, 1 or 2 bytes for
    // each of them. An encoding other than 128 and 129 is written with 16 bits.
    b.U8(static_cast<uint32_t>(encoding)).U32(static_cast<uint32_t>(indices.size()));
    for (uint32_t index : indices) {
        if (encoding == 128)
            b.U32(index);
        else if (encoding == 129)
            b.U8(index);
        else
            b.U16(index);
    }
    return b;
}

TEST(Loader, ExplicitIndexEncodingsGiveTheSameListsAndRanges)
{
    for (int encoding : {128, 129, 130}) {
        // The vertices are unordered and partly repeated, so the range has to be found by looking
        // for the smallest and the largest.
        const Object3DVector listRoots = LoadBytes(
            File({Record(101, Bytes().Text(Obj()).Text(ExplicitIndices(encoding, {5, 1, 3, 3, 2, 5})).U32(2))}));
        m3g::IndexBuffer* list = Only<m3g::IndexBuffer>(listRoots);
        ASSERT_NE(list, nullptr) << encoding;
        const std::vector<unsigned short> listIndices(list->GetIndices().Data(),
                                                      list->GetIndices().Data() + list->GetIndices().Length());
        EXPECT_EQ(listIndices, (std::vector<unsigned short>{5, 1, 3, 3, 2, 5})) << encoding;
        EXPECT_EQ(list->GetPrimitiveCount(), 2) << encoding;
        ASSERT_EQ(list->GetIndexRanges().size(), 1u) << encoding;
        // The smallest index is 1 and the largest 5, and both ends count: 5 - 1 + 1 = 5 vertices
        // starting at 1.
        EXPECT_EQ(list->GetIndexRanges()[0].m_FirstVertex, 1) << encoding;
        EXPECT_EQ(list->GetIndexRanges()[0].m_VertexCount, 5) << encoding;

        // One strip of four: the second triangle is turned to keep the winding.
        const Object3DVector stripRoots = LoadBytes(
            File({Record(11, Bytes().Text(Obj()).Text(ExplicitIndices(encoding, {2, 1, 4, 3})).U32(1).U32(4))}));
        m3g::IndexBuffer* strips = Only<m3g::IndexBuffer>(stripRoots);
        ASSERT_NE(strips, nullptr) << encoding;
        const std::vector<unsigned short> stripIndices(
            strips->GetIndices().Data(), strips->GetIndices().Data() + strips->GetIndices().Length());
        // The strip 2, 1, 4, 3 gives the triangles (2, 1, 4) and (1, 4, 3). The second has its
        // last two corners exchanged and becomes (1, 3, 4), so that both face the same way.
        EXPECT_EQ(stripIndices, (std::vector<unsigned short>{2, 1, 4, 1, 3, 4})) << encoding;
        ASSERT_EQ(strips->GetIndexRanges().size(), 1u) << encoding;
        EXPECT_EQ(strips->GetIndexRanges()[0].m_FirstVertex, 1) << encoding;
        EXPECT_EQ(strips->GetIndexRanges()[0].m_VertexCount, 4) << encoding;

        // A count past the record's end fails the record (list and strips);
        // the next record still loads.
        Bytes shortPart;
        // The part promises 1000 indices, which need 4000, 1000 or 2000 bytes depending on the
        // encoding, but only 8 bytes follow. The count must therefore be checked in bytes and not
        // just as a number.
        shortPart.U8(static_cast<uint32_t>(encoding)).U32(1000).U32(0).U32(0);
        for (int type : {101, 11}) {
            const Object3DVector roots =
                LoadBytes(File({Record(type, Bytes().Text(Obj()).Text(shortPart)), GroupRecord({}, 77)}));
            ASSERT_EQ(roots.size(), 1u) << encoding << " " << type;
            EXPECT_EQ(roots[0]->GetUserID(), 77) << encoding << " " << type;
        }
    }
    // A 32-bit index past 16 bits leaves the list without indices, so the
    // triangles it counts are not there.
    const Object3DVector wide =
        LoadBytes(File({Record(101, Bytes().Text(Obj()).Text(ExplicitIndices(128, {0, 1, 70000})).U32(1)),
                        GroupRecord({}, 77)}));
    // The getters above hand out 16-bit indices, whose limit is 65535. The index 70000 is refused
    // instead of being cut down to 4464, which would silently name another vertex.
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0]->GetUserID(), 77);
}

TEST(Loader, StripSubmeshReachingPastTheVerticesIsDropped)
{
    // 2: 4 positions; 3: buffer; 4: a strip within them; 5: a strip reaching
    // vertex 4; 6, 7: submeshes; 8: the mesh.
    const Object3DVector roots = LoadBytes(
        File({VertexArrayRecord(4), VertexBufferRecord(2),
              Record(11, Bytes().Text(Obj()).Text(ExplicitIndices(130, {0, 1, 2, 3})).U32(1).U32(4)),
              Record(11, Bytes().Text(Obj()).Text(ExplicitIndices(130, {1, 2, 4})).U32(1).U32(3)), SubmeshRecord(4),
              SubmeshRecord(5), MeshRecord(3, {6, 7})}));
    // The mesh is the only root although it drops a submesh: a record that names another one
    // counts, even if the reference is not used in the end.
    m3g::Mesh* mesh = Only<m3g::Mesh>(roots);
    ASSERT_NE(mesh, nullptr);
    // The dropped submesh leaves an empty slot, so the others keep their positions, and code
    // walking the submeshes must expect null.
    ASSERT_EQ(mesh->GetSubmeshCount(), 2);
    EXPECT_NE(mesh->GetSubmesh(0), nullptr);
    EXPECT_EQ(mesh->GetSubmesh(1), nullptr);
}

// The animation group block of a group: one target (its child, record 2,
// translated by the sequence, record 3) and one clip "walk".
std::string AnimatedFile(int version, bool withSkipCounts, bool withBlock = true)
{
    Bytes block;
    // The block starts with the number of targets, then for each the property, the object, its
    // sequence and, from version 3 on, the skip count. The clips follow: their number, then name
    // length, name, start, duration and one byte of flags.
    block.I16(1).I32(275).U32(2).U32(3);
    if (withSkipCounts)
        block.I32(4);
    block.I16(1).I16(4).Text("walk").I32(10).I32(20).U8(0xFE);
    // Without the block the text is empty, but its address is still passed on, so NodeParts writes
    // the flag 1 with nothing after it.
    const std::string blockText = withBlock ? block.Get() : std::string();
    return File({GroupRecord({}, 1),
                 SequenceRecord({{0, {0, 0, 0}}, {40, {4, 8, 12}}}, 3),
                 GroupRecord({2}, 9, &blockText)},
                version);
}

TEST(Loader, AnimationGroupBlockFollowsTheVersion)
{
    for (int version : {2, 3}) {
        // The file is written in the layout of its own version. A skip count that version 2 does
        // not expect would be taken for the start of the clip list, and one left out in version 3
        // would shift the rest the other way.
        const Object3DVector rootRoots = LoadBytes(AnimatedFile(version == 2 ? 2 : 3, version == 3));
        m3g::Group* root = Only<m3g::Group>(rootRoots);
        ASSERT_NE(root, nullptr);
        m3g::AnimationGroup* group = root->GetAnimationGroup();
        ASSERT_NE(group, nullptr) << version;
        ASSERT_EQ(group->GetTargetCount(), 1);
        EXPECT_EQ(group->GetTarget(0).m_Object, root->GetChild(0));
        EXPECT_EQ(group->GetTarget(0).m_Property, 275);
        // Version 2 has no such field in the file, so the target gets 0.
        EXPECT_EQ(group->GetTarget(0).m_SkipCount, version == 3 ? 4 : 0);
        ASSERT_TRUE(root->HasAnimation(qf::Symbol("walk")));
        const m3g::Animation& clip = group->GetAnimationMap()->at(qf::Symbol("walk"));
        EXPECT_EQ(clip.m_Start, 10);
        EXPECT_EQ(clip.m_Duration, 20);
        // The flags are one signed byte: 0xFE is -2.
        EXPECT_EQ(clip.m_Flags, -2);
        // The time counts from the start of the clip: 10 + 10 = 20 on the sequence, which runs
        // from 0 to 4 in x over 40 units. 20 / 40 x 4 = 2 is the translation expected after the
        // commit.
        EXPECT_TRUE(root->ApplyAnimation(qf::Symbol("walk"), 10.0f, 1.0f));
        root->CommitAnimation();
        float translation[3];
        static_cast<m3g::Node*>(root->GetChild(0))->GetTranslation(translation);
        // Read only after CommitAnimation; the clip is applied with weight 1, so nothing else is
        // mixed into the value.
        EXPECT_FLOAT_EQ(translation[0], 2.0f);
    }
    // Version 1 reads nothing for the flag: the group's children follow it.
    const Object3DVector plainRoots = LoadBytes(AnimatedFile(1, false, false));
    // Nothing refers to the sequence without the block, so it is a root too and comes before the
    // group.
    ASSERT_EQ(plainRoots.size(), 2u);
    m3g::Group* plain = m3g_cast<m3g::Group>(plainRoots[1].get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetChildCount(), 1);
    EXPECT_FALSE(plain->HasAnimationGroup());
}

TEST(Loader, AnimationTargetsOutsideTheOwningNodeAreDropped)
{
    // 2: a child of the animated group; 3: a group that is not; 4: the
    // sequence; 5: the animated group, targeting 2, 3 and the sequence
    // itself (reachable through nothing the group holds).
    Bytes block;
    // Three targets, each with property, object, sequence 4 and skip count. The first skips 2,
    // which spans both targets after it, and these two are the ones that have to go.
    block.I16(3).I32(268).U32(2).U32(4).I32(2).I32(268).U32(3).U32(4).I32(0).I32(268).U32(4).U32(4).I32(0);
    block.I16(0);
    const std::string blockText = block.Get();
    const Object3DVector roots = LoadBytes(File({GroupRecord({}, 2), GroupRecord({}, 3),
                                                 SequenceRecord({{0, {1, 1, 1, 1}}}, 4),
                                                 GroupRecord({2}, 5, &blockText), GroupRecord({3}, 6)}));
    // Record 2 belongs to group 5, record 3 to group 6, and the sequence is named by the targets,
    // which leaves the two outer groups.
    ASSERT_EQ(roots.size(), 2u);
    m3g::Group* animated = m3g_cast<m3g::Group>(roots[0].get());
    ASSERT_NE(animated, nullptr);
    m3g::AnimationGroup* group = animated->GetAnimationGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetTargetCount(), 1);
    EXPECT_EQ(group->GetTarget(0).m_Object, animated->GetChild(0));
    // The skip count that spanned the dropped targets shrank with them.
    EXPECT_EQ(group->GetTarget(0).m_SkipCount, 0);
}

// Files that are damaged in one place each; the damage gives no object
// for the damaged record (or drops the damaged part), never a crash.
TEST(Loader, DamagedRecordsGiveNothingForThatRecord)
{
    const std::string rgb = std::string(12, 'p'); // 2 x 2 RGB
    Bytes hugeChildren;
    // The count claims over four billion children, but a single index follows. Nothing may be
    // reserved or read before the count is compared with what is left of the record.
    hugeChildren.Text(NodeParts()).U32(0xFFFFFFFFu).U32(2);
    Bytes hugeKeys;
    // 0x40000000 keyframes of one time and one float need 8 bytes each, exactly 2 x 2^32 in all.
    // Worked out in 32 bits that is 0, so a size check only holds if it is done in wider numbers
    // or by division.
    hugeKeys.Text(Obj()).U8(176).U8(192).U8(0).U32(1).U32(0).U32(0).U32(1).U32(0x40000000u);
    Bytes mutableWide;
    mutableWide.Text(Obj()).U8(m3g::Image2D::RGBA).U8(1).U32(4097).U32(1);
    Bytes hugeTracks;
    hugeTracks.U32(0).U32(0x7FFFFFFFu);
    Bytes hugeParameter;
    // A length of 0xFFFFFFF0 added to a 32-bit offset wraps round and ends 16 bytes before it, so
    // comparing the sum with the end of the record would not notice it.
    hugeParameter.U32(0).U32(0).U32(1).U32(0).U32(0xFFFFFFF0u).Text("door");
    Bytes negativeName;
    // No targets and one clip whose name has the length -5. The length field is signed, so a check
    // against the upper end alone lets it through.
    negativeName.I16(0).I16(1).I16(-5).I32(0).I32(0).U8(0);
    const std::string negativeNameText = negativeName.Get();
    Bytes hugeStrips;
    // 0x40000000 strip lengths of 4 bytes are 2^32 bytes, again 0 in 32 bits.
    hugeStrips.Text(Obj()).U8(0).U32(0).U32(0x40000000u);
    Bytes hugePalette;
    // A negative count is turned round to get the number of bones, but INT32_MIN has no positive
    // counterpart in 32 bits, so it must be caught before the sign is changed.
    hugePalette.Text(NodeParts()).U32(0).U32(0).U32(0).U32(0).U32(0).I32(INT32_MIN);

    struct Case {
        const char* name;
        std::string record;
    };
    // Most cases miss their limit narrowly. 2 x 2 RGB needs 12 bytes and gets 11; index 2 meets a
    // palette of two entries; two triangles need six indices and get three; last keyframe 2 meets
    // keyframes 0 and 1; 100 vertices of three 4-byte components need 1200 bytes and get 4. The
    // texture count stands for 2^30 entries of 20 bytes, another product that is 0 in 32 bits.
    const Case cases[] = {
        {"short RGB pixels", ImageRecord(m3g::Image2D::RGB, 2, 2, rgb.substr(0, 11))},
        {"short RGBA pixels", ImageRecord(m3g::Image2D::RGBA, 2, 2, rgb)},
        {"short 565 pixels", ImageRecord(m3g::Image2D::RGB565, 2, 2, rgb.substr(0, 8))},
        {"short ATC level", ImageRecord(m3g::Image2D::ATC_RGB, 4, 4, std::string(8, 'a'))},
        {"short PVRTC chain", ImageRecord(m3g::Image2D::PVRTC_RGB_4BPP, 8, 8, std::string(32, 'a'))},
        {"palette index past palette", ImageRecord(m3g::Image2D::RGB, 2, 1, std::string("\x00\x02", 2), "rgbRGB")},
        {"palette without a whole entry", ImageRecord(m3g::Image2D::RGBA, 1, 1, std::string(1, '\0'), "rgb")},
        {"too few palette indices", ImageRecord(m3g::Image2D::RGB, 2, 2, std::string(3, '\0'), "rgb")},
        {"pixel length past record", Record(10, Bytes().Text(Obj()).U8(99).U8(0).U32(1).U32(1).U32(0).U32(1000).Text("abc"))},
        {"huge width", ImageRecord(m3g::Image2D::RGB, 0x80000000u, 1, rgb)},
        {"zero height", ImageRecord(m3g::Image2D::RGB, 4, 0, rgb)},
        {"mutable image wider than 4096", Record(10, mutableWide)},
        {"child count past record", Record(9, hugeChildren)},
        {"track count past record", Record(9, Bytes().Text(hugeTracks).U8(0).U8(0).U8(1).U8(1).U8(255).U32(0).U8(0).U32(0))},
        {"parameter past record", Record(9, Bytes().Text(hugeParameter).U8(0).U8(0).U8(1).U8(1).U8(255).U32(0).U8(0).U32(0))},
        {"negative clip name length", GroupRecord({}, 0, &negativeNameText)},
        {"keyframes past record", Record(19, hugeKeys)},
        {"no components", SequenceRecord({{0, {}}}, 0)},
        {"five components", SequenceRecord({{0, {1, 2, 3, 4, 5}}}, 5)},
        {"valid range past keyframes", SequenceRecord({{0, {1}}, {5, {2}}}, 1, 0, 2)},
        {"strip count past record", Record(11, hugeStrips)},
        {"triangles past explicit indices", TriangleListExplicit({0, 1, 2}, 2)},
        {"vertex values past record", Record(20, Bytes().Text(Obj()).U8(4).U8(3).U8(0).U16(100).F32(1))},
        {"palette size INT32_MIN", Record(16, hugePalette)},
        {"texture arrays past record", Record(21, Bytes().Text(Obj()).U32(0).U32(0).F32(0).F32(0).F32(0).F32(1).U32(0).U32(0).I32(-0x40000000))},
    };
    for (const Case& c : cases) {
        // The damaged record is followed by a sound one that must still load.
        const Object3DVector roots = LoadBytes(File({c.record, GroupRecord({}, 77)}));
        // One root means two things: the damaged record gave no object, and the next record was
        // found by the length in the record header and not by where the failed reading stopped.
        ASSERT_EQ(roots.size(), 1u) << c.name;
        EXPECT_EQ(roots[0]->GetUserID(), 77) << c.name;
    }
}

TEST(Loader, SubmeshReachingPastTheVerticesIsDropped)
{
    // 2: 4 positions; 3: buffer; 4: triangles 0..3; 5: triangles up to 4;
    // 6: implicit from 2 (reaches 8); 7-9: submeshes; 10: the mesh.
    const Object3DVector roots = LoadBytes(File({VertexArrayRecord(4), VertexBufferRecord(2),
                                                 TriangleListExplicit({0, 1, 3}, 1), TriangleListExplicit({0, 1, 4}, 1),
                                                 TriangleListImplicit(2, 2), SubmeshRecord(4), SubmeshRecord(5),
                                                 SubmeshRecord(6), MeshRecord(3, {7, 8, 9})}));
    m3g::Mesh* mesh = Only<m3g::Mesh>(roots);
    ASSERT_NE(mesh, nullptr);
    // The two refused submeshes leave null in their slots; the mesh itself and its first submesh
    // stay.
    ASSERT_EQ(mesh->GetSubmeshCount(), 3);
    EXPECT_NE(mesh->GetSubmesh(0), nullptr);
    EXPECT_EQ(mesh->GetSubmesh(1), nullptr);
    EXPECT_EQ(mesh->GetSubmesh(2), nullptr);
}

TEST(Loader, BoneIndexPastThePaletteRefusesTheSkinnedMesh)
{
    // 2: bone; 3: skeleton; 4: positions; 5: bone indices (1 is past a
    // palette of one); 6: buffer; 7: the skinned mesh; 8: a sound group.
    Bytes mesh;
    // The mesh uses buffer 6, no submeshes, skeleton 3, bone indices 5 and no weights. The palette
    // count 1 is positive, so only the bone index 2 follows and no matrices.
    mesh.Text(NodeParts()).U32(6).U32(0).U32(3).U32(5).U32(0).I32(1).U32(2);
    const Object3DVector roots =
        LoadBytes(File({GroupRecord({}), GroupRecord({2}), VertexArrayRecord(2),
                        VertexArrayRecord(2, 1, std::string("\x00\x01", 2)), VertexBufferRecord(4), Record(16, mesh),
                        GroupRecord({}, 8)}));
    // How many roots are left is not fixed here. What counts is that the sound group is the last
    // one and that no skinned mesh is among them: one bad index refuses the whole mesh.
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.back()->GetUserID(), 8);
    for (const auto& root : roots)
        EXPECT_EQ(m3g_cast<m3g::SkinnedMesh>(root.get()), nullptr);
}

// Whoever asks for a broken file goes on without it, so the file and its
// fault are named, once however often it is asked for, through one cache or
// several; a missing file (callers probe) and a whole one say nothing.
TEST(Loader, AFileThatIsThereButDoesNotLoadIsNamedOnce)
{
    const std::string plain = File({ImageRecord(m3g::Image2D::RGB, 1, 1, "abc"), GroupRecord({}, 7)});
    // The prefix stays in front of the compressed data, so cutting this file in half damages only
    // the gzip member.
    const std::string gzip = SizePrefix(uint32_t(plain.size())) + Gzip(plain);
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault; // null: says nothing
        size_t roots;
    };
    // The plain file has 112 bytes. Half of it ends inside the image record, so there is no
    // object. Eight bytes less take away the section's closing word and the group's child count,
    // and both objects are still expected. Reversed, the file starts with other bytes than an
    // identifier.
    const Case cases[] = {
        {"emptied.m3g", "", "the file is empty", 0},
        {"reversed.m3g", std::string(plain.rbegin(), plain.rend()), "not a scene file", 0},
        {"cut.m3g", plain.substr(0, plain.size() / 2), "damaged or cut short", 0},
        // What comes before the cut loads, and the file is named all the same.
        {"cut-late.m3g", plain.substr(0, plain.size() - 8), "damaged or cut short", 2},
        {"cut-compressed.m3g", gzip.substr(0, gzip.size() / 2), "its compressed data are damaged or cut short", 0},
        {"header-only.m3g", File({}), "it holds no object", 0},
        {"whole.m3g", plain, nullptr, 2},
        {"whole-compressed.m3g", gzip, nullptr, 2},
    };
    const std::string directory = zt::MakeTempDir("unloadable");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zt::WriteFile(directory + "/" + c.name, c.bytes));
        // A fault is reported once for each path, so each case has a name of its own in a new
        // directory; a path used before would stay silent.
        const qf::CString path(("@" + directory + "/" + c.name).c_str());
        testing::internal::CaptureStderr();
        // Two caches, each asked twice, and the static loader after each: six loads in all for at
        // most one line. What was reported must thus be remembered outside a single cache.
        for (int owner = 0; owner < 2; ++owner) {
            qf::m3g::ObjectCache cache;
            EXPECT_EQ(cache.GetObjects(path).size(), c.roots);
            EXPECT_EQ(cache.GetObjects(path).size(), c.roots);
            EXPECT_EQ(m3g::Loader::Load(path).size(), c.roots);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string line = std::string("scene file ") + path.c_str() + " does not load: ";
        const size_t at = log.find(line);
        if (!c.fault) {
            // A sound file must leave the error output entirely empty, not just without this one
            // line.
            EXPECT_EQ(log, "");
            continue;
        }
        ASSERT_NE(at, std::string::npos) << log;
        // Only the beginning of the fault is compared, so more text may follow on the line. The
        // search after it starts behind the first match and must find no second one.
        EXPECT_EQ(log.compare(at + line.size(), std::strlen(c.fault), c.fault), 0) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
    testing::internal::CaptureStderr();
    qf::m3g::ObjectCache cache;
    EXPECT_TRUE(cache.GetObjects(qf::CString(("@" + directory + "/absent.m3g").c_str())).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Loader, EveryTruncationOfAFileLoadsWithoutFault)
{
    const std::string file = AnimatedFile(3, true);
    // Nothing is checked about the results, since short files give nothing and longer ones a part.
    // The loop passes if each call returns, for the empty file, each cut inside a field and the
    // whole file.
    for (size_t length = 0; length <= file.size(); ++length)
        LoadBytes(file.substr(0, length));
    // A section whose length points back before its records would be read
    // again without end.
    std::string looping = Identifier(3) + Section({HeaderRecord(), GroupRecord({}, 1)});
    // The identifier takes the offsets 0 to 11 and the compression byte 12, so 13 to 16 are the
    // section's total length. Set to 0 it is less than the 13 bytes a section needs at least, and
    // the next section would start where this one does.
    looping[13] = 0;
    looping[14] = 0;
    looping[15] = 0;
    looping[16] = 0;
    EXPECT_TRUE(LoadBytes(looping).empty());
}

// A cache that loads files with the loader and records what was asked of it.
class RecordingCache : public qf::m3g::ObjectCache {
public:
    std::vector<std::string> m_Requests;

protected:
    Object3DVector LoadFile(const qf::CString& path) override
    {
        // Noted before loading, so that a request for a file that does not exist is recorded as
        // well.
        m_Requests.emplace_back(path.c_str());
        // The loader gets this cache and not a new one, so files that the loaded file refers to
        // are requested here too.
        Loader loader(*this);
        return loader.Load(path, true);
    }
};

TEST(Loader, ExternalImagesComeFromTheCacheOrThePlaceholder)
{
    const std::string directory = zt::MakeTempDir("external");
    ASSERT_TRUE(zt::WriteFile(directory + "/tex.m3g", File({ImageRecord(m3g::Image2D::RGBA, 2, 1, "rgbaRGBA")})));
    // Parameter 900 holds the name of the external file. The bytes after its zero must be ignored;
    // taken as part of the name they would lead to another path. The image's own size of 1 x 1
    // differs from the 2 x 1 of the external one, which tells the two apart.
    auto scene = [](const std::string& name) {
        // The image's own pixels are read past in every case: the group after
        // it is still read.
        return File({ImageRecord(m3g::Image2D::RGB, 1, 1, "abc", "", {{900, name + std::string("\0junk", 5)}}),
                     GroupRecord({}, 3)});
    };
    const std::string base = "@" + directory;
    struct Case {
        const char* name;
        std::string external;
        bool loadExternals;
        bool placeholder;
        std::vector<std::string> requests;
    };
    // A relative name is looked up next to the scene, with the leading @ of the scene's path kept.
    // An absolute name is requested as it stands. A name that brings its own @ is not even
    // requested, although that file exists, and with externals off there is no request either.
    // Where no image comes, the placeholder takes its place.
    const Case cases[] = {
        {"relative name", "tex.m3g", true, false, {base + "/tex.m3g"}},
        {"absolute name", base.substr(1) + "/missing.m3g", true, true, {base.substr(1) + "/missing.m3g"}},
        {"host path name", base + "/tex.m3g", true, true, {}},
        {"externals off", "tex.m3g", false, true, {}},
    };
    for (const Case& c : cases) {
        RecordingCache cache;
        Loader loader(cache);
        ASSERT_TRUE(zt::WriteFile(directory + "/scene.m3g", scene(c.external)));
        const Object3DVector loaded = loader.Load(qf::CString((base + "/scene.m3g").c_str()), c.loadExternals);
        ASSERT_EQ(loaded.size(), 2u) << c.name;
        m3g::Image2D* image = m3g_cast<m3g::Image2D>(loaded[0].get());
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(loaded[1]->GetUserID(), 3) << c.name;
        std::vector<std::string> requests;
        // The scene itself may also pass through the cache; only the requests made because of the
        // image are compared.
        for (const std::string& r : cache.m_Requests)
            if (r.find("scene.m3g") == std::string::npos)
                requests.push_back(r);
        EXPECT_EQ(requests, c.requests) << c.name;
        if (c.placeholder) {
            // The same object is expected, not an equal one: images without a source share the
            // placeholder of the cache.
            EXPECT_EQ(image, cache.GetExternalImagePlaceholder().get()) << c.name;
        } else {
            EXPECT_EQ(image->GetWidth(), 2) << c.name;
            EXPECT_EQ(image->GetFormat() & 0xFF, m3g::Image2D::RGBA) << c.name;
        }
    }
}

TEST(Loader, PlaceholderSwitchReplacesImagesWithoutName)
{
    RecordingCache cache;
    Loader loader(cache);
    // With the switch on, the placeholder replaces even an image that names no external file and
    // has sound pixels. The group after it shows that the pixels were still stepped over.
    loader.m_UseExternalImagePlaceholder = true;
    const std::string bytes = File({ImageRecord(m3g::Image2D::RGB, 1, 1, "abc"), GroupRecord({}, 4)});
    const Object3DVector roots =
        loader.Load(std::make_unique<qf::MemoryInputStream>(bytes.data(), static_cast<uint32_t>(bytes.size())), "",
                    true);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].get(), cache.GetExternalImagePlaceholder().get());
    EXPECT_EQ(roots[1]->GetUserID(), 4);
}

TEST(Loader, CompressedLevelsAboveTheCacheLimitAreSkipped)
{
    // PVRTC 4 bpp, 32 x 32 with its chain; each level's bytes hold its number.
    const int format = m3g::Image2D::PVRTC_RGB_4BPP;
    std::string chain;
    int levels = 0;
    // Sides 32, 16, 8, 4, 2 and 1 give six levels, filled with the characters '0' to '5'.
    for (int side = 32; side >= 1; side /= 2, ++levels)
        chain += std::string(static_cast<size_t>(m3g::Image2D::GetDataSizeForFormat(format, side, side)),
                             static_cast<char>('0' + levels));
    qf::m3g::ObjectCache cache;
    cache.m_MaxCompressedTextureSize = 8;
    const Object3DVector imageRoots = LoadBytes(File({ImageRecord(format, 32, 32, chain)}), &cache);
    m3g::Image2D* image = Only<m3g::Image2D>(imageRoots);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 8);
    EXPECT_EQ(image->GetHeight(), 8);
    // With a limit of 8 the levels 32 and 16 are left out, so the image starts with the third
    // level, whose bytes are '2'. Reading from a wrong offset would show another digit.
    EXPECT_EQ(image->GetMipMapData(0)[0], '2');

    // A skip larger than the data refuses the image.
    cache.m_MaxCompressedTextureSize = 8;
    // Only the 32 x 32 level is there, while getting down to 8 means skipping the 16 x 16 level
    // too. The offset would lie behind the data, so the image is refused and the group after it
    // still loads.
    const std::string shortChain = chain.substr(0, static_cast<size_t>(m3g::Image2D::GetDataSizeForFormat(format, 32, 32)));
    const Object3DVector refused = LoadBytes(File({ImageRecord(format, 32, 32, shortChain), GroupRecord({}, 1)}), &cache);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]->GetUserID(), 1);
}

// Restores the loader-wide settings after a test.
struct UncompressedLimits {
    UncompressedLimits(int maximum, bool halve)
    {
        Loader::s_MaxUncompressedTextureSize = maximum;
        Loader::s_HalveUncompressedTextureSize = halve;
    }
    ~UncompressedLimits()
    {
        Loader::s_MaxUncompressedTextureSize = 0;
        Loader::s_HalveUncompressedTextureSize = false;
    }
};

TEST(Loader, UncompressedImagesAreHalvedToTheLimits)
{
    struct Case {
        int maximum;
        bool halve;
        int format;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // A maximum of 2 halves 8 x 4 twice, to 4 x 2 and 2 x 1. A maximum of 0 means no limit, and
    // then `halve` takes one step, 4 x 4 to 2 x 2. With a maximum set, `halve` has no effect: 4 x
    // 4 already fits into 4 and stays.
    const Case cases[] = {
        {2, false, m3g::Image2D::RGBA, 8, 4, 2, 1},
        // A side of 1 is never halved to nothing.
        {2, false, m3g::Image2D::RGB, 8, 1, 8, 1},
        {4, true, m3g::Image2D::RGB, 4, 4, 4, 4},
        {0, true, m3g::Image2D::RGB, 4, 4, 2, 2},
        {0, true, m3g::Image2D::RGBA, 1, 8, 1, 8},
        {0, false, m3g::Image2D::RGB, 4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        // Lives for one pass, so the settings are reset before the next case sets its own.
        UncompressedLimits limits(c.maximum, c.halve);
        const int b = c.format == m3g::Image2D::RGB ? 3 : 4;
        std::string pixels;
        for (int i = 0; i < c.width * c.height * b; ++i)
            pixels += static_cast<char>(i * 7 % 251);
        const Object3DVector imageRoots = LoadBytes(File({ImageRecord(c.format, static_cast<uint32_t>(c.width),
                                                                             static_cast<uint32_t>(c.height), pixels)}));
        m3g::Image2D* image = Only<m3g::Image2D>(imageRoots);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.expectedWidth);
        EXPECT_EQ(image->GetHeight(), c.expectedHeight);
        const auto* level = reinterpret_cast<const unsigned char*>(image->GetMipMapData(0));
        ASSERT_NE(level, nullptr);
        // The width alone tells whether the image was halved, since a side of 1 stops the halving
        // in both directions. An untouched image must have exactly the source's bytes.
        if (c.expectedWidth == c.width) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(level), pixels.size()), pixels);
        } else {
            // The first pixel's first byte: the rounded-down average of the
            // top-left block of the source (two halvings average 4 x 4).
            const int block = c.width / c.expectedWidth;
            unsigned sum = 0;
            for (int y = 0; y < block; ++y)
                for (int x = 0; x < block; ++x)
                    sum += static_cast<unsigned char>(pixels[static_cast<size_t>((y * c.width + x) * b)]);
            if (block == 2)
                EXPECT_EQ(level[0], sum / 4);
            else
                EXPECT_NEAR(level[0], sum / 16.0, 1.0);
        }
    }
}

TEST(DownsampleFromDoubleSize, AveragesTwoByTwoBlocksRoundingDown)
{
    // RGB, 2 x 1 from 4 x 2.
    const unsigned char source[24] = {0, 1, 2, 1, 2, 3, 10, 10, 10, 20, 20, 20,
                                      3, 4, 5, 4, 5, 6, 30, 30, 30, 41, 41, 41};
    unsigned char out[6] = {};
    // The width and height are those of the result; the source must have twice as many pixels in
    // each direction.
    qf::m3g::DownsampleFromDoubleSize(out, source, 2, 1, m3g::Image2D::RGB);
    // For the first red value (0 + 1 + 3 + 4) / 4 = 2 exactly. The right block gives (10 + 20 + 30
    // + 41) / 4 = 25.25, which is rounded down to 25.
    const unsigned char expected[6] = {2, 3, 4, 25, 25, 25};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
    unsigned char untouched[4] = {9, 9, 9, 9};
    // A width of 0 must write nothing, so the output keeps its old value.
    qf::m3g::DownsampleFromDoubleSize(untouched, source, 0, 1, m3g::Image2D::RGBA);
    EXPECT_EQ(untouched[0], 9);
}

TEST(M3GLoader, LoadsWithTheDefaultCacheOrOneOfItsOwn)
{
    const std::string path = WriteScene("static.m3g", File({GroupRecord({}, 12)}));
    // The default cache is a static setting, so this relies on no earlier test leaving one behind.
    // Load must work without it.
    EXPECT_EQ(m3g::Loader::GetDefaultObjectCache(), nullptr);
    Object3DVector roots = m3g::Loader::Load(qf::CString(path.c_str()));
    ASSERT_EQ(roots.size(), 1u);
    // The file gives its group no name, so the group is named after the path it was loaded from,
    // including the leading @.
    EXPECT_STREQ(roots[0]->GetName().c_str(), path.c_str());

    RecordingCache cache;
    m3g::Loader::SetDefaultObjectCache(&cache);
    roots = m3g::Loader::Load(qf::CString(path.c_str()));
    // Taken back before the assertions, which may leave the test early: the static pointer must
    // not outlive the local cache.
    m3g::Loader::SetDefaultObjectCache(nullptr);
    ASSERT_EQ(roots.size(), 1u);
    // The file's own objects are not entered into the cache.
    EXPECT_TRUE(cache.m_Requests.empty());
}

} // namespace
