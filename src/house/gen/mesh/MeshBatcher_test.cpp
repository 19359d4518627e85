// The texture batcher: submeshes added, removed and repainted keep every
// other submesh's vertices, vertex colours reach the right vertices and the
// renderer's bytes, each key's appearance carries its textures, and only
// meshes with something visible reach the render list.
#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/MeshData.h"

#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/renderer/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using SubmeshPointer = MeshBatcher::SubmeshPointer;

// Quads whose vertex v of data `tag` sits at x = 1000 * tag + v, coloured
// 0xFF00TTVV (engine colour: red VV, green TT), so any vertex names the data and the place it came from.
std::unique_ptr<MeshData> BatcherTestQuads(int tag, int quads)
{
    const uint32_t vertices = 4 * uint32_t(quads);
    auto data = std::make_unique<MeshData>(MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 |
                                               MeshData::TYPE_COLOURS,
                                           vertices, 6 * uint32_t(quads), false, true);
    for (uint32_t v = 0; v < vertices; ++v) {
        float* position = data->m_Positions + data->m_PositionsWritten;
        position[0] = float(1000 * tag + int(v));
        position[1] = float(tag);
        position[2] = 0.0f;
        data->m_PositionsWritten += 3;
        data->m_TexCoords0[data->m_TexCoords0Written++] = float(v);
        data->m_TexCoords0[data->m_TexCoords0Written++] = float(tag);
        data->m_Colours[data->m_ColoursWritten++] = 0xFF000000u | uint32_t(tag) << 8 | v;
    }
    return data;
}

class MeshBatcherTest : public ::testing::Test {
protected:
    struct Live {
        SubmeshPointer m_Submesh;
        std::string m_Key;
        int m_Quads;
    };

    // Every key's mesh holds exactly the live submeshes under it, in any
    // order, and each submesh's indices reach its own data's vertices with
    // their positions and colours as added.
    void ExpectIntact(const std::map<int, Live>& live, const char* what)
    {
        for (const char* key : {"a.m3g", "b.m3g"}) {
            ::m3g::Mesh* mesh = m_Batcher.GetMesh(key);
            int submeshes = 0, vertices = 0;
            for (const auto& [tag, entry] : live) {
                if (entry.m_Key != key)
                    continue;
                ++submeshes;
                vertices += 4 * entry.m_Quads;
                ASSERT_TRUE(mesh) << what;
                EXPECT_EQ(entry.m_Submesh->GetParentMesh(), mesh) << what << ": data " << tag;
                ExpectOwnVertices(*mesh, *entry.m_Submesh, tag, entry.m_Quads, what);
            }
            EXPECT_EQ(mesh ? mesh->GetSubmeshCount() : 0, submeshes) << what << " " << key;
            EXPECT_EQ(mesh ? mesh->GetVertexBuffer()->GetVertexCount() : 0, vertices) << what << " " << key;
        }
    }

    static void ExpectOwnVertices(const ::m3g::Mesh& mesh, const ::m3g::Submesh& submesh, int tag, int quads,
                                  const char* what)
    {
        const ::m3g::VertexBuffer* buffer = mesh.GetVertexBuffer();
        const ::m3g::IndexBuffer* indices = submesh.GetIndexBuffer();
        ASSERT_EQ(indices->GetIndices().Length(), 6 * quads) << what;
        ASSERT_EQ(indices->GetPrimitiveCount(), 2 * quads) << what;
        const auto* colours = static_cast<const uint8_t*>(buffer->GetColors()->GetData());
        const uint16_t corners[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6 * quads; ++i) {
            const int index = indices->GetIndices()[i];
            ASSERT_LT(index, buffer->GetVertexCount()) << what;
            float position[3] = {};
            buffer->GetPositions(nullptr)->Get(index, 1, position);
            const int local = 4 * (i / 6) + corners[i % 6];
            EXPECT_EQ(position[0], float(1000 * tag + local)) << what << ": data " << tag << " index " << i;
            EXPECT_EQ(colours[4 * index + 1], tag) << what << ": green holds the tag";
            EXPECT_EQ(colours[4 * index], local) << what << ": red holds the vertex";
        }
    }

    MeshBatcher m_Batcher{-5, -5};
};

TEST_F(MeshBatcherTest, AddRemoveAndRepaintKeepTheOtherSubmeshesData)
{
    enum Kind { kAdd, kRemove, kRepaint };
    struct Op {
        Kind m_Kind;
        int m_Tag;
        const char* m_Key = nullptr;
        int m_Quads = 1;
    };
    struct Case {
        const char* what;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"remove the middle", {{kAdd, 1, "a.m3g"}, {kAdd, 2, "a.m3g", 2}, {kAdd, 3, "a.m3g"}, {kRemove, 2}}},
        {"remove the first, then add",
         {{kAdd, 1, "a.m3g", 3}, {kAdd, 2, "a.m3g"}, {kAdd, 3, "a.m3g", 2}, {kRemove, 1}, {kAdd, 4, "a.m3g"}}},
        {"remove the last, then the first",
         {{kAdd, 1, "a.m3g"}, {kAdd, 2, "a.m3g"}, {kAdd, 3, "a.m3g"}, {kRemove, 3}, {kRemove, 1}}},
        {"repaint away and back",
         {{kAdd, 1, "a.m3g", 2}, {kAdd, 2, "a.m3g"}, {kRepaint, 1, "b.m3g"}, {kAdd, 3, "a.m3g"},
          {kRepaint, 1, "a.m3g"}}},
        {"repaint onto a key with data, then remove there",
         {{kAdd, 1, "a.m3g"}, {kAdd, 2, "b.m3g", 2}, {kAdd, 3, "a.m3g"}, {kRepaint, 1, "b.m3g"}, {kRemove, 2}}},
        {"empty a key, then fill it again", {{kAdd, 1, "a.m3g"}, {kRemove, 1}, {kAdd, 2, "a.m3g", 2}}},
    };
    for (const Case& c : cases) {
        m_Batcher.Clear();
        std::map<int, Live> live;
        for (const Op& op : c.ops) {
            switch (op.m_Kind) {
            case kAdd: {
                SubmeshPointer added = m_Batcher.AddMeshData(*BatcherTestQuads(op.m_Tag, op.m_Quads), op.m_Key);
                ASSERT_TRUE(added) << c.what;
                live[op.m_Tag] = {added, op.m_Key, op.m_Quads};
                break;
            }
            case kRemove:
                m_Batcher.RemoveMeshData(live[op.m_Tag].m_Submesh, live[op.m_Tag].m_Key);
                EXPECT_EQ(live[op.m_Tag].m_Submesh->GetParentMesh(), nullptr) << c.what;
                live.erase(op.m_Tag);
                break;
            case kRepaint: {
                Live& entry = live[op.m_Tag];
                entry.m_Submesh = m_Batcher.Repaint(entry.m_Submesh, entry.m_Key, op.m_Key);
                ASSERT_TRUE(entry.m_Submesh) << c.what;
                entry.m_Key = op.m_Key;
                break;
            }
            }
            // Checked after every step, so a stale layout between steps shows.
            ExpectIntact(live, c.what);
        }
    }
}

TEST_F(MeshBatcherTest, VertexColoursReachTheirSubmeshAndOutliveANeighboursRemoval)
{
    SubmeshPointer first = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    SubmeshPointer second = m_Batcher.AddMeshData(*BatcherTestQuads(2, 2), "a.m3g");
    SubmeshPointer third = m_Batcher.AddMeshData(*BatcherTestQuads(3, 1), "a.m3g");
    int count = 0;
    uint32_t* colours = m_Batcher.GetVertexColours(second, "a.m3g", count);
    ASSERT_TRUE(colours);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(colours[5], 0xFF000205u) << "the second data's own vertices";

    m_Batcher.RemoveMeshData(first, "a.m3g");
    int again = 0;
    EXPECT_EQ(m_Batcher.GetVertexColours(second, "a.m3g", again), colours) << "the neighbour's removal moved nothing";
    EXPECT_EQ(again, 8);
    for (int i = 0; i < count; ++i)
        colours[i] = 0x80112233u;

    // After an upload only the colours change: the next use converts them.
    ::m3g::Mesh* mesh = m_Batcher.GetMesh("a.m3g");
    mesh->GetVertexBuffer()->SetBufferUploaded(true);
    colours = m_Batcher.GetVertexColours(second, "a.m3g", count);
    colours[0] = 0xFF445566u;
    ASSERT_EQ(m_Batcher.GetMesh("a.m3g"), mesh);
    EXPECT_FALSE(mesh->GetVertexBuffer()->IsBufferUploaded()) << "marked for upload";

    const auto* bytes = static_cast<const uint8_t*>(mesh->GetVertexBuffer()->GetColors()->GetData());
    const ::m3g::IndexBuffer* indices = second->GetIndexBuffer();
    const int firstVertex = indices->GetIndices()[0];
    EXPECT_EQ(std::vector<uint8_t>(bytes + 4 * firstVertex, bytes + 4 * firstVertex + 8),
              (std::vector<uint8_t>{0x66, 0x55, 0x44, 0xFF, 0x33, 0x22, 0x11, 0x80}))
        << "engine colours: red in the low byte";
    ExpectOwnVertices(*mesh, *third, 3, 1, "the third data keeps its colours");
}

TEST_F(MeshBatcherTest, RepaintKeepsVisibilityAndIsNothingUnderTheSameKey)
{
    SubmeshPointer shown = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    SubmeshPointer hidden = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), "a.m3g");
    hidden->SetVisible(false);

    EXPECT_EQ(m_Batcher.Repaint(shown, "a.m3g", "a.m3g"), shown);
    ExpectIntact({{1, {shown, "a.m3g", 1}}, {2, {hidden, "a.m3g", 1}}}, "same key");

    SubmeshPointer movedHidden = m_Batcher.Repaint(hidden, "a.m3g", "b.m3g");
    SubmeshPointer movedShown = m_Batcher.Repaint(shown, "a.m3g", "b.m3g");
    ASSERT_TRUE(movedHidden && movedShown);
    EXPECT_FALSE(movedHidden->IsVisible());
    EXPECT_TRUE(movedShown->IsVisible());
    ExpectIntact({{1, {movedShown, "b.m3g", 1}}, {2, {movedHidden, "b.m3g", 1}}}, "moved");
}

TEST_F(MeshBatcherTest, UnknownKeysAndSubmeshesGiveNothing)
{
    SubmeshPointer added = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    SubmeshPointer other = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), "b.m3g");
    int count = 7;
    EXPECT_EQ(m_Batcher.GetVertexColours(added, "c.m3g", count), nullptr);
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(m_Batcher.GetVertexColours(other, "a.m3g", count), nullptr) << "held under another key";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_Batcher.GetVertexColours(nullptr, "a.m3g", count), nullptr);
    EXPECT_EQ(m_Batcher.GetMesh("c.m3g"), nullptr);
    EXPECT_EQ(m_Batcher.Repaint(other, "a.m3g", "c.m3g"), nullptr) << "not under the key it names";
    m_Batcher.RemoveMeshData(other, "a.m3g");
    m_Batcher.RemoveMeshData(added, "c.m3g");
    EXPECT_EQ(m_Batcher.GetMeshCount(), 2) << "no mesh made for an unknown key";
    ExpectIntact({{1, {added, "a.m3g", 1}}, {2, {other, "b.m3g", 1}}}, "after the misses");

    m_Batcher.MoveWaterOffset(0.25f, 0.5f);
    m_Batcher.Clear();
    EXPECT_EQ(m_Batcher.GetMeshCount(), 0);
    EXPECT_EQ(m_Batcher.GetMesh("a.m3g"), nullptr);
    EXPECT_EQ(added->GetParentMesh(), nullptr);
    EXPECT_EQ(m_Batcher.GetWaterOffsetV(), 0.5f) << "the water keeps scrolling";
}

TEST_F(MeshBatcherTest, RefusesDataItCannotIndex)
{
    MeshData outOfRange(MeshData::TYPE_POSITIONS, 4, 3, false, false);
    outOfRange.m_Indices[2] = 4;
    MeshData noVertices(MeshData::TYPE_POSITIONS, 0, 0, false, true);
    MeshData noPositions(MeshData::TYPE_COLOURS, 4, 6, true, true);
    const struct {
        const char* what;
        const MeshData& data;
    } cases[] = {
        {"no vertices", noVertices},
        {"no positions", noPositions},
        {"an index past the vertices", outOfRange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_Batcher.AddMeshData(c.data, "a.m3g"), nullptr) << c.what;
    EXPECT_EQ(m_Batcher.GetMeshCount(), 0);

    // A key's mesh stops where 16-bit indices end.
    MeshData large(MeshData::TYPE_POSITIONS, MeshData::kMaxVertices - 4, 6, false, true);
    SubmeshPointer most = m_Batcher.AddMeshData(large, "a.m3g");
    SubmeshPointer last = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    ASSERT_TRUE(most && last);
    SubmeshPointer elsewhere = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), "b.m3g");
    EXPECT_EQ(m_Batcher.AddMeshData(*BatcherTestQuads(3, 1), "a.m3g"), nullptr);
    EXPECT_EQ(m_Batcher.Repaint(elsewhere, "b.m3g", "a.m3g"), nullptr);
    EXPECT_EQ(elsewhere->GetParentMesh(), nullptr) << "the caller's key and the batcher agree";
    EXPECT_EQ(uint32_t(m_Batcher.GetMesh("a.m3g")->GetVertexBuffer()->GetVertexCount()), MeshData::kMaxVertices);
}

TEST_F(MeshBatcherTest, EachKeysMeshSharesOneAppearanceWithItsTexturesLoadedOnce)
{
    test::TreeCache cache;
    cache.m_Files["/published/textures/wall.m3g"] = [] {
        return qf::m3g::Object3DVector{new ::m3g::Image2D(::m3g::Image2D::RGBA, 2, 2)};
    };
    test::CacheApplication application(&cache);

    const MeshBatcher::TextureID key("wall.m3g", "missing.m3g");
    SubmeshPointer first = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), key);
    SubmeshPointer second = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), key);
    SubmeshPointer plain = m_Batcher.AddMeshData(*BatcherTestQuads(3, 1), MeshBatcher::TextureID());
    ASSERT_TRUE(first && second && plain);
    EXPECT_EQ(first->GetAppearance(), second->GetAppearance());
    const auto* appearance = static_cast<const ::m3g::Appearance*>(first->GetAppearance());
    ASSERT_TRUE(appearance->GetTexture(0));
    EXPECT_TRUE(appearance->GetTexture(0)->GetImage());
    EXPECT_EQ(appearance->GetTexture(1), nullptr) << "a texture that does not load leaves its unit empty";
    const auto* none = static_cast<const ::m3g::Appearance*>(plain->GetAppearance());
    EXPECT_EQ(none->GetTexture(0), nullptr);
    // Both faces of a wall share one winding: no batch culls either side.
    for (const auto* each : {appearance, none}) {
        ASSERT_TRUE(each->GetPolygonMode());
        EXPECT_EQ(each->GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_NONE);
    }
    EXPECT_EQ(cache.m_Paths, (std::vector<std::string>{"/published/textures/wall.m3g",
                                                       "/published/textures/missing.m3g"}))
        << "loaded when the key is first used; empty names are not looked up";
}

TEST_F(MeshBatcherTest, OnlyMeshesWithAVisibleSubmeshReachTheRenderList)
{
    SubmeshPointer shown = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    SubmeshPointer hidden = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), "a.m3g");
    SubmeshPointer alone = m_Batcher.AddMeshData(*BatcherTestQuads(3, 1), "b.m3g");
    hidden->SetVisible(false);
    alone->SetVisible(false);

    ::m3g::RenderNodeList list;
    ::m3g::Renderer* before = ::m3g::Renderer::GetApplicationRenderer();
    ::m3g::Renderer::SetApplicationRenderer(nullptr);
    m_Batcher.OnRender(list);
    EXPECT_TRUE(list.empty()) << "no renderer, nothing drawn";

    boost::intrusive_ptr<::m3g::test::RecordingRenderer> renderer(new ::m3g::test::RecordingRenderer());
    ::m3g::Renderer::SetApplicationRenderer(renderer.get());
    m_Batcher.OnRender(list);
    ::m3g::Renderer::SetApplicationRenderer(before);

    ASSERT_EQ(list.size(), 1u) << "the shown submesh of a.m3g alone";
    EXPECT_EQ(list[0].mesh, m_Batcher.GetMesh("a.m3g"));
    EXPECT_EQ(list[0].submesh, shown.get());
    EXPECT_EQ(list[0].vertexBuffer->GetVertexCount(), 8) << "brought up to date before it is listed";
    const Vectormath::Aos::Matrix4& model = *list[0].modelMatrix;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(model.getElem(column, row), column == row ? 1.0f : 0.0f) << "world units already";
}

} // namespace
} // namespace qf::app
