// The compactor: sources grouped by mergeable appearance into batches below
// the 16-bit index limit, copied into world-space vertex buffers, then culled
// per source and drawn as few meshes.
#include "house/live/MeshCompactor.h"

#include "game/CameraAlignedGroup.h"
#include "house/gen/mesh/MeshData.h"
#include "world/model/MeshUtil.h"
#include "world/model/ModelManager.h"
#include "worldview/ui/gamecamera/Frustum.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/NodeInstance.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "qf/renderer/Renderer.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>

namespace qf::app {

// The most sources one batch takes. It is read while the constructor gathers, so a new value from
// the debug menu affects compactors built afterwards. At 0 each source gets a batch of its own,
// because a new batch accepts its first source without this check.
int g_MaxSubmeshCount = 12;

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// A batch stays below this many vertices: its indices are 16-bit.
constexpr uint32_t kCompactorVertexLimit = 65536;

// The triangle indices a source submesh draws, and the vertex range they
// reach. False for what cannot be merged: no explicit triangle list, or
// indices past the mesh's vertices.
struct CompactorIndices {
    // Borrowed from the submesh's index buffer, so it is valid only as long as that buffer is.
    const unsigned short* m_First = nullptr;
    int m_Count = 0;
    // Both ends are inclusive: a range of 10 to 13 means 4 vertices to copy.
    uint32_t m_Lo = 0;
    uint32_t m_Hi = 0;
};

// Both passes of the constructor call this for the same submesh and must get the same answer,
// since the first reserves the space that the second fills. The output is written on success
// alone.
bool CompactorSourceIndices(const ::m3g::Mesh& mesh, const ::m3g::Submesh& submesh, CompactorIndices& out)
{
    const ::m3g::VertexBuffer* vertices = mesh.GetVertexBuffer();
    const ::m3g::IndexBuffer* buffer = submesh.GetIndexBuffer();
    if (!vertices || !vertices->GetPositions(nullptr) || !buffer ||
        buffer->GetPrimitiveType() != ::m3g::IndexBuffer::TRIANGLES)
        return false;
    const midp::array<unsigned short>& indices = buffer->GetIndices();
    int count = int(indices.Length());
    // A list longer than its primitives draws only those.
    if (buffer->GetPrimitiveCount() >= 0 && int64_t(buffer->GetPrimitiveCount()) * 3 < count)
        count = buffer->GetPrimitiveCount() * 3;
    // Indices left over after the last whole triangle are dropped: 8 become 6. With fewer than 3
    // there is nothing to draw, and the search for the lowest and highest index below needs at
    // least one.
    count -= count % 3;
    if (count < 3)
        return false;
    const unsigned short* first = indices.Data();
    const auto [low, high] = std::minmax_element(first, first + count);
    // The widest range let through is 65535 vertices. That is the same bound the batches use, so
    // an accepted source fits into an empty batch.
    if (int(*high) >= vertices->GetVertexCount() || uint32_t(*high - *low) + 1 >= kCompactorVertexLimit)
        return false;
    out = CompactorIndices{first, count, *low, *high};
    return true;
}

// The appearance byte that keeps it out of model tinting.
bool CompactorTintExcluded(const ::m3g::AppearanceBase* appearance)
{
    // An appearance of another type than the full m3g::Appearance counts as not excluded.
    const ::m3g::Appearance* full = ::m3g::m3g_cast<::m3g::Appearance>(appearance);
    return full && full->IsExcluded();
}

// The colour a mesh without vertex colours is drawn in, as an engine colour
// (red in the low byte): its own colour times its buffer's default colour,
// both alpha, red, green, blue from the high byte. The content's
// single-colour models carry their colour as the buffer's default.
uint32_t CompactorMeshColour(const ::m3g::Mesh& mesh)
{
    // Needs a mesh with a vertex buffer, which CompactorSourceIndices has checked by the time
    // FillMeshData calls this. An own colour of 0xFF804020 with a white default gives 0xFF204080:
    // red and blue trade places, green and alpha stay.
    const uint32_t own = mesh.GetColor();
    const uint32_t buffer = mesh.GetVertexBuffer()->GetDefaultColor();
    // Multiplies two values of 0 to 255 and divides by 255, rounding down: 255 leaves the other
    // value unchanged, and 128 with 128 gives 64.
    const auto channel = [&](int shift) { return ((own >> shift) & 0xFFu) * ((buffer >> shift) & 0xFFu) / 255u; };
    return channel(16) | (channel(8) << 8) | (channel(0) << 16) | (channel(24) << 24);
}

// Reads `count` vertices of the array as `components` floats each: missing
// components are 0, extra ones dropped.
void CompactorReadFloats(const ::m3g::VertexArray& array, int count, int components, std::vector<float>& temp,
                         float* out)
{
    // The array hands over all its components interleaved, so the temporary buffer is sized by
    // what it has, not by what is wanted. With 3 components stored and 2 wanted, vertex 1 starts
    // at temp[3] and lands at out[2].
    const int have = array.GetComponentCount();
    temp.resize(size_t(count) * size_t(have));
    array.Get(0, count, temp.data());
    for (int v = 0; v < count; ++v)
        for (int c = 0; c < components; ++c)
            out[v * components + c] = c < have ? temp[size_t(v * have + c)] : 0.0f;
}

} // namespace

// One batch under construction. It shares its two indices, appearance and entry, with the
// AppearanceData it was made from, and its arrays are sized by the vertex count gathered there.
struct MeshCompactor::Fill {
    Fill(MeshData::TYPE type, uint32_t vertices, size_t instances)
        : m_Data(std::make_unique<MeshData>(type, vertices, vertices, false, false)),
          m_Submeshes(int32_t(instances))
    {
    }
    std::unique_ptr<MeshData> m_Data;
    // In the order of the batch's sources; their records hold them.
    midp::array<::m3g::Submesh*> m_Submeshes;
};

// Works in two walks over the same tree. The first sorts the sources into batches and counts their
// vertices; the second copies them into arrays of that size and hides them. The batches then
// become meshes. A null root leaves the compactor empty.
MeshCompactor::MeshCompactor(::m3g::Group* root, bool withNormals) : m_WithNormals(withNormals), m_Group(root)
{
    debug::DebugMenu::Add("MeshCompactor/Max Submesh Count", &g_MaxSubmeshCount, 0, 100);
    if (!root)
        return;

    std::vector<const ::m3g::Node*> path;
    auto collect = [this](::m3g::Mesh& mesh, ::m3g::NodeInstance* instance, const Matrix4&) {
        CollectUniqueAppearances(mesh, instance);
    };
    // The walk starts from the identity and applies the transforms of the nodes below the root, so
    // the copied positions leave out the root's own transform.
    Walk(root, nullptr, Matrix4::identity(), path, collect);

    const MeshData::TYPE type = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS |
                                (m_WithNormals ? MeshData::TYPE_NORMALS : MeshData::TYPE(0));
    // Every batch is filled in one walk: a batch's sources meet in the same
    // order as when they were gathered, so each batch comes out as a walk of
    // its own would leave it, and each source mesh is copied once.
    std::vector<std::vector<Fill>> fills(m_Appearances.size());
    for (size_t a = 0; a < m_Appearances.size(); ++a)
        for (const AppearanceData& entry : m_Appearances[a].second)
            fills[a].emplace_back(type, entry.m_VertexCount, entry.m_Instances.size());
    // The second walk must start as the first did, without known animation targets. With the old
    // set kept, a node visited before its animation group was met would now be skipped, and the
    // space reserved for it would stay unfilled.
    m_AnimationTargets.clear();
    auto fill = [this, &fills](::m3g::Mesh& mesh, ::m3g::NodeInstance* instance, const Matrix4& world) {
        FillMeshData(mesh, instance, world, fills);
    };
    Walk(root, nullptr, Matrix4::identity(), path, fill);

    // Position a means the same appearance in both lists, and each fill turns into one mesh.
    for (size_t a = 0; a < m_Appearances.size(); ++a) {
        std::vector<MeshPointer> merged;
        for (Fill& batch : fills[a]) {
            const MeshData& data = *batch.m_Data;
            const int n = int(data.m_VertexCount);
            midp::ReferenceCountedPointer<::m3g::VertexBuffer> buffer(new ::m3g::VertexBuffer());
            buffer->SetUseBufferObject(true);
            // The source's scale and bias were already applied in CopyToScratch, so the merged
            // arrays get scale 1 and no bias.
            const float noBias[3] = {0.0f, 0.0f, 0.0f};
            auto* positions = new ::m3g::VertexArray(n, 3, ::m3g::VertexArray::FLOAT);
            positions->Set(0, n, data.m_Positions);
            buffer->SetPositions(positions, 1.0f, noBias);
            auto* texCoords = new ::m3g::VertexArray(n, 2, ::m3g::VertexArray::FLOAT);
            texCoords->Set(0, n, data.m_TexCoords0);
            buffer->SetTexCoords(0, texCoords, 1.0f, noBias);
            // The colours are packed with red in the low byte, so on a little-endian machine their
            // bytes lie in memory as red, green, blue, alpha, the four components expected here.
            auto* colours = new ::m3g::VertexArray(n, 4, ::m3g::VertexArray::BYTE);
            colours->Set(0, n, reinterpret_cast<const signed char*>(data.m_Colours));
            buffer->SetColors(colours);
            if (m_WithNormals) {
                auto* normals = new ::m3g::VertexArray(n, 3, ::m3g::VertexArray::FLOAT);
                normals->Set(0, n, data.m_Normals);
                buffer->SetNormals(normals);
            }
            merged.push_back(MeshPointer(new ::m3g::Mesh(buffer.get(), batch.m_Submeshes)));
        }
        m_MergedMeshes.emplace_back(m_Appearances[a].first, std::move(merged));
    }

    // The scratch arrays and the gathering live only while building.
    m_ScratchPositions = {};
    m_ScratchTexCoords = {};
    m_ScratchNormals = {};
    m_ScratchColours = {};
    // Has to be reset together with the arrays: CopyToScratch resizes them only when a mesh
    // exceeds this capacity.
    m_ScratchCapacity = 0;
    m_AnimationTargets = {};
    m_Appearances = {};
    // What lasts beyond the constructor are the merged meshes and the source records, which serve
    // culling, hiding and freeing.
    m_Slots = {};
}

MeshCompactor::~MeshCompactor() = default;

// Goes depth first in child order, so two walks of an unchanged tree meet the meshes in the same
// order. Animated groups and meshes, skinned meshes and animation targets are passed over, because
// a copy with its transform baked in could not follow their movement.
template <typename Visit>
void MeshCompactor::Walk(::m3g::Group* group, ::m3g::NodeInstance* instance, const Matrix4& world,
                         std::vector<const ::m3g::Node*>& path, Visit& visit)
{
    if (MeshUtil::IsAnimated(group) || m_AnimationTargets.count(group) != 0)
        return;
    // Targets are noted before the children are looked at, so that a target inside this very group
    // is already skipped.
    if (const ::m3g::AnimationGroup* animation = group->GetAnimationGroup())
        for (int i = 0; i < animation->GetTargetCount(); ++i)
            m_AnimationTargets.insert(animation->GetTarget(i).m_Object);
    // The path holds the groups being descended through. The returns above come before this push,
    // which keeps it paired with the pop at the end.
    path.push_back(group);
    for (int i = 0; i < group->GetChildCount(); ++i) {
        ::m3g::Node* child = group->GetChild(i);
        if (!child || m_AnimationTargets.count(child) != 0)
            continue;
        Matrix4 local;
        child->GetCompositeTransform(local);
        Matrix4 childWorld = world * local;
        ::m3g::Node* node = child;
        ::m3g::NodeInstance* reachedThrough = instance;
        // An instance adds two transforms: its own, already in childWorld, and then that of the
        // node it shows. From here on the meshes are keyed by this innermost instance, so one mesh
        // shown by two instances gives two sources, each with its own placement.
        if (::m3g::NodeInstance* shown = ::m3g::m3g_cast<::m3g::NodeInstance>(static_cast<::m3g::Object3D*>(child))) {
            node = shown->GetNode();
            // An instance of one of its own ancestors would never end.
            if (!node || std::find(path.begin(), path.end(), node) != path.end())
                continue;
            node->GetCompositeTransform(local);
            childWorld = childWorld * local;
            reachedThrough = shown;
        }
        // A CameraAlignedGroup is not entered, since the copy would fix its placement as it was at
        // build time.
        if (::m3g::Group* inner = node->AsGroup()) {
            if (!::m3g::m3g_cast<CameraAlignedGroup>(static_cast<::m3g::Object3D*>(inner)))
                Walk(inner, reachedThrough, childWorld, path, visit);
        } else if (::m3g::Mesh* mesh = node->AsMesh()) {
            // An animated mesh is an animated subtree of its own.
            if (!node->AsSkinnedMesh() && !MeshUtil::IsAnimated(mesh))
                visit(*mesh, reachedThrough, childWorld);
        }
    }
    path.pop_back();
}

// First pass: gives each submesh that can be merged a slot, made of its appearance group, its
// batch within the group and its place in the batch. No vertices are copied yet.
void MeshCompactor::CollectUniqueAppearances(::m3g::Mesh& mesh, ::m3g::NodeInstance* instance)
{
    for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
        CompactorIndices indices;
        ::m3g::AppearanceBase* appearance = submesh ? submesh->GetAppearance() : nullptr;
        const SubmeshInstance key{submesh, instance};
        if (!appearance || m_Slots.count(key) != 0 || !CompactorSourceIndices(mesh, *submesh, indices))
            continue;
        // Counts only the range the submesh reaches. If a mesh has 1000 vertices and its submesh
        // uses 200 to 249, the batch grows by 50.
        const uint32_t needed = indices.m_Hi - indices.m_Lo + 1;

        // A merged submesh is drawn with the first appearance of its group. Sources kept out of
        // tinting therefore need groups of their own, or they would take on the tinting of the
        // others.
        const bool excluded = CompactorTintExcluded(appearance);
        size_t a = 0;
        while (a < m_Appearances.size() &&
               !(::m3g::Renderer::GetAppearancesMergable(m_Appearances[a].first, appearance) &&
                 CompactorTintExcluded(m_Appearances[a].first) == excluded))
            ++a;
        if (a == m_Appearances.size())
            m_Appearances.emplace_back(appearance, std::vector<AppearanceData>());
        std::vector<AppearanceData>& entries = m_Appearances[a].second;
        // Takes the first batch with room, not just the newest. With 60000 vertices in the first
        // batch, a source of 10000 moves on to another, while a later one of 5000 still goes into
        // the first. The casts keep the comparison signed.
        size_t e = 0;
        while (e < entries.size() && !(entries[e].m_VertexCount + needed < kCompactorVertexLimit &&
                                       int64_t(entries[e].m_Instances.size()) < int64_t(g_MaxSubmeshCount)))
            ++e;
        if (e == entries.size())
            entries.emplace_back();
        entries[e].m_VertexCount += needed;
        entries[e].m_Instances.push_back(key);
        // The place is the index of the key just added; FillMeshData uses it to put the merged
        // submesh in the same position.
        m_Slots.emplace(key, Slot{a, e, entries[e].m_Instances.size() - 1});
    }
}

// Unpacks the whole mesh once, so that all its submeshes can copy their ranges from the same
// arrays. The caller must have checked that the mesh has positions, as CompactorSourceIndices
// does.
void MeshCompactor::CopyToScratch(const ::m3g::Mesh& mesh, const Matrix4& world)
{
    const ::m3g::VertexBuffer& buffer = *mesh.GetVertexBuffer();
    const int count = buffer.GetVertexCount();
    // The arrays grow but do not shrink, so after a large mesh a smaller one uses just their front
    // part. What follows must go by count, not by the arrays' size.
    if (uint32_t(count) > m_ScratchCapacity) {
        m_ScratchCapacity = uint32_t(count);
        m_ScratchPositions.resize(size_t(count) * 3);
        m_ScratchTexCoords.resize(size_t(count) * 2);
        if (m_WithNormals)
            m_ScratchNormals.resize(size_t(count) * 3);
        m_ScratchColours.resize(size_t(count));
    }
    std::vector<float> temp;

    // Slot 0 is the scale and slots 1 to 3 are the bias for x, y and z.
    float positionScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const ::m3g::VertexArray* positions = buffer.GetPositions(positionScaleBias);
    CompactorReadFloats(*positions, count, 3, temp, m_ScratchPositions.data());
    const Vector3 bias(positionScaleBias[1], positionScaleBias[2], positionScaleBias[3]);
    for (int v = 0; v < count; ++v) {
        float* p = &m_ScratchPositions[size_t(v) * 3];
        // Scale and bias come before the world transform: a stored 100 with scale 0.01 and bias 2
        // is 3 in the mesh's space. The point type on the next line makes the transform's
        // translation count.
        const Vector3 local = Vector3(p[0], p[1], p[2]) * positionScaleBias[0] + bias;
        const Vector4 placed = world * Point3(local);
        p[0] = placed.getX();
        p[1] = placed.getY();
        p[2] = placed.getZ();
    }

    float texScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Arrays shorter than the positions are not read: their vertices take
    // zero coordinates and normals, and the mesh's colour.
    const ::m3g::VertexArray* texCoords = buffer.GetTexCoords(0, texScaleBias);
    if (texCoords && texCoords->GetVertexCount() >= count) {
        CompactorReadFloats(*texCoords, count, 2, temp, m_ScratchTexCoords.data());
        for (int v = 0; v < count; ++v) {
            float* t = &m_ScratchTexCoords[size_t(v) * 2];
            t[0] = t[0] * texScaleBias[0] + texScaleBias[1];
            t[1] = t[1] * texScaleBias[0] + texScaleBias[2];
        }
    } else {
        // Without this, the vertices would keep the coordinates of the mesh copied before.
        std::fill(m_ScratchTexCoords.begin(), m_ScratchTexCoords.begin() + ptrdiff_t(count) * 2, 0.0f);
    }

    if (m_WithNormals) {
        const ::m3g::VertexArray* normals = buffer.GetNormals();
        if (normals && normals->GetVertexCount() >= count)
            CompactorReadFloats(*normals, count, 3, temp, m_ScratchNormals.data());
        else
            std::fill(m_ScratchNormals.begin(), m_ScratchNormals.begin() + ptrdiff_t(count) * 3, 0.0f);
    }

    const ::m3g::VertexArray* colours = buffer.GetColors();
    // Vertex colours are used only if they are bytes, have at least red, green and blue, and cover
    // all the vertices. Otherwise FillMeshData gives the whole mesh one colour.
    m_ScratchHasColours = colours && colours->GetComponentType() == ::m3g::VertexArray::BYTE &&
                          colours->GetComponentCount() >= 3 && colours->GetVertexCount() >= count;
    if (m_ScratchHasColours) {
        const int components = colours->GetComponentCount();
        std::vector<signed char> bytes(size_t(count) * size_t(components));
        colours->Get(0, count, bytes.data());
        for (int v = 0; v < count; ++v) {
            // The cast to unsigned 8 bits comes first because the bytes are signed: 0xFF would
            // otherwise widen to all ones and spill into the other channels.
            const auto byte = [&](int c) { return uint32_t(uint8_t(bytes[size_t(v * components + c)])); };
            // Colours with three components are taken as opaque.
            const uint32_t alpha = components >= 4 ? byte(3) : 0xFFu;
            m_ScratchColours[size_t(v)] = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (alpha << 24);
        }
    }
}

// Second pass: appends the submeshes that have a slot to their batches, builds their merged
// counterparts and records where each one went.
void MeshCompactor::FillMeshData(::m3g::Mesh& mesh, ::m3g::NodeInstance* instance, const Matrix4& world,
                                 std::vector<std::vector<Fill>>& fills)
{
    // The mesh is unpacked at its first submesh that has a slot, so meshes that add nothing cost
    // no copy.
    bool copied = false;
    for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
        ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
        const SubmeshInstance key{submesh, instance};
        const auto slot = submesh ? m_Slots.find(key) : m_Slots.end();
        CompactorIndices indices;
        if (slot == m_Slots.end() || !CompactorSourceIndices(mesh, *submesh, indices))
            continue;
        if (!copied) {
            CopyToScratch(mesh, world);
            copied = true;
        }
        Fill& batch = fills[slot->second.m_Appearance][slot->second.m_Entry];
        MeshData& data = *batch.m_Data;

        // Counts the vertices already in the batch, as the write position is in floats. It must be
        // taken before this source's own vertices are added.
        const uint32_t base = data.m_PositionsWritten / 3;
        midp::array<unsigned short> rebased(indices.m_Count);
        // Moves the indices from the source's range to the batch's. With a lowest index of 10 and
        // 40 vertices already written, 10, 12, 11 become 40, 42, 41. The batch's vertex limit
        // keeps the result within 16 bits.
        for (int k = 0; k < indices.m_Count; ++k)
            rebased[k] = static_cast<unsigned short>(indices.m_First[k] - indices.m_Lo + base);
        // The bounds start inside out, so the first vertex sets both ends.
        Vector3 low(FLT_MAX), high(-FLT_MAX);
        const uint32_t meshColour = CompactorMeshColour(mesh);
        // Copies the whole range, including vertices that no triangle uses; the rebased indices
        // rely on there being no gaps. Such vertices widen the bounds as well.
        for (uint32_t v = indices.m_Lo; v <= indices.m_Hi; ++v) {
            const float* p = &m_ScratchPositions[size_t(v) * 3];
            std::memcpy(data.m_Positions + data.m_PositionsWritten, p, 3 * sizeof(float));
            data.m_PositionsWritten += 3;
            low = minPerElem(low, Vector3(p[0], p[1], p[2]));
            high = maxPerElem(high, Vector3(p[0], p[1], p[2]));
            if (m_WithNormals) {
                std::memcpy(data.m_Normals + data.m_NormalsWritten, &m_ScratchNormals[size_t(v) * 3],
                            3 * sizeof(float));
                data.m_NormalsWritten += 3;
            }
            std::memcpy(data.m_TexCoords0 + data.m_TexCoords0Written, &m_ScratchTexCoords[size_t(v) * 2],
                        2 * sizeof(float));
            data.m_TexCoords0Written += 2;
            // This position counts whole colours, one per vertex, while the other write positions
            // count floats.
            data.m_Colours[data.m_ColoursWritten++] = m_ScratchHasColours ? m_ScratchColours[v] : meshColour;
        }

        ::m3g::AppearanceBase* appearance = m_Appearances[slot->second.m_Appearance].first;
        SubmeshPointer merged(new ::m3g::Submesh(
            new ::m3g::IndexBuffer(::m3g::IndexBuffer::TRIANGLES, indices.m_Count / 3, rebased, true), appearance));
        batch.m_Submeshes[int32_t(slot->second.m_Index)] = merged.get();
        // The record keeps the reference to the merged submesh after the local pointer is gone;
        // the batch's array holds a bare pointer.
        SourceRecord& record = m_SourceSubmeshes[key];
        record.m_MergedSubmesh = merged;
        record.m_BoundsMin = low;
        record.m_BoundsMax = high;
        record.m_Source = submesh;
        // The merged copy is drawn in its place, so leaving the source visible would draw it
        // twice.
        submesh->SetVisible(false);
    }
}

// Lists the sources under a node as the keys the records use, for SetMeshVisibility. Results are
// appended, so whatever is already in the list stays.
void MeshCompactor::CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                                     std::vector<SubmeshInstance>& out)
{
    std::vector<const ::m3g::Node*> path;
    CollectSubMeshes(node, instance, out, path);
}

void MeshCompactor::CollectSubMeshes(::m3g::Node* node, ::m3g::NodeInstance* instance,
                                     std::vector<SubmeshInstance>& out, std::vector<const ::m3g::Node*>& path) const
{
    // A node instance showing one of its own ancestors would never end.
    if (!node || std::find(path.begin(), path.end(), node) != path.end())
        return;
    // The innermost instance replaces the one passed in, as in Walk, so that the keys match those
    // made while building.
    if (::m3g::NodeInstance* shown = ::m3g::m3g_cast<::m3g::NodeInstance>(static_cast<::m3g::Object3D*>(node))) {
        path.push_back(node);
        CollectSubMeshes(shown->GetNode(), shown, out, path);
        path.pop_back();
        return;
    }
    if (::m3g::Group* group = node->AsGroup()) {
        path.push_back(node);
        for (int i = 0; i < group->GetChildCount(); ++i)
            CollectSubMeshes(group->GetChild(i), instance, out, path);
        path.pop_back();
        return;
    }
    // Unlike Walk, this takes animated and skinned meshes too. The list can thus hold submeshes
    // that were not merged, and SetMeshVisibility passes over those.
    if (::m3g::Mesh* mesh = node->AsMesh()) {
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i)
            if (::m3g::Submesh* submesh = mesh->GetSubmesh(i))
                out.push_back(SubmeshInstance{submesh, instance});
    }
}

// Just notes the wish; the merged submesh changes at the next PerformVisibilityCulling.
void MeshCompactor::SetMeshVisibility(const std::vector<SubmeshInstance>& submeshes, bool visible)
{
    for (const SubmeshInstance& source : submeshes) {
        const auto found = m_SourceSubmeshes.find(source);
        if (found != m_SourceSubmeshes.end())
            found->second.m_Hidden = !visible;
    }
}

// Sets the visibility that OnRender goes by, so it has to run first in a frame for changes to
// show. A source is shown if it is not hidden by request and its box meets the frustum.
void MeshCompactor::PerformVisibilityCulling(const gamecamera::Frustum& frustum)
{
    for (auto& [source, record] : m_SourceSubmeshes) {
        // The test takes a centre and half sizes: bounds from 2 to 6 give centre 4 and half size
        // 2.
        const Vector3 centre = (record.m_BoundsMin + record.m_BoundsMax) * 0.5f;
        record.m_MergedSubmesh->SetVisible(!record.m_Hidden &&
                                           frustum.TestAABB(centre, record.m_BoundsMax - centre));
    }
}

void MeshCompactor::OnRender(::m3g::RenderNodeList& list) const
{
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    if (!renderer)
        return;
    // A merged copy whose submeshes the culling hid all gives no record: it
    // is passed over without the renderer's walk of its submeshes.
    const auto anyVisible = [](const ::m3g::Mesh& mesh) {
        for (int i = 0; i < mesh.GetSubmeshCount(); ++i) {
            const ::m3g::Submesh* submesh = mesh.GetSubmesh(i);
            if (submesh && submesh->IsVisible())
                return true;
        }
        return false;
    };
    for (const auto& [appearance, meshes] : m_MergedMeshes)
        for (const MeshPointer& mesh : meshes)
            if (anyVisible(*mesh))
                renderer->AddToRenderNodeList(list, *mesh, mesh->GetWorldTransform()->GetMatrix(), 0, nullptr);
}

// Tints the merged meshes in one call. Gathering kept sources with and without tint exclusion in
// separate groups, so no mesh here mixes the two.
void MeshCompactor::ApplyTintColour(uint32_t colour)
{
    std::vector<::m3g::Mesh*> meshes;
    for (const auto& [appearance, merged] : m_MergedMeshes)
        for (const MeshPointer& mesh : merged)
            meshes.push_back(mesh.get());
    ModelManager::ApplyTintColor(meshes, colour);
}

// Releases the source geometry that the merged copies replace. The records themselves stay, so
// culling and hiding go on working on the merged submeshes.
void MeshCompactor::FreeOriginalMeshes(bool clean)
{
    for (auto& [source, record] : m_SourceSubmeshes) {
        // A source reached through an instance is kept, because other instances may show the same
        // node. The freed mark keeps a second call from handling a source again.
        if (source.m_Instance || record.m_Freed)
            continue;
        ::m3g::Mesh* mesh = record.m_Source->GetParentMesh();
        if (!mesh)
            continue;
        record.m_Freed = true;
        // The count drops as submeshes go. Of three merged submeshes two are removed one by one,
        // and the third, now alone, takes the mesh out of the tree. A mesh with a submesh that was
        // not merged keeps it and stays.
        if (mesh->GetSubmeshCount() > 1)
            mesh->RemoveSubmesh(record.m_Source);
        else
            ModelManager::OrphanNode(mesh);
    }
    if (!clean || !m_Group)
        return;
    // The root itself stays, empty or not.
    for (int i = 0; i < m_Group->GetChildCount();) {
        // The index moves on only if the child stays; after a removal the next child has taken its
        // place.
        if (!MeshUtil::Clean(m_Group->GetChild(i)))
            ++i;
    }
}

// Returns null for a submesh that was not merged. The pointer leads into the compactor's own map,
// so it must not outlive the compactor.
const MeshCompactor::SourceRecord* MeshCompactor::FindRecord(const SubmeshInstance& source) const
{
    const auto found = m_SourceSubmeshes.find(source);
    return found == m_SourceSubmeshes.end() ? nullptr : &found->second;
}

} // namespace qf::app
