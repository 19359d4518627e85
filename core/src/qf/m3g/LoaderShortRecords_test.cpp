// Records that end before their last fixed-size fields (the standard layout
// of vertex buffers, which has no tangent and binormal indices) keep their
// object with those fields read as zero; records cut inside counted items
// or byte runs are still refused.
#include "microedition/m3g/Group.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/m3g/LoaderTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace m3gfiles;

// A vertex buffer of the standard layout: positions, normals and the
// texture coordinate arrays, and nothing after them.
Bytes StandardVertexBufferData(uint32_t positions, uint32_t normals, const std::vector<uint32_t>& texCoords = {})
{
    Bytes b;
    b.Text(Obj()).U8(1).U8(2).U8(3).U8(4).U32(positions).F32(0.5f).F32(0.25f).F32(0.125f).F32(2.0f);
    b.U32(normals).U32(0).I32(static_cast<int32_t>(texCoords.size()));
    for (uint32_t array : texCoords)
        b.U32(array).F32(0).F32(0).F32(0).F32(1);
    return b;
}

TEST(LoaderShortRecords, StandardVertexBufferKeepsItsArrays)
{
    // 2: positions; 3: normals; 4: texture coordinates; 5 or 6: the buffer,
    // then a sound group that must load as it stands.
    for (bool withTexCoords : {false, true}) {
        const std::vector<uint32_t> texCoords = withTexCoords ? std::vector<uint32_t>{4} : std::vector<uint32_t>{};
        const Object3DVector roots =
            LoadBytes(File({VertexArrayRecord(3), VertexArrayRecord(3), VertexArrayRecord(3, 2),
                            Record(21, StandardVertexBufferData(2, 3, texCoords)), GroupRecord({}, 77)}));
        // The texture coordinates stay a root when the buffer does not name them.
        ASSERT_EQ(roots.size(), withTexCoords ? 2u : 3u) << withTexCoords;
        m3g::VertexBuffer* buffer = m3g_cast<m3g::VertexBuffer>(roots[roots.size() - 2].get());
        ASSERT_NE(buffer, nullptr) << withTexCoords;
        float scaleBias[4];
        const m3g::VertexArray* positions = buffer->GetPositions(scaleBias);
        ASSERT_NE(positions, nullptr);
        EXPECT_EQ(positions->GetVertexCount(), 3);
        EXPECT_FLOAT_EQ(scaleBias[0], 2.0f);
        EXPECT_FLOAT_EQ(scaleBias[1], 0.5f);
        ASSERT_NE(buffer->GetNormals(), nullptr);
        EXPECT_NE(buffer->GetNormals(), positions);
        EXPECT_EQ(buffer->GetTexCoords(0, static_cast<float*>(nullptr)) != nullptr, withTexCoords);
        EXPECT_EQ(buffer->GetTangents(), nullptr);
        EXPECT_EQ(buffer->GetBinormals(), nullptr);
        EXPECT_EQ(buffer->GetVertexCount(), 3);
        EXPECT_TRUE(buffer->GetUseBufferObject());
        EXPECT_EQ(roots.back()->GetUserID(), 77);
    }
}

TEST(LoaderShortRecords, TrailingNumbersReadZeroButCutItemsRefuseTheRecord)
{
    const std::string standard = StandardVertexBufferData(2, 0, {2});
    // The same record of the engine's layout with negative array count and
    // tangents named 2: a half-present tangent index reads as 0, never as
    // the bytes of the record after it.
    Bytes engine;
    engine.Text(Obj()).U8(1).U8(2).U8(3).U8(4).U32(2).F32(0).F32(0).F32(0).F32(1).U32(0).U32(0).I32(-1);
    engine.U32(2).F32(0).F32(0).F32(0).F32(1).U32(2).U32(2);
    const std::string cutEngine = engine.Get().substr(0, engine.Get().size() - 6);

    struct Case {
        const char* name;
        std::string record;
        bool kept;
    };
    const Case cases[] = {
        {"standard layout", Record(21, standard), true},
        {"tangent index cut in half", Record(21, cutEngine), true},
        {"cut inside the position scale", Record(21, standard.substr(0, 34)), true},
        {"cut inside the texture array entries", Record(21, standard.substr(0, standard.size() - 4)), false},
        {"vertex values cut", VertexArrayRecord(4).substr(0, VertexArrayRecord(4).size() - 1), false},
        {"group cut inside its child list", GroupRecord({2, 2}).substr(0, GroupRecord({2, 2}).size() - 2), false},
        {"group cut before its child count", Record(9, NodeParts()), true},
    };
    for (const Case& c : cases) {
        // The lengths of the cut records are corrected to what they hold.
        std::string record = c.record;
        const uint32_t length = static_cast<uint32_t>(record.size() - 5);
        std::memcpy(&record[1], &length, 4);
        const Object3DVector roots = LoadBytes(File({VertexArrayRecord(4), record, GroupRecord({}, 77)}));
        ASSERT_FALSE(roots.empty()) << c.name;
        EXPECT_EQ(roots.back()->GetUserID(), 77) << c.name;
        // A kept record names the vertex array (or is a group of its own);
        // a refused one leaves the array a root.
        bool recordKept = false;
        for (const auto& root : roots)
            recordKept = recordKept || (root->GetUserID() != 77 && m3g_cast<m3g::VertexArray>(root.get()) == nullptr);
        EXPECT_EQ(recordKept, c.kept) << c.name;
        if (const m3g::VertexBuffer* buffer = m3g_cast<m3g::VertexBuffer>(roots.front().get())) {
            EXPECT_EQ(buffer->GetTangents(), nullptr) << c.name;
            EXPECT_EQ(buffer->GetBinormals(), nullptr) << c.name;
        }
    }
}

} // namespace
