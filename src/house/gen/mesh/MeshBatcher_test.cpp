// The texture batcher: key order, the settings of new batches, items that
// keep their own vertices through adds, repaints and removals, colours in
// place, the render list, and the limits and null items it refuses.
#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/MeshData.h"

#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/renderer/RendererTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using SubmeshPointer = MeshBatcher::SubmeshPointer;
using Key = MeshBatcher::TextureID;

// The type mask decides which arrays a MeshData carries. Data of this type has no second
// coordinate array, which is how the tests add an item whose key names two textures but which
// brings coordinates for one.
constexpr MeshData::TYPE kTextured = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;
constexpr MeshData::TYPE kTwoTextures = kTextured | MeshData::TYPE_TEXCOORDS1;

// Quads of item `tag`: vertex v at x = 1000 * tag + v, y = tag, texture
// coordinates (v, tag) and engine colour 0xFF00TTVV (red the vertex's low
// byte, green the tag), so any vertex names its item and its place in it.
std::unique_ptr<MeshData> BatcherTestQuads(int tag, uint32_t quads, MeshData::TYPE type = kTwoTextures)
{
    // Each quad takes 4 vertices and 6 indices, so 2 quads are 8 vertices and 12 indices. No index
    // is written here: the checks expect 0, 1, 2, 2, 1, 3 per quad as the data comes from its
    // constructor.
    const uint32_t vertices = 4 * quads;
    auto data = std::make_unique<MeshData>(type, vertices, 6 * quads, false, true);
    for (uint32_t v = 0; v < vertices; ++v) {
        // Positions go in at the write cursor, which counts floats and so advances by 3 per
        // vertex. An item above 1,000 vertices runs into the x values of higher tags (tag 1 with
        // 64,000 vertices reaches x = 64,999), so y is needed to tell the items apart.
        float* position = data->m_Positions + data->m_PositionsWritten;
        position[0] = float(1000 * tag) + float(v);
        position[1] = float(tag);
        position[2] = 0.0f;
        data->m_PositionsWritten += 3;
        // An array the type leaves out is null and skipped. Coordinates are placed by vertex
        // number rather than through a cursor, so their written counts are set once after the
        // loop.
        for (float* coords : {data->m_TexCoords0, data->m_TexCoords1}) {
            if (coords) {
                coords[2 * v] = float(v);
                coords[2 * v + 1] = float(tag);
            }
        }
        // Vertex 5 of tag 2 gets 0xFF000205. The red byte wraps at 256 vertices, so checks compare
        // it with the vertex number's low byte; the tag has to stay below 256 or it would spill
        // from green into blue.
        if (data->m_Colours)
            data->m_Colours[data->m_ColoursWritten++] = 0xFF000000u | uint32_t(tag) << 8 | (v & 0xFFu);
    }
    // The counts are in floats, two per vertex, and must be 0 for an absent array so that they
    // agree with what the data really holds.
    data->m_TexCoords0Written = data->m_TexCoords0 ? 2 * vertices : 0;
    data->m_TexCoords1Written = data->m_TexCoords1 ? 2 * vertices : 0;
    return data;
}

// Reads the first submesh's appearance, which stands for the whole batch because its submeshes
// share one. The mesh must have a submesh 0, and the cast is unchecked, so that appearance must
// really be an ::m3g::Appearance.
const ::m3g::Appearance& BatcherAppearance(const ::m3g::Mesh& mesh)
{
    return *static_cast<const ::m3g::Appearance*>(mesh.GetAppearance(0));
}

// Loads every texture name as a 2 x 2 image, counting the loads.
class MeshBatcherTest : public ::testing::Test {
protected:
    MeshBatcherTest()
    {
        // Keys carry the bare file name, while the cache is asked for the full path, so the
        // loaders are registered under the path. A test that uses another texture name needs it
        // added to this list.
        for (const char* name : {"a.m3g", "b.m3g", "wall.m3g", "trim.m3g", "roof.m3g"})
            m_Cache.m_Files[std::string("/published/textures/") + name] = [] {
                // Each run of a loader makes a new image. Two batchers therefore show the same
                // image for a name only when the cache hands out the one it already loaded, which
                // the RepaintAll test relies on when it compares images.
                return qf::m3g::Object3DVector{new ::m3g::Image2D(::m3g::Image2D::RGBA, 2, 2)};
            };
    }

    // The test's own record of an item in a batcher, against which the batches are compared.
    // m_TexCoords says whether the item's first coordinates are to be checked as well; a test
    // clears it when it cannot know whether the batch has them.
    struct Live {
        SubmeshPointer m_Submesh;
        Key m_Key;
        uint32_t m_Quads = 0;
        bool m_TexCoords = false;
    };

    // Every key's batch holds exactly its live items, and each item's
    // indices stay inside the buffer and reach its own vertices, with their
    // positions, colours and (where the key draws a texture) coordinates as
    // added.
    void ExpectIntact(const std::map<int, Live>& live, const std::vector<Key>& keys, const std::string& what)
    {
        for (const Key& key : keys) {
            // Null is fine here for a key without live items. The mesh is required further down,
            // once an item turns up that should be in it.
            const MeshBatcher::MeshPointer mesh = m_Batcher.GetMesh(key);
            int submeshes = 0, vertices = 0;
            for (const auto& [tag, item] : live) {
                if (!(item.m_Key == key))
                    continue;
                ++submeshes;
                vertices += 4 * int(item.m_Quads);
                ASSERT_TRUE(mesh) << what;
                EXPECT_EQ(item.m_Submesh->GetParentMesh(), mesh.get()) << what << ": item " << tag;
                ExpectOwnVertices(*mesh, *item.m_Submesh, tag, item.m_Quads, item.m_TexCoords, what);
            }
            // A key without a batch counts as 0 submeshes and 0 vertices. The totals must match
            // exactly, so vertices left behind by a removed item are noticed: live items of 1 and
            // 3 quads call for 16 vertices, not more.
            EXPECT_EQ(mesh ? mesh->GetSubmeshCount() : 0, submeshes) << what << " '" << key.m_Texture0 << "'";
            EXPECT_EQ(mesh ? mesh->GetVertexBuffer()->GetVertexCount() : 0, vertices) << what;
        }
    }

    // Walks the item's indices into the shared buffer and checks that each lands on the vertex the
    // item was built with. It is static because the capture-less lambdas of EdgeCases call it
    // without a fixture object. A fatal failure leaves this function only, so callers that must
    // stop have to ask for it.
    static void ExpectOwnVertices(const ::m3g::Mesh& mesh, const ::m3g::Submesh& submesh, int tag, uint32_t quads,
                                  bool texCoords, const std::string& what)
    {
        const ::m3g::VertexBuffer* buffer = mesh.GetVertexBuffer();
        const ::m3g::IndexBuffer* indices = submesh.GetIndexBuffer();
        ASSERT_EQ(indices->GetIndices().Length(), int(6 * quads)) << what;
        ASSERT_EQ(indices->GetPrimitiveCount(), int(2 * quads)) << what;
        const auto* colours = static_cast<const uint8_t*>(buffer->GetColors()->GetData());
        const ::m3g::VertexArray* coords = buffer->GetTexCoords(0, nullptr);
        ASSERT_TRUE(!texCoords || coords) << what;
        // The corner order of one quad's two triangles, 0 1 2 and 2 1 3, which the batch has to
        // keep apart from the offset it adds.
        const int corners[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < int(6 * quads); ++i) {
            // This index counts from the start of the batch's buffer, while `local` below counts
            // from the item's own first vertex. For i = 7 the quad is 1 and the corner 1, so local
            // is 5; in an item that starts at vertex 8 the index would be 13.
            const int index = indices->GetIndices()[i];
            // Checked fatally before the index is used, since the reads below would otherwise go
            // past the ends of the arrays.
            ASSERT_LT(index, buffer->GetVertexCount()) << what;
            const int local = 4 * (i / 6) + corners[i % 6];
            float position[3] = {};
            buffer->GetPositions(nullptr)->Get(index, 1, position);
            ASSERT_EQ(position[0], float(1000 * tag + local)) << what << ": item " << tag << " index " << i;
            ASSERT_EQ(position[1], float(tag)) << what;
            // The colours are read as bytes, four to a vertex. The packed value 0xFF00TTVV lies in
            // memory as VV, TT, 00, FF on a little-endian machine, hence red at offset 0 and green
            // at offset 1.
            ASSERT_EQ(colours[4 * index], local & 0xFF) << what << ": red holds the vertex";
            ASSERT_EQ(colours[4 * index + 1], tag) << what << ": green holds the tag";
            if (texCoords) {
                float uv[2] = {};
                coords->Get(index, 1, uv);
                ASSERT_EQ(uv[0], float(local)) << what;
            }
        }
    }

    // The order of these members matters: the application is built with the cache's address, and
    // the batcher, declared last, is destroyed first, while the cache and the application still
    // exist.
    test::TreeCache m_Cache;
    test::CacheApplication m_Application{&m_Cache};
    // The two layers differ so that a test can tell from an appearance's layer whether the batcher
    // treated the key as textured (-5) or untextured (-10).
    MeshBatcher m_Batcher{-5, -10};
};

TEST(MeshBatcherTextureID, KeysCompareByTheirBytes)
{
    struct Case {
        Key a, b;
        bool less, equal;
    };
    // The rows are written so that b never sorts before a, which lets the loop check the reverse
    // comparison with one rule. In the third row the byte 0xC3 is 195 and follows 'z' (122); read
    // as a signed char it would be -61 and come first.
    const Case cases[] = {
        {Key("a"), Key("b"), true, false},
        {Key("a"), Key("ab"), true, false},                              // the shorter prefix first
        {Key("z"), Key("\xC3\xA9"), true, false},                        // bytes as unsigned
        {Key("a", "z"), Key("b", "a"), true, false},                     // texture 0 first
        {Key("a", "a", "z"), Key("a", "b", "a"), true, false},           // then texture 1
        {Key("a", "b", "lip"), Key("a", "b", "pool"), true, false},      // then the tag
        {Key(), Key("", "", ""), false, true},                           // no name: three empty strings
        {Key("a.m3g"), Key("a.m3g", "", ""), false, true},               // one name: texture 0
        {Key("", "a.m3g"), Key("a.m3g"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.m_Texture0 + "|" + c.b.m_Texture1 + "|" + c.b.m_Tag);
        EXPECT_EQ(c.a < c.b, c.less);
        // Holds for the equal rows as well as the ordered ones. The map of batches needs this: two
        // keys that each sorted before the other would break its order, and equal keys must find
        // the same batch.
        EXPECT_FALSE(c.b < c.a);
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

// A table of small scenarios, each a function that gets a new batcher and does its own checks. A
// fatal failure inside one leaves that function only, so the remaining scenarios still run.
TEST_F(MeshBatcherTest, EdgeCases)
{
    using Check = std::function<void(MeshBatcher&)>;
    const struct Case {
        const char* what;
        Check check;
    } cases[] = {
        {"two items of one key share a mesh; the second's indices start after the first's vertices",
         [](MeshBatcher& batcher) {
             // The quads are a temporary destroyed at the end of this statement. What the checks
             // read later must therefore be the batch's own copy, not the arrays of the added
             // data.
             SubmeshPointer first = batcher.AddMeshData(*BatcherTestQuads(1, 2), "a.m3g");
             SubmeshPointer second = batcher.AddMeshData(*BatcherTestQuads(2, 1), "a.m3g");
             ASSERT_TRUE(first && second);
             EXPECT_EQ(first->GetParentMesh(), second->GetParentMesh());
             EXPECT_EQ(first->GetAppearance(), second->GetAppearance());
             EXPECT_EQ(second->GetParentMesh()->GetVertexBuffer()->GetVertexCount(), 12);
             // The first item's 2 quads take vertices 0 to 7, so the second item's index 0 is
             // stored as 8, and the buffer holds 8 + 4 = 12 vertices.
             EXPECT_EQ(second->GetIndexBuffer()->GetIndices()[0], 8);
             EXPECT_TRUE(second->GetParentMesh()->GetVertexBuffer()->GetUseBufferObject());
         }},
        {"removing the earlier item moves the later one down by its vertex count",
         [](MeshBatcher& batcher) {
             SubmeshPointer first = batcher.AddMeshData(*BatcherTestQuads(1, 2), "a.m3g");
             SubmeshPointer second = batcher.AddMeshData(*BatcherTestQuads(2, 1), "a.m3g");
             batcher.RemoveMeshData(first, "a.m3g");
             // The test's reference keeps the removed submesh alive, and removal has to clear its
             // parent so that it no longer points at the batch.
             EXPECT_EQ(first->GetParentMesh(), nullptr);
             // The 8 vertices in front are gone, so index 8 becomes 0 and the buffer shrinks from
             // 12 vertices to 4. The caller's submesh pointer stays valid through the move and
             // needs no new look-up.
             EXPECT_EQ(second->GetIndexBuffer()->GetIndices()[0], 0);
             EXPECT_EQ(batcher.GetMesh("a.m3g")->GetVertexBuffer()->GetVertexCount(), 4);
         }},
        {"removing the only item erases the batch",
         [](MeshBatcher& batcher) {
             SubmeshPointer only = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             batcher.RemoveMeshData(only, "a.m3g");
             EXPECT_EQ(batcher.GetMesh("a.m3g").get(), nullptr);
             // The batch's mesh is released with its last item while the caller still holds the
             // submesh. A parent pointer left set would point at a destroyed mesh.
             EXPECT_EQ(only->GetParentMesh(), nullptr);
         }},
        {"a textured batch: linear, repeating, the second texture a decal, on the textured layer",
         [](MeshBatcher& batcher) {
             // The key names two textures and the data has coordinates for both units, so both
             // units of the appearance are set up and can be inspected.
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), Key("wall.m3g", "trim.m3g"));
             const ::m3g::Appearance& appearance = BatcherAppearance(*item->GetParentMesh());
             EXPECT_EQ(appearance.GetLayer(), -5);
             EXPECT_EQ(appearance.GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_NONE);
             EXPECT_EQ(appearance.GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::REPLACE);
             for (int unit = 0; unit < 2; ++unit) {
                 const ::m3g::Texture2D* texture = appearance.GetTexture(unit);
                 ASSERT_TRUE(texture) << unit;
                 EXPECT_EQ(texture->GetImageFilter(), ::m3g::Texture2D::FILTER_LINEAR);
                 EXPECT_EQ(texture->GetWrappingS(), ::m3g::Texture2D::WRAP_REPEAT);
                 EXPECT_EQ(texture->GetWrappingT(), ::m3g::Texture2D::WRAP_REPEAT);
             }
             // Just the second unit is a decal: it is laid over the first unit's result by its own
             // alpha instead of multiplying it.
             EXPECT_EQ(appearance.GetTexture(1)->GetBlending(), ::m3g::Texture2D::FUNC_DECAL);
         }},
        {"coordinates under a key without a texture: alpha, no depth test or writes, untextured layer",
         [](MeshBatcher& batcher) {
             // The data has first coordinates but the key names no texture. The layer shows that
             // the key, not the data's type, decides between the textured and untextured settings.
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1, kTextured));
             const ::m3g::Appearance& appearance = BatcherAppearance(*item->GetParentMesh());
             EXPECT_EQ(appearance.GetLayer(), -10);
             EXPECT_EQ(appearance.GetTexture(0), nullptr);
             EXPECT_EQ(appearance.GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::ALPHA);
             EXPECT_FALSE(appearance.GetCompositingMode()->IsDepthTestEnabled());
             EXPECT_FALSE(appearance.GetCompositingMode()->IsDepthWriteEnabled());
             EXPECT_EQ(appearance.GetPolygonMode()->GetCulling(), ::m3g::PolygonMode::CULL_NONE);
         }},
        {"repaint under equal keys returns the same submesh and changes nothing",
         [](MeshBatcher& batcher) {
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             // Kept for its address alone. An unchanged address after the call shows that the
             // geometry was not taken out and added again, which could have rebuilt the buffer.
             const ::m3g::VertexBuffer* before = batcher.GetMesh("a.m3g")->GetVertexBuffer();
             EXPECT_EQ(batcher.Repaint(item, "a.m3g", "a.m3g"), item);
             EXPECT_EQ(batcher.GetMesh("a.m3g")->GetVertexBuffer(), before);
         }},
        {"repaint all onto a key with a batch leaves both",
         [](MeshBatcher& batcher) {
             SubmeshPointer a = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             SubmeshPointer b = batcher.AddMeshData(*BatcherTestQuads(2, 1), "b.m3g");
             // Remembers the target's texture, since a RepaintAll that went ahead would show
             // either in the batches' meshes or in a newly set up texture unit.
             const ::m3g::Texture2D* texture = BatcherAppearance(*b->GetParentMesh()).GetTexture(0);
             batcher.RepaintAll("a.m3g", "b.m3g");
             EXPECT_EQ(batcher.GetMesh("a.m3g").get(), a->GetParentMesh());
             EXPECT_EQ(batcher.GetMesh("b.m3g").get(), b->GetParentMesh());
             EXPECT_EQ(BatcherAppearance(*b->GetParentMesh()).GetTexture(0), texture);
         }},
        {"repaint and repaint all from a key without a batch do nothing",
         [](MeshBatcher& batcher) {
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             // The item lives under a.m3g, so naming b.m3g as the old key finds no batch to take
             // it from. The result is null, no batch appears under the new key, and the item stays
             // where it was.
             EXPECT_EQ(batcher.Repaint(item, "b.m3g", "roof.m3g").get(), nullptr);
             batcher.RepaintAll("b.m3g", "roof.m3g");
             EXPECT_EQ(batcher.GetMesh("roof.m3g").get(), nullptr);
             EXPECT_EQ(item->GetParentMesh(), batcher.GetMesh("a.m3g").get());
         }},
        {"a key with only a second texture copies positions and colours alone",
         [](MeshBatcher& batcher) {
             // A batch keeps coordinates for the units its key names, so this one has unit 1 and
             // no unit 0. Moving it to a key that names only texture 0 leaves no unit in common,
             // and the geometry travels with positions and colours alone.
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), Key("", "trim.m3g"));
             ASSERT_TRUE(item->GetParentMesh()->GetVertexBuffer()->GetTexCoords(1, nullptr));
             SubmeshPointer moved = batcher.Repaint(item, Key("", "trim.m3g"), Key("wall.m3g"));
             ASSERT_TRUE(moved);
             const ::m3g::VertexBuffer* buffer = moved->GetParentMesh()->GetVertexBuffer();
             EXPECT_FALSE(buffer->GetTexCoords(0, nullptr));
             EXPECT_FALSE(buffer->GetTexCoords(1, nullptr));
             EXPECT_TRUE(buffer->GetColors());
             ExpectOwnVertices(*moved->GetParentMesh(), *moved, 1, 1, false, "copied as positions and colours");
         }},
        {"a null item: nothing done, colours null and 0",
         [](MeshBatcher& batcher) {
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             batcher.RemoveMeshData(nullptr, "a.m3g");
             EXPECT_EQ(batcher.Repaint(nullptr, "a.m3g", "b.m3g").get(), nullptr);
             // Starts from a non-null pointer and a non-zero count, so that null and 0 afterwards
             // prove the call wrote both outputs and did not simply return early.
             uint32_t* colours = reinterpret_cast<uint32_t*>(&batcher);
             uint32_t count = 7;
             batcher.GetVertexColours(nullptr, "a.m3g", colours, count);
             EXPECT_EQ(colours, nullptr);
             EXPECT_EQ(count, 0u);
             EXPECT_EQ(batcher.GetMesh("b.m3g").get(), nullptr);
             EXPECT_EQ(batcher.GetMesh("a.m3g")->GetSubmeshCount(), 1);
         }},
        {"an item the key's batch does not hold is left alone",
         [](MeshBatcher& batcher) {
             SubmeshPointer a = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             SubmeshPointer b = batcher.AddMeshData(*BatcherTestQuads(2, 1), "b.m3g");
             // The item is real but sits in another key's batch. The key alone must not decide
             // what is removed: b.m3g keeps its one submesh and the item keeps its parent under
             // a.m3g.
             batcher.RemoveMeshData(a, "b.m3g");
             uint32_t* colours = nullptr;
             uint32_t count = 0;
             batcher.GetVertexColours(a, "b.m3g", colours, count);
             EXPECT_EQ(colours, nullptr);
             EXPECT_EQ(b->GetParentMesh()->GetSubmeshCount(), 1);
             EXPECT_EQ(a->GetParentMesh(), batcher.GetMesh("a.m3g").get());
         }},
        {"no vertices or no indices make no batch, an index outside the vertices none either",
         [](MeshBatcher& batcher) {
             // Two different empty inputs: no vertices at all, and four vertices that no triangle
             // uses. Neither may leave an empty batch behind under the key.
             MeshData none(kTextured, 0, 0, true, true);
             MeshData noIndices(kTextured, 4, 0, true, true);
             EXPECT_EQ(batcher.AddMeshData(none, "a.m3g").get(), nullptr);
             EXPECT_EQ(batcher.AddMeshData(noIndices, "a.m3g").get(), nullptr);
             EXPECT_EQ(batcher.GetMesh("a.m3g").get(), nullptr);
             SubmeshPointer item = batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
             // With 4 vertices the valid indices are 0 to 3, so 4 is the first one too high and -1
             // the first one too low.
             for (const int wrong : {4, -1}) {
                 std::unique_ptr<MeshData> bad = BatcherTestQuads(2, 1);
                 // Spoils the last of the six indices, so a check that stopped early would let the
                 // data through.
                 bad->m_Indices[5] = wrong;
                 testing::internal::CaptureStderr();
                 // The same data is tried on a key that has a batch and on one that has none, as
                 // adding to a batch and creating one each have to refuse it.
                 EXPECT_EQ(batcher.AddMeshData(*bad, "a.m3g").get(), nullptr) << wrong;
                 EXPECT_EQ(batcher.AddMeshData(*bad, "b.m3g").get(), nullptr) << wrong;
                 EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
             }
             // Still the first item's 4 vertices: refused data must not be partly appended before
             // its bad index is found.
             EXPECT_EQ(batcher.GetMesh("a.m3g")->GetVertexBuffer()->GetVertexCount(), 4);
             EXPECT_EQ(batcher.GetMesh("b.m3g").get(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each scenario gets its own batcher, because batches left over from an earlier one would
        // change the counts and the null look-ups. The fixture's texture cache is shared by them.
        MeshBatcher batcher(-5, -10);
        c.check(batcher);
    }
}

TEST_F(MeshBatcherTest, VertexColoursAreTheSubmeshsRangeInThePlaceTheGpuCopyIsMadeFrom)
{
    SubmeshPointer first = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "a.m3g");
    SubmeshPointer second = m_Batcher.AddMeshData(*BatcherTestQuads(2, 2), "a.m3g");
    ::m3g::VertexBuffer* buffer = m_Batcher.GetMesh("a.m3g")->GetVertexBuffer();
    // Marks the buffer as already uploaded, so that the cleared flag below can be put down to
    // GetVertexColours and not to the earlier adds.
    buffer->SetBufferUploaded(true);
    uint32_t* colours = nullptr;
    uint32_t count = 0;
    m_Batcher.GetVertexColours(second, "a.m3g", colours, count);
    ASSERT_EQ(count, 8u);
    // The pointer goes into the batch's own colour array, past the first item's 4 vertices, and
    // the count covers the second item's 8. A caller that wrote beyond the count would recolour a
    // neighbour.
    EXPECT_EQ(colours, static_cast<uint32_t*>(buffer->GetColors()->GetData()) + 4);
    EXPECT_EQ(colours[5], 0xFF000205u) << "the second item's own vertex 5";
    EXPECT_FALSE(buffer->IsBufferUploaded()) << "the GPU copy is stale";

    colours[0] = 0x80332211u;
    // 16 bytes skip the first item's 4 vertices of 4 bytes each. Written as one 32-bit value,
    // 0x80332211 is stored as 11 22 33 80 on a little-endian machine.
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetColors()->GetData()) + 16;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80}))
        << "engine colours: the bytes read red, green, blue, alpha";
}

TEST_F(MeshBatcherTest, RandomEditsKeepEveryItemsVertices)
{
    // Keys with two textures, one, none and a tag, so copies of every TYPE
    // move between batches of every kind.
    const std::vector<Key> keys = {Key("wall.m3g", "trim.m3g"), Key("a.m3g"), Key(), Key("a.m3g", "", "pool")};
    // A fixed seed gives the same sequence of edits on each run, so the step number in a failure
    // message is enough to get back to it.
    std::mt19937 random(55);
    std::map<int, Live> live;
    int nextTag = 1;
    for (int step = 0; step < 400; ++step) {
        const std::string what = "step " + std::to_string(step);
        // Of ten choices, 0 to 3 add, 4 to 6 remove, 7 and 8 repaint one item and 9 repaints a
        // whole batch. With no live item the step adds, since the other edits need one to work on.
        const int choice = int(random() % 10);
        if (choice < 4 || live.empty()) {
            const Key& key = keys[random() % keys.size()];
            const uint32_t quads = 1 + random() % 3;
            // Tags cycle through 1 to 200 and so fit the green byte that identifies the item.
            // After a wrap the tag may still belong to a live item, and then the step is skipped
            // to keep the tags unique.
            const int tag = nextTag++ % 200 + 1;
            if (live.count(tag))
                continue;
            SubmeshPointer added = m_Batcher.AddMeshData(*BatcherTestQuads(tag, quads), key);
            ASSERT_TRUE(added) << what;
            // Coordinates are checked elsewhere: a batch keeps the arrays
            // of the item that made it, so here they depend on history.
            live[tag] = {added, key, quads, false};
        } else {
            auto item = live.begin();
            std::advance(item, random() % live.size());
            Live& entry = item->second;
            if (choice < 7) {
                m_Batcher.RemoveMeshData(entry.m_Submesh, entry.m_Key);
                // Has to come before the erase, which destroys the record that `entry` refers to
                // and, with it, the reference that keeps the submesh alive.
                EXPECT_EQ(entry.m_Submesh->GetParentMesh(), nullptr) << what;
                live.erase(item);
            } else if (choice < 9) {
                const Key& key = keys[random() % keys.size()];
                // A repaint may hand back a different submesh, so the record must take the result.
                // The stored key is updated afterwards because the call still needs the old one to
                // find the batch. When the drawn key equals the old one, the same submesh comes
                // back.
                entry.m_Submesh = m_Batcher.Repaint(entry.m_Submesh, entry.m_Key, key);
                ASSERT_TRUE(entry.m_Submesh) << what;
                entry.m_Key = key;
            } else {
                // A whole batch to a key without one, and back.
                const Key from = entry.m_Key;
                // No key in the list has roof.m3g as texture 0, and the trip back empties the
                // spare key again, so the spare never has a batch and neither RepaintAll is
                // refused. Records need no update, as the items end under the key they started
                // from.
                const Key spare("roof.m3g", from.m_Texture1, from.m_Tag);
                m_Batcher.RepaintAll(from, spare);
                m_Batcher.RepaintAll(spare, from);
            }
        }
        // Checks the whole model and not just the edited item, since an edit to one item moves the
        // vertices and indices of its neighbours in the batch.
        ExpectIntact(live, keys, what);
        // Stops at the first bad step; later steps would work on the damaged batch and bury the
        // message that matters.
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

TEST_F(MeshBatcherTest, AnAddLeavesAHeldBufferAsItWasAndSendsTheGrownOneToTheGpuAgain)
{
    const Key key("wall.m3g", "trim.m3g");
    m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), key);
    // A second reference to the batch's buffer. The next add then may not grow it in place, or the
    // holder would see its 4 vertices change.
    midp::ReferenceCountedPointer<::m3g::VertexBuffer> held(m_Batcher.GetMesh(key)->GetVertexBuffer());
    const SubmeshPointer second = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1), key);
    EXPECT_EQ(held->GetVertexCount(), 4) << "whoever holds the batch's buffer keeps what it held";
    EXPECT_EQ(held->GetPositions(nullptr)->GetVertexCount(), 4);
    // Gives the reference up, so the next add finds a buffer that the test no longer shares.
    held = nullptr;

    ::m3g::VertexBuffer* buffer = m_Batcher.GetMesh(key)->GetVertexBuffer();
    buffer->SetBufferUploaded(true);
    const SubmeshPointer third = m_Batcher.AddMeshData(*BatcherTestQuads(3, 2), key);
    // Fetched again because an add may replace the batch's buffer, and the earlier pointer would
    // then be stale. The count is 4 + 4 + 8 = 16.
    buffer = m_Batcher.GetMesh(key)->GetVertexBuffer();
    EXPECT_FALSE(buffer->IsBufferUploaded()) << "the next draw uploads the grown buffer";
    EXPECT_EQ(buffer->GetVertexCount(), 16);
    const MeshBatcher::MeshPointer mesh = m_Batcher.GetMesh(key);
    ExpectOwnVertices(*mesh, *second, 2, 1, true, "second");
    ExpectOwnVertices(*mesh, *third, 3, 2, true, "third");
}

// An item without second coordinates, added in place or into a rebuilt
// buffer (one someone else holds), leaves the batch its second coordinates:
// the earlier items keep theirs and the new one reads zeros.
TEST_F(MeshBatcherTest, AnItemWithoutSecondCoordinatesLeavesTheBatchItsSecondCoordinates)
{
    // Runs the same add twice, once with the buffer unshared and once with it held, so that
    // growing in place and rebuilding must give the same result.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "rebuilt" : "in place");
        MeshBatcher batcher{-5, -10};
        const Key key("wall.m3g", "trim.m3g");
        const SubmeshPointer first = batcher.AddMeshData(*BatcherTestQuads(1, 1), key);
        midp::ReferenceCountedPointer<::m3g::VertexBuffer> holder;
        if (held)
            holder = batcher.GetMesh(key)->GetVertexBuffer();
        const SubmeshPointer second = batcher.AddMeshData(*BatcherTestQuads(2, 1, kTextured), key);
        ASSERT_TRUE(second);
        const MeshBatcher::MeshPointer mesh = batcher.GetMesh(key);
        EXPECT_TRUE(BatcherAppearance(*mesh).GetTexture(1));
        const ::m3g::VertexArray* coords = mesh->GetVertexBuffer()->GetTexCoords(1, nullptr);
        ASSERT_TRUE(coords);
        // The second coordinates must cover the new item too: 4 vertices with values and 4 without
        // make 8. An array left at 4 would be read past its end by the new item's indices.
        ASSERT_EQ(coords->GetVertexCount(), 8);
        float uv[16] = {};
        coords->Get(0, 8, uv);
        for (int v = 0; v < 8; ++v) {
            // Vertices 0 to 3 belong to tag 1 and keep (v, 1); 4 to 7 belong to the item without
            // second coordinates and must read (0, 0), not whatever the grown storage held.
            // ExpectOwnVertices looks at unit 0 alone, so unit 1 is checked here.
            EXPECT_EQ(uv[2 * v], v < 4 ? float(v) : 0.0f) << "vertex " << v;
            EXPECT_EQ(uv[2 * v + 1], v < 4 ? 1.0f : 0.0f) << "vertex " << v;
        }
        ExpectOwnVertices(*mesh, *first, 1, 1, true, "first");
        ExpectOwnVertices(*mesh, *second, 2, 1, true, "second");
    }
}

// Removals move the later items down inside the batch's own storage when
// nothing else holds it; whether they do or not, the batch ends exactly as a
// fresh batch of the remaining items, and whatever someone held keeps what
// it held.
TEST_F(MeshBatcherTest, RemovalsLeaveTheBatchAFreshBatchOfTheRemainingItemsWouldBe)
{
    // Names the piece of the last item's storage to which the test keeps a second reference. Such
    // a piece may not be changed in place, so each value pushes the removal onto a path that has
    // to copy.
    enum Held { kNothing, kVertexBuffer, kIndexBuffer, kIndices };
    const struct Case {
        const char* what;
        std::vector<uint32_t> quads;  // item i (tag i + 1) has quads[i] quads
        std::vector<int> removed;     // items taken out, in this order
        Held held;                    // what is held of the last item while they are
    } cases[] = {
        {"the first item", {2, 1, 3}, {0}, kNothing},
        {"a middle item", {2, 1, 3}, {1}, kNothing},
        {"the last item", {2, 1, 3}, {2}, kNothing},
        {"every other item, first to last", {1, 2, 1, 3, 2, 1}, {0, 2, 4}, kNothing},
        {"all but the last, last to first", {1, 2, 1, 3, 2, 1}, {4, 3, 2, 1, 0}, kNothing},
        {"a run in the middle, in a mixed order", {3, 1, 2, 2, 1, 3}, {3, 1, 2}, kNothing},
        {"while the vertex buffer is held", {2, 1, 3, 1}, {0, 2}, kVertexBuffer},
        {"while the last item's index buffer is held", {2, 1, 3, 1}, {0, 2}, kIndexBuffer},
        {"while the last item's indices are shared", {2, 1, 3, 1}, {1, 0}, kIndices},
    };
    const Key key("wall.m3g", "trim.m3g");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshBatcher edited(-5, -10);
        std::vector<SubmeshPointer> items;
        for (size_t i = 0; i < c.quads.size(); ++i)
            items.push_back(edited.AddMeshData(*BatcherTestQuads(int(i) + 1, c.quads[i]), key));
        ::m3g::VertexBuffer* buffer = edited.GetMesh(key)->GetVertexBuffer();
        buffer->SetBufferUploaded(true);

        // In the rows that hold something, the last item stays while earlier ones leave. Its
        // indices must therefore move, and that is exactly the storage being held.
        const ::m3g::Submesh& last = *items.back();
        midp::ReferenceCountedPointer<::m3g::VertexBuffer> heldBuffer;
        midp::ReferenceCountedPointer<::m3g::IndexBuffer> heldIndexBuffer;
        midp::array<unsigned short> heldIndices;
        // A copy of the values made before any removal. The held array cannot serve as its own
        // reference, as a write through the batch would change both sides of the comparison.
        std::vector<unsigned short> heldValues(last.GetIndexBuffer()->GetIndices().Data(),
                                               last.GetIndexBuffer()->GetIndices().Data() +
                                                   last.GetIndexBuffer()->GetIndices().Length());
        const int heldVertices = buffer->GetVertexCount();
        if (c.held == kVertexBuffer)
            heldBuffer = buffer;
        if (c.held == kIndexBuffer)
            heldIndexBuffer = last.GetIndexBuffer();
        if (c.held == kIndices)
            heldIndices = last.GetIndexBuffer()->GetIndices();

        std::vector<bool> gone(c.quads.size(), false);
        // Numbers refer to the items as first added and do not shift as others leave. With quads
        // {2, 1, 3}, removing item 0 takes the vertices from 24 to 16 and the last item's first
        // index from 12 to 4.
        for (const int item : c.removed) {
            edited.RemoveMeshData(items[size_t(item)], key);
            gone[size_t(item)] = true;
        }
        MeshBatcher fresh(-5, -10);
        std::vector<SubmeshPointer> kept;
        std::vector<SubmeshPointer> rebuilt;
        for (size_t i = 0; i < c.quads.size(); ++i) {
            if (gone[i])
                continue;
            kept.push_back(items[i]);
            // The remaining items go in again with their original tags and in their original
            // order, so the two batches can be compared value by value.
            rebuilt.push_back(fresh.AddMeshData(*BatcherTestQuads(int(i) + 1, c.quads[i]), key));
        }

        const MeshBatcher::MeshPointer mesh = edited.GetMesh(key);
        const MeshBatcher::MeshPointer expected = fresh.GetMesh(key);
        ASSERT_TRUE(mesh && expected);
        ASSERT_EQ(mesh->GetSubmeshCount(), expected->GetSubmeshCount());
        for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
            // Compares addresses: the survivors must be the very submeshes the callers already
            // hold, in the order they were added.
            ASSERT_EQ(mesh->GetSubmesh(s), kept[size_t(s)].get()) << "the kept items in their order";
            const ::m3g::IndexBuffer& got = *mesh->GetSubmesh(s)->GetIndexBuffer();
            const ::m3g::IndexBuffer& want = *expected->GetSubmesh(s)->GetIndexBuffer();
            EXPECT_EQ(got.GetPrimitiveType(), want.GetPrimitiveType()) << "submesh " << s;
            EXPECT_EQ(got.GetPrimitiveCount(), want.GetPrimitiveCount()) << "submesh " << s;
            EXPECT_EQ(got.GetFirstIndex(), want.GetFirstIndex()) << "submesh " << s;
            EXPECT_EQ(got.GetUseBufferObject(), want.GetUseBufferObject()) << "submesh " << s;
            ASSERT_EQ(got.GetIndices().Length(), want.GetIndices().Length()) << "submesh " << s;
            EXPECT_TRUE(std::equal(got.GetIndices().Data(), got.GetIndices().Data() + got.GetIndices().Length(),
                                   want.GetIndices().Data()))
                << "submesh " << s;
            // The stored range names vertices of the shared buffer, so it has to move along with
            // the indices. One left at the old place would describe vertices the item no longer
            // uses.
            ASSERT_EQ(got.GetIndexRanges().size(), want.GetIndexRanges().size()) << "submesh " << s;
            for (size_t r = 0; r < got.GetIndexRanges().size(); ++r) {
                EXPECT_EQ(got.GetIndexRanges()[r].m_FirstVertex, want.GetIndexRanges()[r].m_FirstVertex);
                EXPECT_EQ(got.GetIndexRanges()[r].m_VertexCount, want.GetIndexRanges()[r].m_VertexCount);
            }
        }
        const ::m3g::VertexBuffer& got = *mesh->GetVertexBuffer();
        const ::m3g::VertexBuffer& want = *expected->GetVertexBuffer();
        ASSERT_EQ(got.GetVertexCount(), want.GetVertexCount());
        EXPECT_EQ(got.GetUseBufferObject(), want.GetUseBufferObject());
        EXPECT_EQ(got.GetDefaultColor(), want.GetDefaultColor());
        // The flag was set before the removals, so finding it cleared shows that they asked for a
        // new upload.
        EXPECT_FALSE(got.IsBufferUploaded()) << "the next draw sends the changed buffer";
        const ::m3g::VertexArray* arrays[][2] = {{got.GetPositions(nullptr), want.GetPositions(nullptr)},
                                                 {got.GetColors(), want.GetColors()},
                                                 {got.GetTexCoords(0, nullptr), want.GetTexCoords(0, nullptr)},
                                                 {got.GetTexCoords(1, nullptr), want.GetTexCoords(1, nullptr)}};
        for (const auto& [edit, built] : arrays) {
            ASSERT_TRUE(edit && built);
            ASSERT_EQ(edit->GetVertexCount(), built->GetVertexCount());
            ASSERT_EQ(edit->GetComponentCount(), built->GetComponentCount());
            ASSERT_EQ(edit->GetComponentType(), built->GetComponentType());
            const auto* a = static_cast<const uint8_t*>(edit->GetData());
            const auto* b = static_cast<const uint8_t*>(built->GetData());
            // Compares whole arrays byte by byte, count times stride, which covers the moved
            // vertices in full and not just those that some index reaches.
            EXPECT_TRUE(std::equal(a, a + size_t(edit->GetVertexCount()) * size_t(edit->GetVertexStride()), b));
        }

        if (heldBuffer) {
            // The batch must have gone over to another buffer, leaving the holder's with its old
            // vertex count.
            EXPECT_NE(heldBuffer.get(), mesh->GetVertexBuffer());
            EXPECT_EQ(heldBuffer->GetVertexCount(), heldVertices) << "the held buffer as it was";
        }
        const auto same = [&](const midp::array<unsigned short>& indices) {
            return std::vector<unsigned short>(indices.Data(), indices.Data() + indices.Length()) == heldValues;
        };
        if (heldIndexBuffer) {
            EXPECT_NE(heldIndexBuffer.get(), last.GetIndexBuffer());
            EXPECT_TRUE(same(heldIndexBuffer->GetIndices())) << "the held index buffer as it was";
        }
        // Here the test shares the index array but not the index buffer around it. The values
        // alone are checked, since the buffer object itself may stay as long as it no longer
        // writes to the shared array.
        if (c.held == kIndices) {
            EXPECT_TRUE(same(heldIndices)) << "the shared indices as they were";
        }
    }
}

// An item's index range is the one its index buffer would find from its
// moved indices, whether the item opens its batch or joins one, whatever
// vertices of the item its indices use and in whatever order.
TEST_F(MeshBatcherTest, EachItemsIndexRangeIsTheRangeOfItsMovedIndices)
{
    const struct Case {
        const char* what;
        std::vector<int> indices;  // of an item of two quads (8 vertices)
    } cases[] = {
        {"every vertex, from the first up", {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}},
        {"a middle part, in a mixed order", {5, 3, 4, 6, 4, 3}},
        {"the last vertex and those below it", {7, 7, 6}},
        {"the first vertex alone", {0, 0, 0}},
    };
    const Key key("wall.m3g", "trim.m3g");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MeshData> item = BatcherTestQuads(2, 2);
        item->m_Indices = midp::array<int>(int32_t(c.indices.size()));
        std::copy(c.indices.begin(), c.indices.end(), item->m_Indices.Data());
        // Replacing the array does not change the two counts, so both must follow it. The
        // constructor set them up for 12 indices, while some rows have 6 or 3.
        item->m_IndexCount = uint32_t(c.indices.size());
        item->m_IndicesWritten = item->m_IndexCount;
        // One pass makes the item open its batch, the other lets it join one that already has 3
        // quads. In the second its indices move up by 12: the row that uses vertices 3 to 6 then
        // uses 15 to 18.
        for (const bool joins : {false, true}) {
            MeshBatcher batcher(-5, -10);
            if (joins) {
                ASSERT_TRUE(batcher.AddMeshData(*BatcherTestQuads(1, 3), key));
            }
            const SubmeshPointer added = batcher.AddMeshData(*item, key);
            ASSERT_TRUE(added);
            const ::m3g::IndexBuffer& got = *added->GetIndexBuffer();
            // Built from the item's indices as they stand after the move, without a range being
            // passed in, so this buffer has to find the range for itself. That makes it an
            // independent answer to compare with.
            midp::ReferenceCountedPointer<::m3g::IndexBuffer> want(
                new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, got.GetPrimitiveCount(), got.GetIndices(), true));
            // Fatal because the lines below read the first range of both buffers.
            ASSERT_EQ(got.GetIndexRanges().size(), 1u) << "joins " << joins;
            ASSERT_EQ(want->GetIndexRanges().size(), 1u);
            EXPECT_EQ(got.GetIndexRanges()[0].m_FirstVertex, want->GetIndexRanges()[0].m_FirstVertex) << "joins " << joins;
            EXPECT_EQ(got.GetIndexRanges()[0].m_VertexCount, want->GetIndexRanges()[0].m_VertexCount) << "joins " << joins;
        }
    }
}

TEST_F(MeshBatcherTest, RepaintAllSetsTheNewTexturesUpAsANewBatchWould)
{
    // Both textures of the pair change in the move, so a unit that kept its old image or lost its
    // settings shows up in the comparison.
    m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), Key("a.m3g", "trim.m3g"));
    m_Batcher.RepaintAll(Key("a.m3g", "trim.m3g"), Key("roof.m3g", "wall.m3g"));
    ASSERT_EQ(m_Batcher.GetMesh(Key("a.m3g", "trim.m3g")).get(), nullptr);
    const MeshBatcher::MeshPointer moved = m_Batcher.GetMesh(Key("roof.m3g", "wall.m3g"));
    ASSERT_TRUE(moved);

    // A batch created directly under the new key serves as the reference. The expected filters,
    // wrapping and blending then follow whatever new batches get, instead of being listed a second
    // time here.
    MeshBatcher fresh(-5, -10);
    fresh.AddMeshData(*BatcherTestQuads(1, 1), Key("roof.m3g", "wall.m3g"));
    for (int unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(unit);
        const ::m3g::Texture2D* repainted = BatcherAppearance(*moved).GetTexture(unit);
        const ::m3g::Texture2D* built = BatcherAppearance(*fresh.GetMesh(Key("roof.m3g", "wall.m3g"))).GetTexture(unit);
        ASSERT_TRUE(repainted && built);
        EXPECT_EQ(repainted->GetImage(), built->GetImage()) << "the new key's texture";
        EXPECT_EQ(repainted->GetLevelFilter(), built->GetLevelFilter());
        EXPECT_EQ(repainted->GetImageFilter(), built->GetImageFilter());
        EXPECT_EQ(repainted->GetWrappingS(), built->GetWrappingS());
        EXPECT_EQ(repainted->GetWrappingT(), built->GetWrappingT());
        EXPECT_EQ(repainted->GetBlending(), built->GetBlending());
    }
}

TEST_F(MeshBatcherTest, ABatchRefusesWhatWouldTakeItPastSixteenBitIndices)
{
    // 65,000 vertices in two items; 1,000 more would wrap the indices of
    // the added item onto the batch's first vertices.
    SubmeshPointer big = m_Batcher.AddMeshData(*BatcherTestQuads(1, 16000), "a.m3g");
    // 16,000 quads make 64,000 vertices and 250 make 1,000. A further 1,000 would come to 66,000,
    // above the 65,536 that 16-bit indices can tell apart.
    SubmeshPointer small = m_Batcher.AddMeshData(*BatcherTestQuads(2, 250), "a.m3g");
    ASSERT_TRUE(big && small);
    const MeshBatcher::MeshPointer mesh = m_Batcher.GetMesh("a.m3g");
    const ::m3g::VertexBuffer* before = mesh->GetVertexBuffer();
    ASSERT_EQ(before->GetVertexCount(), 65000);

    testing::internal::CaptureStderr();
    SubmeshPointer refused = m_Batcher.AddMeshData(*BatcherTestQuads(3, 250), "a.m3g");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.get(), nullptr);
    // One refusal prints one line, so a batch that keeps being offered too much does not flood the
    // log with several messages each time.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(mesh->GetVertexBuffer(), before) << "the batch as it was";
    EXPECT_EQ(mesh->GetSubmeshCount(), 2);

    // Its items still draw, every index inside the buffer.
    ::m3g::RenderNodeList list;
    // The recording renderer replaces the application's for one call. The previous one is put back
    // before any fatal check, so a failure cannot leave later tests with this one.
    boost::intrusive_ptr<::m3g::test::RecordingRenderer> renderer(new ::m3g::test::RecordingRenderer());
    ::m3g::Renderer* previous = ::m3g::Renderer::GetApplicationRenderer();
    ::m3g::Renderer::SetApplicationRenderer(renderer.get());
    m_Batcher.OnRender(list);
    ::m3g::Renderer::SetApplicationRenderer(previous);
    ASSERT_EQ(list.size(), 2u);
    for (const ::m3g::SortedRenderNode& node : list) {
        const midp::array<unsigned short>& indices = node.indexBuffer->GetIndices();
        ASSERT_EQ(indices.Length(), 3 * node.indexBuffer->GetPrimitiveCount());
        for (int i = 0; i < indices.Length(); ++i)
            ASSERT_LT(int(indices[i]), node.vertexBuffer->GetVertexCount());
    }
    // Both items are checked with coordinates, to show that the refused add changed neither their
    // vertices nor their places in the buffer.
    std::map<int, Live> live = {{1, {big, Key("a.m3g"), 16000, true}}, {2, {small, Key("a.m3g"), 250, true}}};
    ExpectIntact(live, {Key("a.m3g")}, "after the refusal");

    // One item past the limit makes no batch either; one at it is whole,
    // and its colours are all its vertices.
    testing::internal::CaptureStderr();
    // 16,385 quads are 65,540 vertices, four too many, and 16,384 are exactly 65,536, whose
    // highest index 65,535 still fits. The limit itself is therefore allowed, for a new batch too.
    EXPECT_EQ(m_Batcher.AddMeshData(*BatcherTestQuads(4, 16385), "b.m3g").get(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), false);
    EXPECT_EQ(m_Batcher.GetMesh("b.m3g").get(), nullptr);
    SubmeshPointer full = m_Batcher.AddMeshData(*BatcherTestQuads(5, 16384), "b.m3g");
    ASSERT_TRUE(full);
    uint32_t* colours = nullptr;
    uint32_t count = 0;
    m_Batcher.GetVertexColours(full, "b.m3g", colours, count);
    // The count is 65,536, which a 16-bit counter would have turned into 0.
    EXPECT_EQ(count, MeshData::kMaxVertices);
}

TEST_F(MeshBatcherTest, OnRenderListsEveryBatchInKeyOrderWithItsWorldTransform)
{
    // Added in the order b, none, a, so that a list in order of insertion would differ from the
    // expected one: the empty key first, then a.m3g, then b.m3g.
    SubmeshPointer b = m_Batcher.AddMeshData(*BatcherTestQuads(1, 1), "b.m3g");
    SubmeshPointer none = m_Batcher.AddMeshData(*BatcherTestQuads(2, 1));
    SubmeshPointer a = m_Batcher.AddMeshData(*BatcherTestQuads(3, 1), "a.m3g");
    SubmeshPointer hidden = m_Batcher.AddMeshData(*BatcherTestQuads(4, 1), "a.m3g");
    hidden->SetVisible(false);

    ::m3g::RenderNodeList list;
    ::m3g::Renderer* previous = ::m3g::Renderer::GetApplicationRenderer();
    ::m3g::Renderer::SetApplicationRenderer(nullptr);
    m_Batcher.OnRender(list);
    // Not a fatal check on purpose of order: the previous renderer is restored further down, and
    // leaving the test here would skip that.
    EXPECT_TRUE(list.empty()) << "no renderer, nothing listed";

    boost::intrusive_ptr<::m3g::test::RecordingRenderer> renderer(new ::m3g::test::RecordingRenderer());
    ::m3g::Renderer::SetApplicationRenderer(renderer.get());
    m_Batcher.OnRender(list);
    ::m3g::Renderer::SetApplicationRenderer(previous);
    // Four submeshes were added and one is hidden, which leaves three. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(list.size(), 3u) << "the hidden submesh is the renderer's to skip";
    EXPECT_EQ(list[0].submesh, none.get());
    EXPECT_EQ(list[1].submesh, a.get());
    EXPECT_EQ(list[2].submesh, b.get());
    for (const ::m3g::SortedRenderNode& node : list) {
        // The node points at the matrix stored in the mesh and holds no copy, so a list must not
        // be used after its batches are gone.
        EXPECT_EQ(node.modelMatrix, &node.mesh->GetWorldTransform()->GetMatrix());
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(node.modelMatrix->getElem(column, row), column == row ? 1.0f : 0.0f);
    }
}

} // namespace
} // namespace qf::app
