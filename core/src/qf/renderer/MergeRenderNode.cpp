// Draw-call merging: consecutive records of small, static, single-textured
// meshes with compatible appearances are copied into one world-space batch,
// their colours and texture offsets baked into the vertices, and drawn once
// with the first record's appearance.
#include "qf/renderer/Renderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/LogBuffer.h"
#include "qf/renderer/DrawColour.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace m3g {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector4;

namespace {

// Pairs refused for a missing compositing mode since the last report; the
// merging walk and the mesh compactor may ask from different threads.
std::atomic<int64_t> s_PairsWithoutCompositingMode{0};

// What merging reads of one candidate record, gathered once by the
// candidate test.
struct MergeSource {
    // These pointers are borrowed from the record's appearance, index buffer and vertex buffer.
    // They are set only when the candidate test succeeds, so a source may be read only after a
    // true answer.
    Appearance* m_Appearance = nullptr;
    const IndexBuffer* m_Indices = nullptr;
    const VertexArray* m_Positions = nullptr;
    const VertexArray* m_TexCoords = nullptr;
    const VertexArray* m_Colors = nullptr;
    // Element 0 is the scale shared by the axes, elements 1 to 3 the bias for x, y and z. With
    // scale 0.5 and x bias 1, a stored 4 becomes 3.
    float m_PositionScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Same layout with two axes: the scale, then the u and v bias. The last element is not read.
    float m_TexCoordScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The indices the record's own draw would send (whole triangles), and
    // the smallest and largest of them.
    int m_IndexCount = 0;
    // Both stay 0 when there are no indices, which looks the same as using vertex 0 alone, so the
    // index count has to be asked first.
    int m_MinIndex = 0;
    int m_MaxIndex = 0;

    // Counts the whole span, including vertices in it that no index uses: indices 10, 12 and 11
    // give 12 - 10 + 1 = 3.
    int VertexCount() const { return m_IndexCount > 0 ? m_MaxIndex - m_MinIndex + 1 : 0; }
};

// A null array answers false, so a missing required array fails like one of the wrong layout.
// Colours are optional, and their caller tests for null first.
bool MergeIsArrayOf(const VertexArray* array, int components, int type)
{
    return array != nullptr && array->GetComponentCount() == components && array->GetComponentType() == type;
}

// There is no bounds check here: the candidate test has already compared the largest index with
// each array's vertex count.
int16_t MergeReadShort(const VertexArray& array, int vertex, int component)
{
    int16_t value = 0;
    const auto* bytes = static_cast<const uint8_t*>(array.GetData());
    // The stride is in bytes and each component takes two. Copying the bytes avoids assuming that
    // the address is aligned for a short.
    std::memcpy(&value, bytes + static_cast<ptrdiff_t>(vertex) * array.GetVertexStride() + 2 * component,
                sizeof(value));
    return value;
}

// A channel product as a byte: clamped to 0..255 and truncated (anything
// that is not a number gives 0).
uint8_t MergeChannelByte(float value)
{
    // Written as a negation because every comparison with NaN is false; a plain "value <= 0" would
    // let NaN through to the cast, which is undefined for it.
    if (!(value > 0.0f))
        return 0;
    // Keeps the cast below within a byte's range, infinity included.
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

// Fills `source` and answers whether the record can be merged. Besides the
// shape the batch is built for, the record's indices must lie within every
// array copied, and a morphed submesh (whose drawn shape is not its stored
// one) is left to the plain draw.
bool MergeGatherSource(const SortedRenderNode& node, int primitiveLimit, MergeSource& source)
{
    // A skinned mesh is refused whether the record or the mesh itself says so, since a batch
    // places every vertex of a record with one matrix.
    if (node.mesh == nullptr || node.skinned || node.mesh->AsSkinnedMesh() != nullptr)
        return false;
    // A batch vertex is given one pair of texture coordinates, so exactly unit 0 may be textured.
    Appearance* appearance = m3g_cast<Appearance>(node.appearance);
    if (appearance == nullptr || appearance->GetTexture(0) == nullptr || appearance->GetTexture(1) != nullptr)
        return false;
    // A first index of 0 or more marks implicit indices, which leave no stored list to copy. The
    // primitive limit is inclusive.
    const IndexBuffer* indices = node.indexBuffer;
    if (indices == nullptr || indices->GetFirstIndex() >= 0 || indices->GetStripLengths().Length() > 0 ||
        indices->GetPrimitiveType() != IndexBuffer::TRIANGLES || indices->GetPrimitiveCount() > primitiveLimit)
        return false;
    if (node.submesh != nullptr && node.submesh->GetMorphTargetCount() > 0)
        return false;
    const VertexBuffer* vertices = node.vertexBuffer;
    if (vertices == nullptr)
        return false;
    // This call fills the scale and bias as well as returning the array, so `source` can be partly
    // written when a later test answers false.
    const VertexArray* positions = vertices->GetPositions(source.m_PositionScaleBias);
    if (!MergeIsArrayOf(positions, 3, VertexArray::SHORT))
        return false;
    // The coordinate set the plain draw of unit 0 would read.
    const VertexArray* texCoords = vertices->GetTexCoords(appearance->GetTexCoordIndex(0), source.m_TexCoordScaleBias);
    // The fallback writes to the same scale and bias, so they belong to the array that is finally
    // used.
    if (texCoords == nullptr)
        texCoords = vertices->GetTexCoords(0, source.m_TexCoordScaleBias);
    if (!MergeIsArrayOf(texCoords, 2, VertexArray::SHORT))
        return false;
    // No colour array is fine: the append then writes the draw colour alone. If there is one, it
    // must hold the four bytes per vertex read there.
    const VertexArray* colors = vertices->GetColors();
    if (colors != nullptr && !MergeIsArrayOf(colors, 4, VertexArray::BYTE))
        return false;

    const int stored = indices->GetIndices().Length();
    // The product is taken in 64 bits and capped at what is stored. Two primitives with 4 stored
    // indices give min(6, 4) = 4, cut to 3; a negative count gives 0.
    const int64_t primitives = std::max(indices->GetPrimitiveCount(), 0);
    const int64_t drawn = std::min<int64_t>(3 * primitives, stored);
    source.m_IndexCount = static_cast<int>(drawn - drawn % 3);
    // Starts at the top of the 16-bit range, so that the first index read can only lower it or
    // equal it.
    int lowest = 0xFFFF;
    int highest = 0;
    for (int i = 0; i < source.m_IndexCount; ++i) {
        const int index = indices->GetIndices()[i];
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    source.m_MinIndex = source.m_IndexCount > 0 ? lowest : 0;
    source.m_MaxIndex = source.m_IndexCount > 0 ? highest : 0;
    // A record without whole triangles skips the range check and still counts as a candidate; it
    // adds nothing to a batch. Otherwise checking the highest index covers the others.
    if (source.m_IndexCount > 0) {
        for (const VertexArray* array : {positions, texCoords, colors}) {
            if (array != nullptr && highest >= array->GetVertexCount())
                return false;
        }
    }
    source.m_Appearance = appearance;
    source.m_Indices = indices;
    source.m_Positions = positions;
    source.m_TexCoords = texCoords;
    source.m_Colors = colors;
    return true;
}

// Needs a `source` gathered from this same `node`, and a caller that has checked the vertex limit.
// Indices and vertices grow together, so the indices written here point only at this record's own
// vertices.
void MergeAppend(const SortedRenderNode& node, const MergeSource& source, qf::m3g::VBO& vbo,
                 Renderer::MergeIndexList& indexList)
{
    // Needed because the vertex loop includes its upper bound: with both bounds 0 it would run
    // once and write to a vertex that was not added.
    if (source.m_IndexCount == 0)
        return;
    // A mesh whose vertices are already in world space keeps only its outer
    // matrix, as its plain draw does.
    Matrix4 world = Matrix4::identity();
    if (!node.mesh->GetUseWorldSpaceTransform() && node.modelMatrix != nullptr)
        world = *node.modelMatrix;
    // The outer matrix goes on the left, so a vertex is moved by the model matrix first.
    if (node.parentMatrix != nullptr)
        world = *node.parentMatrix * world;

    // Must be read before the vertices are resized, as it is where this record's first vertex will
    // land.
    const int base = static_cast<int>(vbo.m_Vertices.size());
    indexList.reserve(indexList.size() + static_cast<size_t>(source.m_IndexCount));
    for (int i = 0; i < source.m_IndexCount; ++i) {
        // With 4 vertices already in the batch, indices 10, 12, 11 and a smallest index of 10
        // become 4, 6, 5.
        const int rebased = source.m_Indices->GetIndices()[i] - source.m_MinIndex + base;
        // Stored as 16 bits; drawn as unsigned, so 32768..65535 wrap here.
        indexList.push_back(static_cast<short>(static_cast<uint16_t>(rebased)));
    }
    vbo.m_Vertices.resize(vbo.m_Vertices.size() + static_cast<size_t>(source.VertexCount()), qf::m3g::VBO::Vertex{});

    float rgba[4];
    // The alpha factor is 16.16 fixed point, so 32768 passes 0.5. The result is four factors where
    // 1.0 stands for a full channel.
    ComputeDrawColour(source.m_Appearance, &node.mesh->GetExtensions(), node.vertexBuffer->GetDefaultColor(),
                      static_cast<float>(node.mesh->GetAlphaFactorFixed()) / 65536.0f, rgba);
    const float angle = source.m_Appearance->GetUVAngle();
    float offsetU = 0.0f, offsetV = 0.0f;
    source.m_Appearance->GetUVOffsets(offsetU, offsetV);
    // Exact comparisons with zero: an untouched appearance skips the arithmetic and keeps its
    // coordinates bit for bit.
    const bool rotated = angle != 0.0f;
    const bool offset = offsetU != 0.0f || offsetV != 0.0f;
    const float cosine = rotated ? std::cos(angle) : 1.0f;
    const float sine = rotated ? std::sin(angle) : 0.0f;
    const float* position = source.m_PositionScaleBias;
    const float* texCoord = source.m_TexCoordScaleBias;

    // Walks the vertices in array order, not index order, and includes the largest index.
    for (int k = source.m_MinIndex; k <= source.m_MaxIndex; ++k) {
        qf::m3g::VBO::Vertex& out = vbo.m_Vertices[static_cast<size_t>(base + k - source.m_MinIndex)];
        const Point3 local(static_cast<float>(MergeReadShort(*source.m_Positions, k, 0)) * position[0] + position[1],
                           static_cast<float>(MergeReadShort(*source.m_Positions, k, 1)) * position[0] + position[2],
                           static_cast<float>(MergeReadShort(*source.m_Positions, k, 2)) * position[0] + position[3]);
        // A point is transformed with w = 1, so translation applies. The resulting w is dropped,
        // which loses nothing with affine matrices.
        const Vector4 placed = world * local;
        out.x = placed.getX();
        out.y = placed.getY();
        out.z = placed.getZ();

        const float u = static_cast<float>(MergeReadShort(*source.m_TexCoords, k, 0)) * texCoord[0] + texCoord[1];
        const float v = static_cast<float>(MergeReadShort(*source.m_TexCoords, k, 1)) * texCoord[0] + texCoord[2];
        // The turn is about the texture origin and comes before the offset; swapping them would
        // turn the offset too. A quarter turn takes (1, 0) to (0, -1) before the offset is added.
        if (rotated) {
            out.u = cosine * u + sine * v + offsetU;
            out.v = -sine * u + cosine * v + offsetV;
        } else if (offset) {
            out.u = u + offsetU;
            out.v = v + offsetV;
        } else {
            out.u = u;
            out.v = v;
        }

        // The stored byte is already on the 0 to 255 scale and is only multiplied: 200 with a
        // factor of 128/255 gives 100.39, kept as 100.
        if (source.m_Colors != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(source.m_Colors->GetData()) +
                                static_cast<ptrdiff_t>(k) * source.m_Colors->GetVertexStride();
            out.r = MergeChannelByte(static_cast<float>(bytes[0]) * rgba[0]);
            out.g = MergeChannelByte(static_cast<float>(bytes[1]) * rgba[1]);
            out.b = MergeChannelByte(static_cast<float>(bytes[2]) * rgba[2]);
            out.a = MergeChannelByte(static_cast<float>(bytes[3]) * rgba[3]);
        } else {
            // Without stored colours the factor itself is scaled up: 0.5 gives 127.5, kept as 127.
            out.r = MergeChannelByte(rgba[0] * 255.0f);
            out.g = MergeChannelByte(rgba[1] * 255.0f);
            out.b = MergeChannelByte(rgba[2] * 255.0f);
            out.a = MergeChannelByte(rgba[3] * 255.0f);
        }
    }
}

// Compares settings, so separate objects with equal values agree. Alpha write is not among them:
// modes that differ only there still agree, and the batch uses the head's.
bool MergeCompositingModesAgree(const CompositingMode& a, const CompositingMode& b)
{
    return a.GetBlending() == b.GetBlending() && a.GetAlphaThresholdFixed() == b.GetAlphaThresholdFixed() &&
           a.IsDepthTestEnabled() == b.IsDepthTestEnabled() && a.IsDepthWriteEnabled() == b.IsDepthWriteEnabled() &&
           a.IsColorWriteEnabled() == b.IsColorWriteEnabled() &&
           a.GetDepthOffsetFactor() == b.GetDepthOffsetFactor() && a.GetDepthOffsetUnits() == b.GetDepthOffsetUnits();
}

} // namespace

// Runs the same test as the merging walk, so the two cannot disagree about a record.
bool Renderer::IsMergeCandidate(const SortedRenderNode& node) const
{
    MergeSource source;
    return MergeGatherSource(node, m_MergeMeshPrimitiveLimit, source);
}

// Appends to the batch as it stands, without looking at the vertex limit or at appearances. A
// record that is not a candidate leaves the batch unchanged.
void Renderer::MergeRenderNode(const SortedRenderNode& node)
{
    MergeSource source;
    if (MergeGatherSource(node, m_MergeMeshPrimitiveLimit, source))
        MergeAppend(node, source, m_MergeVBO, m_MergeIndices);
}

int64_t Renderer::ReportPairsWithoutCompositingMode()
{
    // Reads and zeroes in one step, so a pair counted meanwhile falls into this report or the
    // next. Relaxed order is enough because no other data depends on the count.
    const int64_t pairs = s_PairsWithoutCompositingMode.exchange(0, std::memory_order_relaxed);
    if (pairs > 0)
        qf::log::trace.GetStream() << "different cm: " << pairs
                                   << " pair(s) of appearances without a compositing mode not merged\n";
    return pairs;
}

bool Renderer::GetAppearancesMergable(const AppearanceBase* a, const AppearanceBase* b)
{
    // The same object matches itself before any setting is looked at, so it adds nothing to the
    // count even without a compositing mode.
    if (a == b)
        return true;
    const Appearance* first = m3g_cast<Appearance>(a);
    const Appearance* second = m3g_cast<Appearance>(b);
    if (first == nullptr || second == nullptr)
        return false;

    const Texture2D* firstTexture = first->GetTexture(0);
    const Texture2D* secondTexture = second->GetTexture(0);
    // Different texture objects still match when they share one image object.
    if (firstTexture != secondTexture &&
        (firstTexture == nullptr || secondTexture == nullptr || firstTexture->GetImage() != secondTexture->GetImage()))
        return false;

    const CompositingMode* firstMode = first->GetCompositingMode();
    const CompositingMode* secondMode = second->GetCompositingMode();
    // A missing mode refuses the pair even when both lack one. Pairs already refused for their
    // textures return earlier and are not counted.
    if (firstMode == nullptr || secondMode == nullptr) {
        s_PairsWithoutCompositingMode.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    if (firstMode != secondMode && !MergeCompositingModesAgree(*firstMode, *secondMode))
        return false;

    const float firstBias = first->GetLODBias();
    const float secondBias = second->GetLODBias();
    // The bias is compared by its bytes, so 0.0 and -0.0 differ. Fog and material are compared by
    // object: two fogs with equal settings do not match.
    if (std::memcmp(&firstBias, &secondBias, sizeof(float)) != 0 || first->GetFog() != second->GetFog() ||
        first->GetMaterial() != second->GetMaterial() || first->GetLayer() != second->GetLayer())
        return false;

    const PolygonMode* firstPolygon = first->GetPolygonMode();
    const PolygonMode* secondPolygon = second->GetPolygonMode();
    // No polygon mode matches only no polygon mode; two objects need equal culling and winding.
    if (firstPolygon != secondPolygon &&
        (firstPolygon == nullptr || secondPolygon == nullptr ||
         firstPolygon->GetCulling() != secondPolygon->GetCulling() ||
         firstPolygon->GetWinding() != secondPolygon->GetWinding()))
        return false;

    // A highlight on either side refuses the pair, even if both have the same one.
    return !first->IsHighlightEnabled() && !second->IsHighlightEnabled() &&
           first->IsLightingEnabled() == second->IsLightingEnabled() &&
           first->GetEffectsMask() == second->GetEffectsMask();
}

// Call only after the previous batch is flushed, since its contents are dropped here. The new
// batch stays empty until a second record joins the head.
void Renderer::StartMergeBatch()
{
    m_MergeVBO.m_Vertices.clear();
    m_MergeIndices.clear();
    m_MergeVBO.m_Dirty = true;
}

void Renderer::FlushMergeBatch(const SortedRenderNode& head)
{
    // No indices means that nothing joined the head, or that what joined had no triangles, so the
    // head takes its ordinary draw.
    if (m_MergeIndices.empty())
        RenderRenderNode(head);
    else
        RenderVBO(m_MergeVBO, m_MergeIndices, head.appearance);
}

void Renderer::RenderMergedRenderNodeList(const RenderNodeList& list)
{
    // Null means no batch is open. Otherwise it points into `list`, which must not change during
    // the walk.
    const SortedRenderNode* head = nullptr;
    MergeSource headSource;
    for (const SortedRenderNode& node : list) {
        MergeSource source;
        if (!MergeGatherSource(node, m_MergeMeshPrimitiveLimit, source)) {
            // The open batch goes out before this record is drawn, which keeps the draws in list
            // order.
            if (head != nullptr)
                FlushMergeBatch(*head);
            head = nullptr;
            RenderRenderNode(node);
            continue;
        }
        if (head != nullptr && GetAppearancesMergable(head->appearance, node.appearance)) {
            // A batch never addresses more vertices than 16-bit indices
            // reach: a record that would pass the limit starts a new one.
            const bool first = m_MergeVBO.m_Vertices.empty();
            // The head is copied only when a second record joins, so until then its vertices must
            // be counted here. Two meshes of 30,001 need 60,002 at the first join.
            const size_t needed = static_cast<size_t>(first ? headSource.VertexCount() : 0) +
                                  static_cast<size_t>(source.VertexCount());
            if (m_MergeVBO.m_Vertices.size() + needed <= static_cast<size_t>(kMergeVertexLimit)) {
                if (first)
                    MergeAppend(*head, headSource, m_MergeVBO, m_MergeIndices);
                MergeAppend(node, source, m_MergeVBO, m_MergeIndices);
                continue;
            }
        }
        // The old batch must be drawn before the next line clears it.
        if (head != nullptr)
            FlushMergeBatch(*head);
        StartMergeBatch();
        head = &node;
        // Kept so that the head need not be gathered again when a second record joins.
        headSource = source;
    }
    // The last batch has no later record to flush it.
    if (head != nullptr)
        FlushMergeBatch(*head);
}

} // namespace m3g
