// Model assembly from loaded scene parts: joining vertex and index data,
// 16-bit quantisation, merging skinned meshes and group trees, and moving or
// unsharing animation. Every join checks its inputs first and builds new
// objects, so a refused join leaves the scene as it was.
#include "qf/m3g/MeshUtil.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/m3gext/Visit.h"
#include "qf/math/Saturate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

namespace qf {
namespace m3g {
namespace MeshUtil {

namespace {

using ::m3g::AnimationController;
using ::m3g::AnimationTrack;
using ::m3g::AppearanceBase;
using ::m3g::Group;
using ::m3g::IndexBuffer;
using ::m3g::Mesh;
using ::m3g::Node;
using ::m3g::Object3D;
using ::m3g::SkinnedMesh;
using ::m3g::Submesh;
using ::m3g::VertexArray;
using ::m3g::VertexBuffer;

using ArrayPtr = boost::intrusive_ptr<VertexArray>;
using IndexBufferPtr = boost::intrusive_ptr<IndexBuffer>;

// One 65500th: quantised values stay within +-32750.
constexpr float s_QuantisationStep = 1.5267176e-5f;
// The last vertex a 16-bit index can name. It bounds both the runs that ExpandIndices writes out
// and the indices that DuplicateOffsetIndexBuffer moves.
constexpr int s_LargestIndex = 0xFFFF;
// Bone indices are read as signed bytes.
constexpr int s_LargestBoneSlot = 127;

// A new array of that format, or null when the format is invalid or the
// block cannot be allocated.
ArrayPtr NewArray(int64_t vertexCount, int componentCount, int componentType)
{
    // The joins add two 32-bit counts in 64 bits, so a sum too large for an int arrives here
    // intact and is refused instead of wrapping.
    if (vertexCount < 0 || vertexCount > INT32_MAX)
        return nullptr;
    ArrayPtr array(new (std::nothrow) VertexArray());
    if (!array || !array->SetFormat(static_cast<int>(vertexCount), componentCount, componentType))
        return nullptr;
    return array;
}

// The vertices in `array`'s data, counting bytes of its own vertex size.
size_t DataBytes(const VertexArray& array)
{
    // Both factors are widened before the product, so a large array does not overflow an int.
    return static_cast<size_t>(array.GetVertexCount()) * static_cast<size_t>(array.GetVertexDataSize());
}

int VerticesPerPrimitive(int primitiveType)
{
    // Only asked about buffers without strips, where each primitive owns its indices outright.
    // Points, and a type not named here, count one index each.
    switch (primitiveType) {
    case IndexBuffer::TRIANGLES:
        return 3;
    case IndexBuffer::LINES:
        return 2;
    default:
        return 1;
    }
}

// The buffer's indices as 32-bit values: the stored ones, or the run of an
// implicit buffer (as long as its strips, else its primitives). False when
// the run would name a vertex beyond the 16-bit range even before an offset.
bool ExpandIndices(const IndexBuffer& buffer, midp::array<int>& out)
{
    // A negative first index marks a buffer that stores its indices. They are copied as they
    // stand, and strip lengths are left for the caller to handle.
    if (buffer.GetFirstIndex() < 0) {
        const midp::array<unsigned short>& stored = buffer.GetIndices();
        out = midp::array<int>(stored.Length());
        // A length other than the one asked for means the array was not obtained, so the loop
        // below must not write to it.
        if (out.Length() != stored.Length())
            return false;
        for (int i = 0; i < stored.Length(); ++i)
            out[i] = stored[i];
        return true;
    }
    // Summed in 64 bits, because three times a large primitive count does not fit an int.
    int64_t count = 0;
    const midp::array<unsigned short>& strips = buffer.GetStripLengths();
    if (!strips.IsEmpty()) {
        for (int i = 0; i < strips.Length(); ++i)
            count += strips[i];
    } else {
        // A negative primitive count gives an empty run. Four triangles starting at vertex 10 give
        // a count of 12, hence the indices 10 to 21.
        count = static_cast<int64_t>(std::max(0, buffer.GetPrimitiveCount())) *
                VerticesPerPrimitive(buffer.GetPrimitiveType());
    }
    // Bounded before allocating: a larger run cannot be stored as 16-bit indices.
    if (count > 0 && static_cast<int64_t>(buffer.GetFirstIndex()) + count - 1 > s_LargestIndex)
        return false;
    // The first index is at least 0 here, so the test above leaves at most 65536 entries and the
    // narrowing cast loses nothing.
    out = midp::array<int>(static_cast<int32_t>(count));
    if (out.Length() != count)
        return false;
    for (int i = 0; i < out.Length(); ++i)
        out[i] = buffer.GetFirstIndex() + i;
    return true;
}

// Whether every array that a join reads holds as many vertices as its
// buffer: a shorter or longer one would shift the second buffer's vertices.
bool MatchesBuffer(const VertexArray* array, const VertexBuffer& buffer)
{
    // An absent array passes: whether an attribute is needed on both sides is decided where it is
    // joined.
    return !array || array->GetVertexCount() == buffer.GetVertexCount();
}

// Copies the tracks of one object and points the copies at controller
// copies, one per source controller for the whole walk.
void DuplicateTracksOf(Object3D& object,
                       vnstl::hash_map<AnimationController*, boost::intrusive_ptr<AnimationController>>& controllers)
{
    const int count = object.GetAnimationTrackCount();
    for (int i = 0; i < count; ++i) {
        AnimationTrack* track = object.GetAnimationTrack(i);
        if (!track)
            continue;
        // When the copy fails, the object keeps its original track, still shared with its other
        // users.
        boost::intrusive_ptr<AnimationTrack> copy(::m3g::m3g_cast<AnimationTrack>(track->Duplicate(nullptr)));
        if (!copy)
            continue;
        // The controller is looked up through the original track, since the map is keyed by source
        // controllers. Two tracks driven by one controller therefore end on the same copy and stay
        // in step.
        if (AnimationController* controller = track->GetController()) {
            auto found = controllers.find(controller);
            if (found == controllers.end()) {
                boost::intrusive_ptr<AnimationController> controllerCopy(controller->Duplicate(nullptr));
                // Without a controller copy the new track is dropped and the original stays in
                // place, so no copied track is left pointing at the shared controller.
                if (!controllerCopy)
                    continue;
                found = controllers.emplace(controller, controllerCopy).first;
            }
            copy->SetController(found->second.get());
        }
        // The copy goes back at the index of its original, which keeps the order of the object's
        // tracks.
        object.SetAnimationTrack(i, copy.get());
    }
}

// Walks both trees by name. A named group that the destination also has as a direct child is
// descended into; any other child is duplicated and added. If both roots hold a group "arm", the
// children of the source's "arm" are merged into the destination's "arm" and no second "arm"
// appears.
void MergeGroupsInto(Group* destination, Group* source)
{
    if (!destination || !source || destination == source)
        return;
    // A snapshot: when the destination lies inside the source, what is added
    // must not be met again by this walk.
    vnstl::vector<midp::ReferenceCountedPointer<Node>> children;
    // The snapshot holds references, so the children stay alive while the trees change.
    children.reserve(static_cast<size_t>(source->GetChildCount()));
    for (int i = 0; i < source->GetChildCount(); ++i)
        children.push_back(source->GetChild(i));

    for (const midp::ReferenceCountedPointer<Node>& child : children) {
        if (!child)
            continue;
        Group* childGroup = ::m3g::m3g_cast<Group>(child.get());
        Group* match = nullptr;
        // Only named groups can match. Two unnamed groups have nothing to show that they belong
        // together, and a node that is not a group is copied even when its name is already taken.
        if (childGroup && !childGroup->GetName().empty()) {
            // The child count is read afresh for each source child, so a group added earlier in
            // this walk is a candidate too. The first match in child order wins.
            for (int i = 0; i < destination->GetChildCount() && !match; ++i) {
                Group* candidate = ::m3g::m3g_cast<Group>(destination->GetChild(i));
                if (candidate && candidate->GetName() == childGroup->GetName())
                    match = candidate;
            }
        }
        if (match) {
            // Only the children go across. The matched group keeps its own settings, and those of
            // the source group are not applied to it.
            MergeGroupsInto(match, childGroup);
            continue;
        }
        // A node has at most one parent in M3G, so the destination gets a copy and the source
        // keeps its child. A child that cannot be copied is left out without stopping the merge.
        midp::ReferenceCountedPointer<Node> copy(::m3g::m3g_cast<Node>(child->Duplicate(nullptr)));
        if (copy)
            destination->AddChild(copy.get());
    }
}

} // namespace

// Hashes the characters in place over the name's full length, so equal names hash alike and no
// temporary string is built.
size_t BoneNameHash::operator()(const CString& name) const
{
    return std::hash<std::string_view>()(std::string_view(name.data(), name.size()));
}

// Gives the objects under the root tracks and controllers of their own, so that changing their
// animation does not reach other users of the originals. Appearances are found through the
// submeshes of each mesh.
void DuplicateAnimationTracks(Object3D& root)
{
    // Serves as a set: only whether the insertion succeeded is read, never the stored flag.
    vnstl::hash_map<AppearanceBase*, bool> appearances;
    // Lives outside the walk so that tracks on different objects that shared a controller share
    // one copy afterwards. A map per object would split them.
    vnstl::hash_map<AnimationController*, boost::intrusive_ptr<AnimationController>> controllers;
    Visit<Object3D>(&root, [&](Object3D* object) {
        if (Mesh* mesh = ::m3g::m3g_cast<Mesh>(object)) {
            for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
                Submesh* submesh = mesh->GetSubmesh(i);
                AppearanceBase* appearance = submesh ? submesh->GetAppearance() : nullptr;
                // An appearance shared by several submeshes gets its copies once.
                if (appearance && appearances.emplace(appearance, true).second)
                    DuplicateTracksOf(*appearance, controllers);
            }
        }
        // A mesh's appearances are done by now; its own tracks follow through the same controller
        // map.
        DuplicateTracksOf(*object, controllers);
        return false;
    });
}

// Appends the source's targets behind those the destination already has, then drops the source's
// group. The targets still name the same objects; only the node that holds them changes.
void MoveAnimationGroup(Node& destination, Node& source)
{
    // Moving a group onto its own node would add to the vector being read
    // and then delete every target.
    if (&destination == &source || !source.HasAnimationGroup())
        return;
    const ::m3g::AnimationGroup* group = source.GetAnimationGroup();
    const int count = group->GetTargetCount();
    // Room is made once for old and new targets together: three present and two arriving reserve
    // five. The destination may have no group yet, hence the test before its count is read.
    destination.ReserveAnimationTargets(
        (destination.HasAnimationGroup() ? destination.GetAnimationGroup()->GetTargetCount() : 0) + count);
    for (int i = 0; i < count; ++i) {
        const ::m3g::AnimationGroup::Target& target = group->GetTarget(i);
        destination.AddAnimationTarget(target.m_Object, target.m_Property, target.m_Sequence.get(),
                                       target.m_SkipCount);
    }
    // Must come last: the group pointer and the target references in the loop refer to what the
    // source holds.
    source.RemoveAnimationGroup();
}

// Maps each bone's name to its slot in the palette. When two slots carry the same name the first
// one wins, because emplace leaves an existing entry alone. A null mesh gives an empty map.
BoneNameMap GetBoneNameMap(const boost::intrusive_ptr<SkinnedMesh>& mesh)
{
    BoneNameMap names;
    if (!mesh)
        return names;
    const SkinnedMesh::BoneVector& palette = mesh->GetBonePalette();
    // Slot 255 would read as the missing-bone marker.
    const size_t slots = std::min<size_t>(palette.size(), s_NoBone);
    // Slots 0 to 254 at most: a palette of 300 bones enters only its first 255. A slot without a
    // node is passed over but still uses up its number.
    for (size_t slot = 0; slot < slots; ++slot) {
        if (const Node* node = palette[slot].m_Node.get())
            names.emplace(node->GetName(), static_cast<uint8_t>(slot));
    }
    return names;
}

// Builds a table indexed by source slot that holds the target slot of the same-named bone. With
// target bones hip and knee and source bones knee and tail, the table is 1, then the missing mark.
// A null mesh gives an empty table.
BoneRemapTable GetBoneMap(const boost::intrusive_ptr<SkinnedMesh>& target,
                          const boost::intrusive_ptr<SkinnedMesh>& source)
{
    BoneRemapTable table;
    if (!target || !source)
        return table;
    const BoneNameMap names = GetBoneNameMap(target);
    const SkinnedMesh::BoneVector& palette = source->GetBonePalette();
    table.reserve(palette.size());
    for (const SkinnedMesh::Bone& bone : palette) {
        uint8_t slot = s_NoBone;
        if (bone.m_Node) {
            auto found = names.find(bone.m_Node->GetName());
            if (found != names.end())
                slot = found->second;
        }
        // One entry is pushed per source bone, matched or not, because the position in the table
        // is the source slot. Skipping a missing bone would shift the slots after it.
        table.push_back(static_cast<char>(slot));
    }
    return table;
}

// Requantises an array to 16 bits so that a value is recovered as scale times stored value plus
// bias. One scale serves all axes, each axis has its own bias, and a given scaleBias must have
// room for four floats.
boost::intrusive_ptr<VertexArray> BoxFit(VertexArray* array, float* scaleBias)
{
    if (!array)
        return nullptr;
    // An empty array has no box. It is handed back itself, not a copy, and scaleBias is left as
    // the caller set it.
    const int vertexCount = array->GetVertexCount();
    if (vertexCount == 0)
        return ArrayPtr(array);
    // The box and the bias below have room for three components, and the result is meant for
    // positions or two-part texture coordinates.
    const int components = array->GetComponentCount();
    if (components != 2 && components != 3)
        return nullptr;

    vnstl::vector<float> values(static_cast<size_t>(vertexCount) * static_cast<size_t>(components));
    array->Get(0, vertexCount, values.data());

    float minimum[3] = {0.0f, 0.0f, 0.0f};
    float maximum[3] = {0.0f, 0.0f, 0.0f};
    // The box starts from the first vertex, not from zero; otherwise a model far from the origin
    // would get a box stretched to the origin and lose precision.
    for (int c = 0; c < components; ++c) {
        minimum[c] = maximum[c] = values[static_cast<size_t>(c)];
        for (int v = 1; v < vertexCount; ++v) {
            const float value = values[static_cast<size_t>(v) * components + c];
            minimum[c] = std::min(minimum[c], value);
            maximum[c] = std::max(maximum[c], value);
        }
    }
    float bias[3] = {0.0f, 0.0f, 0.0f};
    float extent = 0.0f;
    // The bias is the centre of the box and the extent its longest side. With x from 2 to 6 and y
    // from 0 to 1, the bias is 4 and 0.5 and the extent 4.
    for (int c = 0; c < components; ++c) {
        bias[c] = minimum[c] + (maximum[c] - minimum[c]) * 0.5f;
        extent = std::max(extent, maximum[c] - minimum[c]);
    }
    // Half the extent divided by this scale is 32750. For an extent of 4 the scale is about
    // 0.0000611, so x of 6 is stored as 32750, x of 2 as -32750 and y of 1 as about 8188.
    const float scale = extent * s_QuantisationStep;

    ArrayPtr fitted = NewArray(vertexCount, components, VertexArray::SHORT);
    if (!fitted)
        return nullptr;
    short* out = static_cast<short*>(fitted->GetData());
    for (size_t i = 0; i < values.size(); ++i) {
        // When all vertices coincide the extent and scale are 0. The stored values then stay 0 and
        // the bias alone gives the point back, without a division by zero.
        float quantised = 0.0f;
        if (scale != 0.0f)
            quantised = (values[i] - bias[i % static_cast<size_t>(components)]) / scale;
        // Non-finite input has no 16-bit value; clamping keeps the cast defined.
        if (std::isnan(quantised))
            quantised = 0.0f;
        // Runs after the NaN test because clamp hands a NaN through unchanged. An infinity ends at
        // the limit of its sign.
        quantised = std::clamp(quantised, -32767.0f, 32767.0f);
        out[i] = static_cast<short>(std::lround(quantised));
    }
    // Written only once the fit has succeeded. With two components the third bias is 0.
    if (scaleBias) {
        scaleBias[0] = scale;
        scaleBias[1] = bias[0];
        scaleBias[2] = bias[1];
        scaleBias[3] = bias[2];
    }
    return fitted;
}

void MergeGroups(const boost::intrusive_ptr<Group>& destination, const boost::intrusive_ptr<Group>& source)
{
    MergeGroupsInto(destination.get(), source.get());
}

// Appends the second list's indices to the first's unchanged. Both must therefore already refer to
// the same vertices; a list for a vertex buffer that was appended to another has to go through
// DuplicateOffsetIndexBuffer first. Implicit buffers, strips and differing primitive types are
// refused.
boost::intrusive_ptr<IndexBuffer> ConcatIndexBuffers(const boost::intrusive_ptr<IndexBuffer>& first,
                                                     const boost::intrusive_ptr<IndexBuffer>& second)
{
    if (!first || !second)
        return nullptr;
    if (first->GetFirstIndex() >= 0 || second->GetFirstIndex() >= 0)
        return nullptr;
    if (!first->GetStripLengths().IsEmpty() || !second->GetStripLengths().IsEmpty())
        return nullptr;
    if (first->GetPrimitiveType() != second->GetPrimitiveType())
        return nullptr;

    const midp::array<unsigned short>& a = first->GetIndices();
    const midp::array<unsigned short>& b = second->GetIndices();
    // Both sums are made in 64 bits so that the range test sees the true totals before they are
    // narrowed.
    const int64_t primitives = static_cast<int64_t>(first->GetPrimitiveCount()) + second->GetPrimitiveCount();
    const int64_t total = static_cast<int64_t>(a.Length()) + b.Length();
    if (primitives > INT32_MAX || primitives < INT32_MIN || total > INT32_MAX)
        return nullptr;
    midp::array<unsigned short> indices(static_cast<int32_t>(total));
    if (indices.Length() != total)
        return nullptr;
    if (a.Length() > 0)
        std::memcpy(indices.Data(), a.Data(), sizeof(unsigned short) * static_cast<size_t>(a.Length()));
    if (b.Length() > 0)
        std::memcpy(indices.Data() + a.Length(), b.Data(), sizeof(unsigned short) * static_cast<size_t>(b.Length()));

    IndexBufferPtr joined(new (std::nothrow) IndexBuffer(first->GetPrimitiveType(), static_cast<int>(primitives),
                                                         indices, false));
    if (!joined)
        return nullptr;

    // Joins vertex ranges that overlap or touch, comparing each with the last one kept. First
    // vertex 0 with count 10, then 5 with count 10, becomes 0 with count 15. A range starting
    // before the kept one is joined even across a gap: 10 with count 5, then 0 with count 2,
    // becomes 0 with count 15, which covers more vertices but misses none.
    vnstl::vector<IndexBuffer::IndexRange> ranges;
    for (const IndexBuffer* buffer : {first.get(), second.get()}) {
        for (const IndexBuffer::IndexRange& range : buffer->GetIndexRanges()) {
            if (!ranges.empty()) {
                IndexBuffer::IndexRange& kept = ranges.back();
                const int64_t keptEnd = static_cast<int64_t>(kept.m_FirstVertex) + kept.m_VertexCount;
                if (range.m_FirstVertex <= keptEnd) {
                    // The union: a range inside the kept one, or starting
                    // before it, must not shrink it.
                    const int64_t end =
                        std::max(keptEnd, static_cast<int64_t>(range.m_FirstVertex) + range.m_VertexCount);
                    const int64_t start = std::min(kept.m_FirstVertex, range.m_FirstVertex);
                    kept.m_FirstVertex = static_cast<int32_t>(start);
                    // The span is worked out in 64 bits and can exceed an int, so it is capped
                    // instead of wrapping to a negative count.
                    kept.m_VertexCount = SaturateToInt32(end - start);
                    continue;
                }
            }
            ranges.push_back(range);
        }
    }
    joined->SetIndexRanges(ranges);
    return joined;
}

// Returns a new buffer of explicit indices, each moved by the offset, and leaves the original
// alone. With an offset of 100 the triangle 0, 1, 2 becomes 100, 101, 102. Triangle strips come
// out as a plain triangle list.
boost::intrusive_ptr<IndexBuffer> DuplicateOffsetIndexBuffer(const boost::intrusive_ptr<IndexBuffer>& buffer,
                                                             int offset)
{
    if (!buffer)
        return nullptr;
    const midp::array<unsigned short>& strips = buffer->GetStripLengths();
    // Collapsing gives triangles: strips of lines or points have no such list.
    if (!strips.IsEmpty() && buffer->GetPrimitiveType() != IndexBuffer::TRIANGLES)
        return nullptr;

    midp::array<int> indices;
    if (!ExpandIndices(*buffer, indices))
        return nullptr;
    for (int i = 0; i < indices.Length(); ++i) {
        // Added in 64 bits, so a large offset of either sign reaches the range test without
        // wrapping.
        const int64_t moved = static_cast<int64_t>(indices[i]) + offset;
        // A 16-bit buffer would drop such an index and draw nothing.
        if (moved < 0 || moved > s_LargestIndex)
            return nullptr;
        indices[i] = static_cast<int>(moved);
    }

    if (strips.IsEmpty()) {
        // A list of lines or points keeps its type: drawn as triangles its
        // indices would be read past their end.
        return IndexBufferPtr(new (std::nothrow) IndexBuffer(buffer->GetPrimitiveType(), buffer->GetPrimitiveCount(),
                                                             indices, true));
    }

    midp::array<int> lengths(strips.Length());
    if (lengths.Length() != strips.Length())
        return nullptr;
    // Counts the indices the strips use and the triangles they yield. A strip of n vertices gives
    // n - 2 triangles, and one shorter than three gives none: lengths 5, 3 and 2 use 10 indices
    // and yield 4 triangles.
    int64_t consumed = 0;
    int64_t triangles = 0;
    for (int i = 0; i < strips.Length(); ++i) {
        lengths[i] = strips[i];
        consumed += strips[i];
        triangles += std::max(0, strips[i] - 2);
    }
    // Strips that claim more indices than are stored would be read past the end. Spare indices
    // after the last strip are allowed.
    if (consumed > indices.Length())
        return nullptr;
    IndexBufferPtr collapsed(new (std::nothrow) IndexBuffer(0, lengths, indices));
    // The collapsed list must hold three indices per triangle, 12 for the 4 triangles above;
    // another length means the strips were not unrolled in full.
    if (!collapsed || collapsed->GetIndices().Length() != triangles * 3)
        return nullptr;
    return collapsed;
}

// Joins the stored bytes as they are. Scale and bias play no part, so this form suits data whose
// stored values mean the same on both sides, such as normals and skin weights.
boost::intrusive_ptr<VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<VertexArray>& first,
                                                     const boost::intrusive_ptr<VertexArray>& second)
{
    if (!first || !second)
        return nullptr;
    // Read with the first's vertex size, a second array of another layout
    // would be read past its end or misread.
    if (first->GetComponentCount() != second->GetComponentCount() ||
        first->GetComponentType() != second->GetComponentType())
        return nullptr;
    ArrayPtr joined = NewArray(static_cast<int64_t>(first->GetVertexCount()) + second->GetVertexCount(),
                               first->GetComponentCount(), first->GetComponentType());
    if (!joined)
        return nullptr;
    uint8_t* out = static_cast<uint8_t*>(joined->GetData());
    const size_t firstBytes = DataBytes(*first);
    // An empty array is skipped because memcpy may not be given a null pointer, even for zero
    // bytes.
    if (firstBytes > 0)
        std::memcpy(out, first->GetData(), firstBytes);
    if (DataBytes(*second) > 0)
        std::memcpy(out + firstBytes, second->GetData(), DataBytes(*second));
    return joined;
}

// Joins bone indices while translating the second array's through the table. The first array's are
// copied unchanged, since its palette is the one that remains. With a table of 1 and 0xFF, index 0
// becomes 1 and index 1 refuses the join.
boost::intrusive_ptr<VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<VertexArray>& first,
                                                     const boost::intrusive_ptr<VertexArray>& second,
                                                     const BoneRemapTable& table)
{
    if (!first || !second)
        return nullptr;
    if (first->GetComponentType() != VertexArray::BYTE || second->GetComponentType() != VertexArray::BYTE ||
        first->GetComponentCount() != second->GetComponentCount())
        return nullptr;
    ArrayPtr joined = NewArray(static_cast<int64_t>(first->GetVertexCount()) + second->GetVertexCount(),
                               first->GetComponentCount(), VertexArray::BYTE);
    if (!joined)
        return nullptr;
    signed char* out = static_cast<signed char*>(joined->GetData());
    const size_t firstBytes = DataBytes(*first);
    if (firstBytes > 0)
        std::memcpy(out, first->GetData(), firstBytes);
    const signed char* in = static_cast<const signed char*>(second->GetData());
    const size_t secondBytes = DataBytes(*second);
    // The weights are not looked at, so an index naming a missing bone refuses the join even when
    // its weight is zero.
    for (size_t i = 0; i < secondBytes; ++i) {
        const int bone = in[i];
        // Neither the table nor the palette may be read outside its end: a
        // slot the table lacks, or one it marks missing (0xFF) or cannot
        // express as a signed byte, refuses the join.
        if (bone < 0 || static_cast<size_t>(bone) >= table.size())
            return nullptr;
        // Read as a signed byte, 0xFF becomes -1 and slot 200 becomes -56, so the test for a
        // negative slot catches both.
        const int slot = static_cast<signed char>(table[static_cast<size_t>(bone)]);
        if (slot < 0 || slot > s_LargestBoneSlot)
            return nullptr;
        out[firstBytes + i] = static_cast<signed char>(slot);
    }
    return joined;
}

// Joins two arrays whose component types or scales may differ by turning both into floats with
// their scale and bias applied. The result needs neither when it is drawn. Only the component
// counts must agree.
boost::intrusive_ptr<VertexArray> ConcatVertexArrays(const boost::intrusive_ptr<VertexArray>& first,
                                                     const float* firstScaleBias,
                                                     const boost::intrusive_ptr<VertexArray>& second,
                                                     const float* secondScaleBias)
{
    if (!first || !second || first->GetComponentCount() != second->GetComponentCount())
        return nullptr;
    ArrayPtr joined = NewArray(static_cast<int64_t>(first->GetVertexCount()) + second->GetVertexCount(),
                               first->GetComponentCount(), VertexArray::FLOAT);
    if (!joined)
        return nullptr;
    float* out = static_cast<float*>(joined->GetData());
    ApplyScaleAndBias(out, first, firstScaleBias);
    // The second part starts after the first's floats, so the step is vertices times components,
    // not bytes.
    ApplyScaleAndBias(out + static_cast<size_t>(first->GetVertexCount()) * first->GetComponentCount(), second,
                      secondScaleBias);
    return joined;
}

// Writes the array as floats with scale and bias applied. The output must have room for the vertex
// count times the component count. Without a scaleBias the values are written as read; without
// vertices nothing is written.
void ApplyScaleAndBias(float* out, const boost::intrusive_ptr<VertexArray>& array, const float* scaleBias)
{
    if (!out || !array || array->GetVertexCount() <= 0)
        return;
    const int vertexCount = array->GetVertexCount();
    const int components = array->GetComponentCount();
    array->Get(0, vertexCount, out);
    if (!scaleBias)
        return;
    // There are only three biases, so a fourth component is left as read. With a scale of 0.5 and
    // a bias of 10, a stored 4 becomes 12.
    const int scaled = std::min(components, 3);
    for (int v = 0; v < vertexCount; ++v) {
        float* vertex = out + static_cast<size_t>(v) * components;
        for (int c = 0; c < scaled; ++c)
            vertex[c] = scaleBias[0] * vertex[c] + scaleBias[1 + c];
    }
}

// Builds a new buffer with the second's vertices behind the first's. Positions are required on
// both sides. Texture coordinates, bone influences and normals are carried over only where both
// have them, and an attribute that both have but that cannot be joined refuses the whole join.
boost::intrusive_ptr<VertexBuffer> ConcatVertexBuffers(const boost::intrusive_ptr<VertexBuffer>& first,
                                                       const boost::intrusive_ptr<VertexBuffer>& second,
                                                       const BoneRemapTable* remap)
{
    if (!first || !second)
        return nullptr;
    float firstScaleBias[4];
    float secondScaleBias[4];
    ArrayPtr firstPositions(first->GetPositions(firstScaleBias));
    ArrayPtr secondPositions(second->GetPositions(secondScaleBias));
    if (!firstPositions || !secondPositions)
        return nullptr;

    // Entries alternate between first and second, and the loop below picks the buffer to compare
    // with by odd or even position. A further attribute to be joined needs its pair here, in that
    // order.
    const VertexArray* joinedArrays[] = {
        first->GetPositions(nullptr),  second->GetPositions(nullptr),  first->GetSkinIndices(),
        second->GetSkinIndices(),      first->GetSkinWeights(),        second->GetSkinWeights(),
        first->GetNormals(),           second->GetNormals(),           first->GetTexCoords(0, nullptr),
        second->GetTexCoords(0, nullptr), first->GetTexCoords(1, nullptr), second->GetTexCoords(1, nullptr),
        first->GetTexCoords(2, nullptr), second->GetTexCoords(2, nullptr),
    };
    for (size_t i = 0; i < sizeof(joinedArrays) / sizeof(joinedArrays[0]); ++i) {
        if (!MatchesBuffer(joinedArrays[i], i % 2 == 0 ? *first : *second))
            return nullptr;
    }

    boost::intrusive_ptr<VertexBuffer> joined(new (std::nothrow) VertexBuffer());
    if (!joined)
        return nullptr;
    ArrayPtr positions = ConcatVertexArrays(firstPositions, firstScaleBias, secondPositions, secondScaleBias);
    if (!positions)
        return nullptr;
    // The positions already have their scale and bias worked in, so the buffer gets a scale of 1
    // and no bias; passing the old ones on would apply them twice.
    joined->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));

    for (int unit = 0; unit < VertexBuffer::s_TextureUnitCount; ++unit) {
        // The two scale and bias arrays are reused for each unit. The positions no longer need
        // them, as their values were applied above.
        ArrayPtr firstUnit(first->GetTexCoords(unit, firstScaleBias));
        ArrayPtr secondUnit(second->GetTexCoords(unit, secondScaleBias));
        if (!firstUnit || !secondUnit)
            continue;
        ArrayPtr coordinates = ConcatVertexArrays(firstUnit, firstScaleBias, secondUnit, secondScaleBias);
        if (!coordinates)
            return nullptr;
        joined->SetTexCoords(unit, coordinates.get(), 1.0f, static_cast<const float*>(nullptr));
    }

    if (first->GetSkinIndices() && second->GetSkinIndices()) {
        ArrayPtr firstIndices(first->GetSkinIndices());
        ArrayPtr secondIndices(second->GetSkinIndices());
        // Without a table the second's bone indices are kept, which is right only when both
        // buffers refer to the same palette.
        ArrayPtr indices = remap ? ConcatVertexArrays(firstIndices, secondIndices, *remap)
                                 : ConcatVertexArrays(firstIndices, secondIndices);
        // A side without weights makes this join return null, and the whole merge is then refused.
        ArrayPtr weights = ConcatVertexArrays(ArrayPtr(first->GetSkinWeights()), ArrayPtr(second->GetSkinWeights()));
        if (!indices || !weights)
            return nullptr;
        joined->SetBoneInfluences(indices.get(), weights.get());
    }

    // Normals are joined as stored, so both sides need the same component type and count.
    if (first->GetNormals() && second->GetNormals()) {
        ArrayPtr normals = ConcatVertexArrays(ArrayPtr(first->GetNormals()), ArrayPtr(second->GetNormals()));
        if (!normals)
            return nullptr;
        joined->SetNormals(normals.get());
    }
    return joined;
}

// Adds the source's vertices, submeshes and skeleton to the target and returns that same target,
// or null when the merge is refused. The source is only read, and what the target receives from it
// are copies.
boost::intrusive_ptr<SkinnedMesh> MergeSkinnedMeshes(const boost::intrusive_ptr<SkinnedMesh>& target,
                                                     const boost::intrusive_ptr<SkinnedMesh>& source, bool boxFit)
{
    // Everything is built and checked first; the target changes only once
    // nothing can fail any more.
    if (!target || !source || target == source)
        return nullptr;
    boost::intrusive_ptr<VertexBuffer> targetVertices(target->GetVertexBuffer());
    boost::intrusive_ptr<VertexBuffer> sourceVertices(source->GetVertexBuffer());
    if (!targetVertices || !sourceVertices)
        return nullptr;
    // Joined without bones on one side, the result would lose its skinning.
    if (!targetVertices->GetSkinIndices() || !targetVertices->GetSkinWeights() || !sourceVertices->GetSkinIndices() ||
        !sourceVertices->GetSkinWeights())
        return nullptr;

    // The source's vertices begin here in the joined buffer. With 200 target vertices, source
    // index 5 becomes 205, and a merge that pushes an index above 65535 is refused.
    const int offset = targetVertices->GetVertexCount();
    // A source bone unknown to the target does not refuse the merge by itself; only a vertex index
    // that refers to it does.
    const BoneRemapTable table = GetBoneMap(target, source);
    boost::intrusive_ptr<VertexBuffer> joined = ConcatVertexBuffers(targetVertices, sourceVertices, &table);
    if (!joined)
        return nullptr;

    if (boxFit) {
        // These start as the identity because BoxFit leaves them alone for an empty array, and
        // they are passed on all the same.
        float positionScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        float texCoordScaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        VertexArray* texCoords = joined->GetTexCoords(0, nullptr);
        // The texture unit keeps only an s and t bias.
        if (!texCoords || texCoords->GetComponentCount() != 2)
            return nullptr;
        ArrayPtr positions = BoxFit(joined->GetPositions(nullptr), positionScaleBias);
        ArrayPtr fittedTexCoords = BoxFit(texCoords, texCoordScaleBias);
        if (!positions || !fittedTexCoords)
            return nullptr;
        joined->SetPositions(positions.get(), positionScaleBias[0], positionScaleBias + 1);
        joined->SetTexCoords(0, fittedTexCoords.get(), texCoordScaleBias[0], texCoordScaleBias + 1);
    }

    // The finished copies wait here, so a failure at a later submesh discards them and leaves the
    // target unchanged.
    vnstl::vector<midp::ReferenceCountedPointer<Submesh>> submeshes;
    for (int i = 0; i < source->GetSubmeshCount(); ++i) {
        Submesh* submesh = source->GetSubmesh(i);
        if (!submesh)
            continue;
        // Morph targets hold the source's vertices alone; on the joined
        // vertices they would be read at the wrong places or past their end.
        if (submesh->GetMorphTargetCount() > 0)
            return nullptr;
        IndexBufferPtr indices;
        // A submesh without an index buffer is still copied and stays without one.
        if (IndexBuffer* own = submesh->GetIndexBuffer(0)) {
            indices = DuplicateOffsetIndexBuffer(IndexBufferPtr(own), offset);
            if (!indices)
                return nullptr;
        }
        midp::ReferenceCountedPointer<Submesh> copy(::m3g::m3g_cast<Submesh>(submesh->Duplicate(nullptr)));
        if (!copy)
            return nullptr;
        // The duplicate must not keep the source's own indices: on the joined buffer they would
        // pick out the target's vertices.
        copy->SetIndexBuffer(indices.get());
        // Coarser levels index the same vertices and move with them.
        for (int level = 0; level < copy->GetLODCount(); ++level) {
            // GetIndexBuffer counts the finest level as 0 while SetLOD numbers only the coarser
            // ones, so level 0 here is index buffer 1.
            IndexBuffer* coarse = copy->GetIndexBuffer(level + 1);
            if (!coarse)
                continue;
            IndexBufferPtr moved = DuplicateOffsetIndexBuffer(IndexBufferPtr(coarse), offset);
            if (!moved)
                return nullptr;
            copy->SetLOD(level, moved.get());
        }
        submeshes.push_back(copy);
    }

    // The larger vertex buffer goes in before the submeshes whose indices reach into its new part.
    // The target's own submeshes stay valid because its vertices keep their places at the front.
    target->SetVertexBuffer(joined.get());
    for (const midp::ReferenceCountedPointer<Submesh>& copy : submeshes)
        target->AddSubmesh(copy);
    // Merged by name, so same-named groups are joined, not doubled. The target's bone palette is
    // not extended by this step.
    MergeGroupsInto(target->GetSkeleton(), source->GetSkeleton());
    return target;
}

} // namespace MeshUtil
} // namespace m3g
} // namespace qf
