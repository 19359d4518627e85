// Tests of model assembly: quantisation values, bone maps, joined index and
// vertex data, merged skinned meshes and group trees (and the merges that
// must be refused with the target untouched), moved animation groups and
// unshared animation tracks of a duplicated model.
#include "qf/m3g/MeshUtil.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace MeshUtil = qf::m3g::MeshUtil;
using m3g::AnimationController;
using m3g::AnimationTrack;
using m3g::Appearance;
using m3g::AppearanceBase;
using m3g::Group;
using m3g::IndexBuffer;
using m3g::KeyframeSequence;
using m3g::Mesh;
using m3g::Node;
using m3g::SkinnedMesh;
using m3g::Submesh;
using m3g::VertexArray;
using m3g::VertexBuffer;
// The reference count lives in the object itself, so a bare pointer that something else already
// holds can be wrapped in another Ptr without a second owner appearing. The merge of a tree into
// its own child below relies on this.
template <class T>
using Ptr = boost::intrusive_ptr<T>;

// The vertex count is the number of values divided by the component count, so six values of 3
// components make 2 vertices. The division drops a remainder: value lists must be a whole multiple
// of the component count, or their tail is left out.
Ptr<VertexArray> NewArray(size_t values, int components, int type)
{
    return Ptr<VertexArray>(new VertexArray(static_cast<int>(values) / components, components, type));
}

Ptr<VertexArray> FloatArray(int components, const std::vector<float>& values)
{
    Ptr<VertexArray> array = NewArray(values.size(), components, VertexArray::FLOAT);
    array->Set(0, array->GetVertexCount(), values.data());
    return array;
}

// Signed bytes let the bone tests write -1 as an index as well as the usable slots 0 to 127.
Ptr<VertexArray> ByteArray(int components, const std::vector<signed char>& values)
{
    Ptr<VertexArray> array = NewArray(values.size(), components, VertexArray::BYTE);
    array->Set(0, array->GetVertexCount(), values.data());
    return array;
}

// The values go through a midp::array because shorts are set here with the overload that takes
// one, where floats and bytes are passed as plain pointers.
Ptr<VertexArray> ShortArray(int components, const std::vector<short>& values)
{
    Ptr<VertexArray> array = NewArray(values.size(), components, VertexArray::SHORT);
    midp::array<short> source(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        source[static_cast<int>(i)] = values[i];
    array->Set(0, array->GetVertexCount(), source);
    return array;
}

// Returns the stored components converted to float, without any scale or bias. One comparison
// therefore serves byte, short and float arrays, and tests of quantised data must decode the
// result themselves.
std::vector<float> Floats(const VertexArray& array)
{
    std::vector<float> values(static_cast<size_t>(array.GetVertexCount() * array.GetComponentCount()));
    array.Get(0, array.GetVertexCount(), values.data());
    return values;
}

// Works out the primitive count from the indices: two per line, three for anything else. Four
// indices of type LINES are 2 lines, while four of type TRIANGLES give 4 / 3 = 1, which only the
// strip cases use, and they set strip lengths afterwards.
Ptr<IndexBuffer> List(const std::vector<int>& indices, int type = IndexBuffer::TRIANGLES)
{
    midp::array<int> values(static_cast<int>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        values[static_cast<int>(i)] = indices[i];
    const int perPrimitive = type == IndexBuffer::LINES ? 2 : 3;
    return Ptr<IndexBuffer>(new IndexBuffer(type, static_cast<int>(indices.size()) / perPrimitive, values, true));
}

std::vector<int> Indices(const IndexBuffer& buffer)
{
    std::vector<int> indices;
    for (int i = 0; i < buffer.GetIndices().Length(); ++i)
        indices.push_back(buffer.GetIndices()[i]);
    return indices;
}

// Each pair is a first vertex and a count, not a first and a last vertex: {0, 15} covers vertices
// 0 to 14.
std::vector<std::pair<int, int>> Ranges(const IndexBuffer& buffer)
{
    std::vector<std::pair<int, int>> ranges;
    for (const IndexBuffer::IndexRange& range : buffer.GetIndexRanges())
        ranges.emplace_back(range.m_FirstVertex, range.m_VertexCount);
    return ranges;
}

// With a parent, the new group is attached to it and the returned pointer is just a way to reach
// it. Without one, the caller has to hand the group to a Ptr, a mesh or another group that keeps
// it.
Group* NamedGroup(const char* name, Group* parent = nullptr)
{
    Group* group = new Group();
    group->SetName(name);
    if (parent)
        parent->AddChild(group);
    return group;
}

// Looks at direct children only and returns the first match, or null. Finding a bone this way
// therefore also proves which parent it hangs from.
Node* ChildNamed(const Group& group, const std::string& name)
{
    for (int i = 0; i < group.GetChildCount(); ++i) {
        if (group.GetChild(i)->GetName().c_str() == name)
            return group.GetChild(i);
    }
    return nullptr;
}

// The expected numbers follow from the box of the points. Its sides are 2, 2 and 4, so the longest
// one, 4, is spread over 65500 steps for all axes, and the bias is the box centre (0, 1, 2).
TEST(MeshUtilBoxFit, QuantisesAroundTheBoxCentre)
{
    Ptr<VertexArray> points = FloatArray(3, {-1, 0, 0, 1, 2, 4});
    float scaleBias[4] = {};
    Ptr<VertexArray> fitted = MeshUtil::BoxFit(points.get(), scaleBias);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetComponentType(), VertexArray::SHORT);
    EXPECT_FLOAT_EQ(scaleBias[0], 4.0f / 65500.0f);
    EXPECT_EQ(std::vector<float>(scaleBias + 1, scaleBias + 4), (std::vector<float>{0, 1, 2}));
    std::vector<short> raw(6);
    fitted->Get(0, 2, raw.data());
    // For x, (-1 - 0) / (4 / 65500) = -16375; for z, (0 - 2) / (4 / 65500) = -32750. Only the
    // longest side uses the full span, because the axes share one scale.
    EXPECT_EQ(raw, (std::vector<short>{-16375, -16375, -32750, 16375, 16375, 32750}));

    // Decoding with the vertex buffer's rule restores each value within half a step.
    Ptr<VertexArray> uneven = FloatArray(2, {0.1f, -3.7f, 12.25f, 0.0f, 5.5f, 1.3f});
    Ptr<VertexArray> quantised = MeshUtil::BoxFit(uneven.get(), scaleBias);
    ASSERT_TRUE(quantised);
    // The first fit left a z bias of 2 in this entry, so a 0 here shows that fitting two
    // components writes it and does not merely skip it.
    EXPECT_EQ(scaleBias[3], 0.0f);
    const std::vector<float> original = Floats(*uneven);
    const std::vector<float> decoded = Floats(*quantised);
    // Rounding to the nearest step costs up to 0.5 of the scale; the extra 0.01 leaves room for
    // float arithmetic. With two components per vertex, i % 2 selects the x or the y bias.
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_NEAR(decoded[i] * scaleBias[0] + scaleBias[1 + i % 2], original[i], scaleBias[0] * 0.51f) << i;
}

TEST(MeshUtilBoxFit, EdgeArrays)
{
    // One point: no extent, every value 0 and scale 0.
    float scaleBias[4] = {-1, -1, -1, -1};
    Ptr<VertexArray> single = MeshUtil::BoxFit(FloatArray(3, {2, 3, 4}).get(), scaleBias);
    ASSERT_TRUE(single);
    EXPECT_EQ(Floats(*single), (std::vector<float>{0, 0, 0}));
    // The output starts at -1 throughout, so each entry is seen to be written. A scale of 0 still
    // decodes correctly, since 0 * 0 + 2 gives back x = 2, and the fit must avoid dividing by that
    // zero extent.
    EXPECT_EQ(std::vector<float>(scaleBias, scaleBias + 4), (std::vector<float>{0, 2, 3, 4}));

    // No vertices: the array itself, the output untouched.
    Ptr<VertexArray> empty(new VertexArray(0, 3, VertexArray::FLOAT));
    float untouched[4] = {7, 7, 7, 7};
    // Comparing the pointers checks that the very same array comes back. A caller has to allow for
    // a result that is still in the source's component type and for a scaleBias that holds
    // whatever it held before.
    EXPECT_EQ(MeshUtil::BoxFit(empty.get(), untouched), empty);
    EXPECT_EQ(std::vector<float>(untouched, untouched + 4), (std::vector<float>{7, 7, 7, 7}));

    EXPECT_FALSE(MeshUtil::BoxFit(nullptr, scaleBias));
    EXPECT_FALSE(MeshUtil::BoxFit(FloatArray(4, {1, 2, 3, 4}).get(), scaleBias));
    EXPECT_FALSE(MeshUtil::BoxFit(FloatArray(1, {1, 2}).get(), scaleBias));
}

// Builds a target whose palette follows the skeleton and a source whose palette is ordered by
// hand, so that a table which merely copied slot numbers would fail.
TEST(MeshUtilBones, MapsSourceSlotsToTargetSlotsByName)
{
    Group* root = NamedGroup("J_Root");
    NamedGroup("J_Head", NamedGroup("J_Spine", root));
    Ptr<SkinnedMesh> target(new SkinnedMesh(root, true)); // J_Root, J_Spine, J_Head
    const MeshUtil::BoneNameMap names = MeshUtil::GetBoneNameMap(target);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.at("J_Root"), 0);
    EXPECT_EQ(names.at("J_Spine"), 1);
    EXPECT_EQ(names.at("J_Head"), 2);

    Group* sourceRoot = NamedGroup("J_Root");
    Group* tail = NamedGroup("J_Tail", sourceRoot);
    Group* head = NamedGroup("J_Head", sourceRoot);
    Ptr<SkinnedMesh> source(new SkinnedMesh(sourceRoot, true));
    // Four slots are made but only 0 to 2 are filled, which leaves slot 3 as the one without a
    // node.
    source->SetBonePaletteSize(4);
    source->SetBonePaletteEntry(0, head);
    source->SetBonePaletteEntry(1, tail);
    source->SetBonePaletteEntry(2, sourceRoot);
    // An unknown name and a slot without a node both get the marker.
    const MeshUtil::BoneRemapTable table = MeshUtil::GetBoneMap(target, source);
    // Source slot 0 is J_Head, slot 2 in the target; slot 1 is J_Tail, which the target lacks;
    // slot 2 is J_Root, slot 0 in the target. The marker 0xFF reads as -1 from a signed char,
    // hence the cast to uint8_t before it is compared with s_NoBone.
    EXPECT_EQ(std::vector<int>(table.begin(), table.end()), (std::vector<int>{2, -1, 0, -1}));
    EXPECT_EQ(static_cast<uint8_t>(table[1]), MeshUtil::s_NoBone);

    // A missing mesh gives a table with no entries, not one full of markers, so callers can tell
    // the two apart by size.
    EXPECT_TRUE(MeshUtil::GetBoneMap(nullptr, source).empty());
    EXPECT_TRUE(MeshUtil::GetBoneNameMap(nullptr).empty());
}

struct IndexJoinCase {
    const char* name;
    Ptr<IndexBuffer> first;
    Ptr<IndexBuffer> second;
    std::vector<std::pair<int, int>> ranges; // empty: the join is refused
};

// Replaces the buffer's ranges with one known range and returns the same buffer, so that a case's
// expected ranges rest on numbers written beside it.
Ptr<IndexBuffer> WithRange(Ptr<IndexBuffer> buffer, int firstVertex, int vertexCount)
{
    buffer->SetIndexRanges({{firstVertex, vertexCount}});
    return buffer;
}

// Runs a table of pairs through ConcatIndexBuffers. Accepted pairs are checked for index order,
// primitive count, type and ranges; refused pairs only for a null result.
TEST(MeshUtilIndexBuffers, ConcatJoinsIndicesAndRanges)
{
    // A single strip of three indices describes the same triangle as a list would. It must still
    // be refused, because the presence of strip lengths decides, not the shape they describe.
    Ptr<IndexBuffer> strips = List({0, 1, 2});
    midp::array<int> lengths(1);
    lengths[0] = 3;
    strips->SetStripLengths(lengths);
    // A range starting at 0 with 10 vertices ends just before vertex 10. One that starts at 10
    // therefore touches it and gives {0, 15}, while one that starts at 20 leaves vertices 10 to 19
    // uncovered and stays separate.
    const IndexJoinCase cases[] = {
        {"touching ranges join", WithRange(List({0, 1, 9}), 0, 10), WithRange(List({10, 14, 12}), 10, 5), {{0, 15}}},
        {"a gap keeps both", WithRange(List({0, 1, 9}), 0, 10), WithRange(List({20, 24, 22}), 20, 5),
         {{0, 10}, {20, 5}}},
        // The union: a range inside the kept one, or before it, never shrinks it.
        {"inner range", WithRange(List({0, 1, 9}), 0, 10), WithRange(List({2, 3, 4}), 2, 3), {{0, 10}}},
        {"earlier range", WithRange(List({10, 11, 14}), 10, 5), WithRange(List({0, 1, 2}), 0, 3), {{0, 15}}},
        {"lines and triangles", List({0, 1}, IndexBuffer::LINES), List({0, 1, 2}), {}},
        {"implicit", Ptr<IndexBuffer>(new IndexBuffer(IndexBuffer::TRIANGLES, 1, 0)), List({0, 1, 2}), {}},
        {"strips", List({0, 1, 2}), strips, {}},
        {"null", List({0, 1, 2}), nullptr, {}},
    };
    for (const IndexJoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<IndexBuffer> joined = MeshUtil::ConcatIndexBuffers(c.first, c.second);
        if (c.ranges.empty()) {
            EXPECT_FALSE(joined);
            continue;
        }
        ASSERT_TRUE(joined);
        // The second buffer's indices are expected exactly as they were. Moving them onto joined
        // vertices is the work of DuplicateOffsetIndexBuffer, so anyone combining the two has to
        // offset first.
        std::vector<int> expected = Indices(*c.first);
        const std::vector<int> second = Indices(*c.second);
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(Indices(*joined), expected);
        // Each accepted case joins two lists of one triangle, so the count is 2 throughout.
        EXPECT_EQ(joined->GetPrimitiveCount(), 2);
        EXPECT_EQ(joined->GetPrimitiveType(), IndexBuffer::TRIANGLES);
        EXPECT_EQ(Ranges(*joined), c.ranges);
    }
}

// The buffer is given as a function, so each case builds its own input when its turn comes. For a
// refused case the type is not looked at, because the loop moves on before reading it.
struct OffsetCase {
    const char* name;
    std::function<Ptr<IndexBuffer>()> make;
    int offset;
    int type;
    std::vector<int> indices; // empty with type 0: refused
};

TEST(MeshUtilIndexBuffers, DuplicateOffsetMovesEveryIndex)
{
    // Turns a plain list into strips by adding strip lengths after construction. The cases below
    // capture this helper by reference, so they must run before the test function returns, as the
    // loop here does.
    auto strips = [](std::vector<int> indices, std::vector<int> lengths, int type) {
        Ptr<IndexBuffer> buffer = List(indices, type);
        midp::array<int> stored(static_cast<int>(lengths.size()));
        for (size_t i = 0; i < lengths.size(); ++i)
            stored[static_cast<int>(i)] = lengths[i];
        buffer->SetStripLengths(stored);
        return buffer;
    };
    // The strip 0, 1, 2, 3 becomes triangles (0, 1, 2) and (2, 1, 3); the second swaps its first
    // two corners to keep the winding, and adding 10 gives 10, 11, 12, 12, 11, 13. The implicit
    // run of 2 triangles from vertex 5 covers 5 to 10 and moves to 6 to 11. The refusals sit right
    // at the limits: 65535 + 1 and 0 - 1.
    const OffsetCase cases[] = {
        {"list", [] { return List({0, 1, 2}); }, 100, IndexBuffer::TRIANGLES, {100, 101, 102}},
        {"strip collapsed", [&] { return strips({0, 1, 2, 3}, {4}, IndexBuffer::TRIANGLES); }, 10,
         IndexBuffer::TRIANGLES, {10, 11, 12, 12, 11, 13}},
        {"implicit run", [] { return Ptr<IndexBuffer>(new IndexBuffer(IndexBuffer::TRIANGLES, 2, 5)); }, 1,
         IndexBuffer::TRIANGLES, {6, 7, 8, 9, 10, 11}},
        // Drawn as triangles, a list of lines would be read past its end.
        {"lines keep their type", [] { return List({0, 1, 1, 2}, IndexBuffer::LINES); }, 3, IndexBuffer::LINES,
         {3, 4, 4, 5}},
        {"past 16 bits", [] { return List({0, 1, 65535}); }, 1, 0, {}},
        {"below 0", [] { return List({0, 1, 2}); }, -1, 0, {}},
        {"line strips", [&] { return strips({0, 1, 2}, {3}, IndexBuffer::LINES); }, 0, 0, {}},
        {"implicit run past 16 bits",
         [] { return Ptr<IndexBuffer>(new IndexBuffer(IndexBuffer::TRIANGLES, 1000000, 0)); }, 0, 0, {}},
        {"null", [] { return Ptr<IndexBuffer>(); }, 0, 0, {}},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<IndexBuffer> source = c.make();
        Ptr<IndexBuffer> moved = MeshUtil::DuplicateOffsetIndexBuffer(source, c.offset);
        if (c.indices.empty()) {
            EXPECT_FALSE(moved);
            continue;
        }
        ASSERT_TRUE(moved);
        // The result has to be a separate buffer: submeshes of the source mesh go on using the
        // original after a merge.
        EXPECT_NE(moved, source);
        EXPECT_EQ(Indices(*moved), c.indices);
        EXPECT_EQ(moved->GetPrimitiveType(), c.type);
        const int perPrimitive = c.type == IndexBuffer::LINES ? 2 : 3;
        EXPECT_EQ(moved->GetPrimitiveCount(), static_cast<int>(c.indices.size()) / perPrimitive);
        // Checked with ASSERT because the next line reads entry 0. The range must start at the
        // smallest index after the offset: the collapsed strip starts at 10, not at 0.
        ASSERT_EQ(moved->GetIndexRanges().size(), 1u);
        EXPECT_EQ(moved->GetIndexRanges()[0].m_FirstVertex, *std::min_element(c.indices.begin(), c.indices.end()));
    }
}

TEST(MeshUtilVertexArrays, PlainJoinNeedsOneLayout)
{
    Ptr<VertexArray> joined = MeshUtil::ConcatVertexArrays(ShortArray(2, {1, 2, 3, 4}), ShortArray(2, {-5, 6}));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetComponentType(), VertexArray::SHORT);
    EXPECT_EQ(Floats(*joined), (std::vector<float>{1, 2, 3, 4, -5, 6}));

    // Both arrays hold two values, but one is a single vertex of 2 components and the other two
    // vertices of 1. Equal data sizes are not enough to join them.
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(ShortArray(2, {1, 2}), ShortArray(1, {1, 2})));
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(ShortArray(2, {1, 2}), FloatArray(2, {1, 2})));
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(ShortArray(2, {1, 2}), nullptr));
}

// Checks that the remap applies to the second array alone and that one bad byte refuses the whole
// join. Otherwise vertices would be skinned to a slot that does not exist.
TEST(MeshUtilVertexArrays, RemappedBonesNeverNameAMissingSlot)
{
    const MeshUtil::BoneRemapTable table = {2, 0, static_cast<char>(0xFF)};
    Ptr<VertexArray> first = ByteArray(2, {1, 1});
    Ptr<VertexArray> joined = MeshUtil::ConcatVertexArrays(first, ByteArray(2, {0, 1, 1, 0}), table);
    ASSERT_TRUE(joined);
    // The first array's 1, 1 passes through, although the table would turn 1 into 0, because its
    // indices already refer to the target's palette. The second's 0, 1, 1, 0 becomes 2, 0, 0, 2.
    EXPECT_EQ(Floats(*joined), (std::vector<float>{1, 1, 2, 0, 0, 2}));

    struct Refused {
        const char* name;
        std::vector<signed char> bones;
    };
    // Each case begins with the valid slot 0 and fails on its second byte, so checking only the
    // first bone of a vertex would not be enough. The table has three entries, which makes 3 the
    // first slot beyond it.
    const Refused refused[] = {
        {"slot marked missing", {0, 2}},
        {"slot beyond the table", {0, 3}},
        {"negative slot", {0, -1}},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MeshUtil::ConcatVertexArrays(first, ByteArray(2, c.bones), table));
    }
    // The entry 200 is not the 0xFF marker, yet it lies above 127 and would turn negative in a
    // signed byte array, so it is refused as well.
    const MeshUtil::BoneRemapTable beyondSignedBytes = {static_cast<char>(200)};
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(first, ByteArray(2, {0, 0}), beyondSignedBytes));
    // The values 0, 0 would map without trouble; the component type alone causes the refusal.
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(first, ShortArray(2, {0, 0}), table));
}

TEST(MeshUtilVertexArrays, ScaleAndBiasDecodeToFloats)
{
    const float firstScaleBias[4] = {2, 10, 20, 30};
    const float secondScaleBias[4] = {0.5f, -1, -2, -3};
    Ptr<VertexArray> joined = MeshUtil::ConcatVertexArrays(ShortArray(3, {1, 2, 3}), firstScaleBias,
                                                           ByteArray(3, {4, 6, 8}), secondScaleBias);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetComponentType(), VertexArray::FLOAT);
    // The first vertex decodes as 2 * 1 + 10, 2 * 2 + 20 and 2 * 3 + 30, the second as 0.5 * 4 -
    // 1, 0.5 * 6 - 2 and 0.5 * 8 - 3. Using one array's scale and bias for both would change the
    // second vertex.
    EXPECT_EQ(Floats(*joined), (std::vector<float>{12, 24, 36, 1, 1, 1}));
    EXPECT_FALSE(MeshUtil::ConcatVertexArrays(ShortArray(3, {1, 2, 3}), firstScaleBias, ShortArray(2, {1, 2}),
                                              secondScaleBias));

    // The fourth component keeps its value.
    std::vector<float> out(4);
    MeshUtil::ApplyScaleAndBias(out.data(), FloatArray(4, {1, 1, 1, 1}), firstScaleBias);
    EXPECT_EQ(out, (std::vector<float>{12, 22, 32, 1}));
}

// Wraps positions in a vertex buffer, the minimum that ConcatVertexBuffers accepts. The tests pass
// scale 1 and a null bias when the stored values are already the real ones.
Ptr<VertexBuffer> Buffer(Ptr<VertexArray> positions, float scale, const float* bias)
{
    Ptr<VertexBuffer> buffer(new VertexBuffer());
    buffer->SetPositions(positions.get(), scale, bias);
    return buffer;
}

// The two buffers store the same kinds of data in different encodings, so the test shows which
// ones are decoded to floats, which are joined as they are and which are dropped.
TEST(MeshUtilVertexBuffers, JoinsWhatBothBuffersHave)
{
    const float bias[3] = {1, 1, 1};
    Ptr<VertexBuffer> first = Buffer(FloatArray(3, {0, 0, 0, 1, 1, 1}), 1, nullptr);
    Ptr<VertexBuffer> second = Buffer(ShortArray(3, {2, 2, 2}), 3, bias);
    const float texBias[2] = {0.5f, 0.25f};
    first->SetTexCoords(0, FloatArray(2, {0, 0, 1, 1}).get(), 1, nullptr);
    second->SetTexCoords(0, ShortArray(2, {1, 2}).get(), 0.5f, texBias);
    first->SetTexCoords(1, FloatArray(2, {0, 0, 1, 1}).get(), 1, nullptr); // only in the first
    first->SetNormals(ByteArray(3, {0, 0, 127, 0, 127, 0}).get());
    second->SetNormals(ByteArray(3, {127, 0, 0}).get());
    first->SetColors(ByteArray(3, {1, 2, 3, 4, 5, 6}).get());
    second->SetColors(ByteArray(3, {1, 2, 3}).get());
    first->SetBoneInfluences(ByteArray(1, {0, 1}).get(), ByteArray(1, {127, 127}).get());
    second->SetBoneInfluences(ByteArray(1, {1}).get(), ByteArray(1, {100}).get());

    // The second buffer's only bone index is 1, which this table turns into 0. The first buffer
    // also uses index 1, which has to stay 1.
    const MeshUtil::BoneRemapTable table = {5, 0};
    Ptr<VertexBuffer> joined = MeshUtil::ConcatVertexBuffers(first, second, &table);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetVertexCount(), 3);
    float scaleBias[4];
    // The second position is 3 * 2 + 1 = 7 on each axis. Since the scale and bias are now part of
    // the values, the joined buffer must report scale 1 and bias 0, or they would be applied
    // twice.
    EXPECT_EQ(Floats(*joined->GetPositions(scaleBias)), (std::vector<float>{0, 0, 0, 1, 1, 1, 7, 7, 7}));
    EXPECT_EQ(std::vector<float>(scaleBias, scaleBias + 4), (std::vector<float>{1, 0, 0, 0}));
    // The second buffer's coordinates decode as 0.5 * 1 + 0.5 = 1 and 0.5 * 2 + 0.25 = 1.25.
    EXPECT_EQ(Floats(*joined->GetTexCoords(0, scaleBias)), (std::vector<float>{0, 0, 1, 1, 1, 1.25f}));
    EXPECT_EQ(scaleBias[0], 1.0f);
    // Only the first buffer has unit 1. Keeping it would leave the second buffer's vertices
    // without coordinates, so the unit is dropped and the join still succeeds.
    EXPECT_EQ(joined->GetTexCoords(1, nullptr), nullptr);
    EXPECT_EQ(Floats(*joined->GetNormals()), (std::vector<float>{0, 0, 127, 0, 127, 0, 127, 0, 0}));
    EXPECT_EQ(Floats(*joined->GetSkinIndices()), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(Floats(*joined->GetSkinWeights()), (std::vector<float>{127, 127, 100}));
    // Colours are not carried over even though both buffers have them, so a caller that needs them
    // has to join them itself.
    EXPECT_EQ(joined->GetColors(), nullptr);

    // Without a table the bone indices are joined as they are.
    Ptr<VertexBuffer> plain = MeshUtil::ConcatVertexBuffers(first, second, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Floats(*plain->GetSkinIndices()), (std::vector<float>{0, 1, 1}));

    // An array shorter than its buffer would shift the second buffer's vertices.
    first->SetNormals(ByteArray(3, {0, 0, 127}).get());
    EXPECT_FALSE(MeshUtil::ConcatVertexBuffers(first, second, &table));
    EXPECT_FALSE(MeshUtil::ConcatVertexBuffers(first, Ptr<VertexBuffer>(new VertexBuffer()), nullptr));
}

// A body (the target) and a shirt (the source) skinned to skeletons that
// share J_Root and J_Spine; the shirt's palette lists them the other way round.
struct Outfit {
    // Each mesh gets three vertices, one triangle, texture coordinates and four bone influences
    // per vertex, which is what a merge with or without box fitting needs. The refused cases start
    // from this state and break one thing each.
    Outfit()
    {
        Group* root = NamedGroup("J_Root");
        targetSpine = NamedGroup("J_Spine", root);
        NamedGroup("J_Head", targetSpine);
        body.reset(new SkinnedMesh(root, true)); // J_Root, J_Spine, J_Head
        Ptr<VertexBuffer> bodyVertices = Buffer(FloatArray(3, {0, 0, 0, 1, 0, 0, 0, 1, 0}), 1, nullptr);
        bodyVertices->SetTexCoords(0, FloatArray(2, {0, 0, 1, 0, 0, 1}).get(), 1, nullptr);
        bodyVertices->SetBoneInfluences(ByteArray(4, {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}).get(),
                                        ByteArray(4, {127, 0, 0, 0, 127, 0, 0, 0, 127, 0, 0, 0}).get());
        body->SetVertexBuffer(bodyVertices.get());
        body->AddSubmesh(new Submesh(List({0, 1, 2}).get(), new Appearance()));

        Group* shirtRoot = NamedGroup("J_Root");
        Group* shirtSpine = NamedGroup("J_Spine", shirtRoot);
        NamedGroup("J_Collar", shirtSpine);
        shirt.reset(new SkinnedMesh(shirtRoot, true));
        // Cuts the palette to two slots and then fills them in reverse order. J_Collar stays in
        // the skeleton but has no slot, so the merge can add it to the target without needing a
        // slot for it there.
        shirt->SetBonePaletteSize(2);
        shirt->SetBonePaletteEntry(0, shirtSpine);
        shirt->SetBonePaletteEntry(1, shirtRoot);
        const float bias[3] = {0, 0, 10};
        // With scale 0.5 and a z bias of 10, the stored 2 stands for 1 and each z for 10. The
        // shirt's real corners are (0, 0, 10), (1, 0, 10) and (0, 1, 10), which the merge tests
        // expect after the body's three.
        shirtVertices = Buffer(ShortArray(3, {0, 0, 0, 2, 0, 0, 0, 2, 0}), 0.5f, bias);
        shirtVertices->SetTexCoords(0, FloatArray(2, {0.5f, 0.5f, 1, 0.5f, 0.5f, 1}).get(), 1, nullptr);
        // The last vertex splits its weight between both slots, 64 + 63 = 127, so more than the
        // first influence has to be remapped correctly.
        shirtVertices->SetBoneInfluences(ByteArray(4, {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}).get(),
                                         ByteArray(4, {127, 0, 0, 0, 127, 0, 0, 0, 64, 63, 0, 0}).get());
        shirt->SetVertexBuffer(shirtVertices.get());
        shirtAppearance = new Appearance();
        shirt->AddSubmesh(new Submesh(List({0, 2, 1}).get(), shirtAppearance.get()));
    }

    Ptr<SkinnedMesh> body;
    Ptr<SkinnedMesh> shirt;
    Ptr<VertexBuffer> shirtVertices;
    Ptr<Appearance> shirtAppearance;
    // A bare pointer into the body's skeleton, valid as long as the body keeps that skeleton.
    // Through it the tests see whether the merge changed the original bones.
    Group* targetSpine = nullptr;
};

TEST(MeshUtilMergeSkinnedMeshes, FoldsTheSourceIntoTheTarget)
{
    Outfit outfit;
    ASSERT_EQ(MeshUtil::MergeSkinnedMeshes(outfit.body, outfit.shirt, false), outfit.body);

    VertexBuffer* vertices = outfit.body->GetVertexBuffer();
    EXPECT_EQ(vertices->GetVertexCount(), 6);
    EXPECT_EQ(Floats(*vertices->GetPositions(nullptr)),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 10, 1, 0, 10, 0, 1, 10}));
    // Shirt slot 0 is J_Spine (body slot 1), slot 1 is J_Root (body slot 0).
    EXPECT_EQ(Floats(*vertices->GetSkinIndices()),
              (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1}));

    ASSERT_EQ(outfit.body->GetSubmeshCount(), 2);
    Submesh* added = outfit.body->GetSubmesh(1);
    EXPECT_NE(added, outfit.shirt->GetSubmesh(0));
    // The shirt's triangle 0, 2, 1 is moved by the body's 3 vertices to 3, 5, 4, which keeps its
    // corner order and so the side it faces.
    EXPECT_EQ(Indices(*added->GetIndexBuffer()), (std::vector<int>{3, 5, 4}));
    EXPECT_NE(added->GetAppearance(), nullptr);
    // The appearance is copied too, so a later change to the merged mesh's material does not reach
    // the shirt.
    EXPECT_NE(added->GetAppearance(), outfit.shirtAppearance.get());
    EXPECT_EQ(added->GetParentMesh(), outfit.body.get());

    // The shirt's skeleton fused by name: no second J_Spine, J_Collar added.
    EXPECT_EQ(outfit.body->GetSkeleton()->GetChildCount(), 1);
    // J_Collar has to land below the body's own J_Spine, the node its vertices already follow.
    // Under a second spine it would not move with the body.
    EXPECT_NE(ChildNamed(*outfit.targetSpine, "J_Collar"), nullptr);
    EXPECT_NE(ChildNamed(*outfit.targetSpine, "J_Head"), nullptr);
    // The palette is not extended, and the source is left as it was.
    EXPECT_EQ(outfit.body->GetBonePaletteSize(), 3);
    EXPECT_EQ(outfit.shirt->GetVertexBuffer(), outfit.shirtVertices.get());
    EXPECT_EQ(outfit.shirt->GetSubmeshCount(), 1);
}

TEST(MeshUtilMergeSkinnedMeshes, BoxFitQuantisesPositionsAndTexCoords)
{
    Outfit outfit;
    ASSERT_TRUE(MeshUtil::MergeSkinnedMeshes(outfit.body, outfit.shirt, true));
    VertexBuffer* vertices = outfit.body->GetVertexBuffer();
    float scaleBias[4];
    VertexArray* positions = vertices->GetPositions(scaleBias);
    EXPECT_EQ(positions->GetComponentType(), VertexArray::SHORT);
    // The joined box is 1 by 1 by 10, so z sets the scale and the centre is (0.5, 0.5, 5). An x of
    // 0 is stored as about -0.5 / (10 / 65500) = -3275, while z reaches 32750. The fit has to
    // follow the join, because only then is the common box known.
    EXPECT_FLOAT_EQ(scaleBias[0], 10.0f / 65500.0f);
    EXPECT_EQ(std::vector<float>(scaleBias + 1, scaleBias + 4), (std::vector<float>{0.5f, 0.5f, 5}));
    const std::vector<float> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 10, 1, 0, 10, 0, 1, 10};
    const std::vector<float> raw = Floats(*positions);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(raw[i] * scaleBias[0] + scaleBias[1 + i % 3], expected[i], scaleBias[0]) << i;

    VertexArray* texCoords = vertices->GetTexCoords(0, scaleBias);
    EXPECT_EQ(texCoords->GetComponentType(), VertexArray::SHORT);
    // Texture coordinates get a fit of their own: both axes run from 0 to 1, which gives a much
    // finer step than the positions have.
    EXPECT_FLOAT_EQ(scaleBias[0], 1.0f / 65500.0f);
    EXPECT_EQ(std::vector<float>(scaleBias + 1, scaleBias + 4), (std::vector<float>{0.5f, 0.5f, 0}));
    const std::vector<float> expectedCoordinates = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f, 1, 0.5f, 0.5f, 1};
    const std::vector<float> rawCoordinates = Floats(*texCoords);
    for (size_t i = 0; i < expectedCoordinates.size(); ++i)
        EXPECT_NEAR(rawCoordinates[i] * scaleBias[0] + scaleBias[1 + i % 2], expectedCoordinates[i], scaleBias[0]) << i;
}

// The damage function changes a freshly built Outfit so that one requirement of the merge no
// longer holds; boxFit is the argument passed on, as one case is refused only because fitting was
// asked for.
struct RefusedMerge {
    const char* name;
    std::function<void(Outfit&)> damage;
    bool boxFit;
};

TEST(MeshUtilMergeSkinnedMeshes, RefusedMergesLeaveTheTargetUnchanged)
{
    // Renaming palette entry 1 takes away the body's match for a slot the shirt's vertices use.
    // Byte 4 is the second vertex's first bone index, and 2 is beyond the shirt's two slots. Index
    // 65534 fits in 16 bits by itself but not after the offset of 3.
    const RefusedMerge cases[] = {
        {"a bone the target lacks",
         [](Outfit& o) { o.shirt->GetBonePalette()[1].m_Node->SetName("J_Tail"); }, false},
        {"a bone index beyond the source palette",
         [](Outfit& o) { static_cast<signed char*>(o.shirtVertices->GetSkinIndices()->GetData())[4] = 2; }, false},
        {"a source without bones",
         [](Outfit& o) {
             Ptr<VertexBuffer> bare = Buffer(FloatArray(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}), 1, nullptr);
             o.shirt->SetVertexBuffer(bare.get());
         },
         false},
        {"a box fit without texture coordinates",
         [](Outfit& o) { o.body->GetVertexBuffer()->SetTexCoords(0, nullptr, 1, nullptr); }, true},
        {"an index past 16 bits", [](Outfit& o) { o.shirt->GetSubmesh(0)->SetIndexBuffer(List({0, 1, 65534}).get()); },
         false},
        {"morph targets", [](Outfit& o) { o.shirt->GetSubmesh(0)->SetMorphTargetCount(1); }, false},
        {"weights of another type",
         [](Outfit& o) {
             o.shirtVertices->SetBoneInfluences(nullptr, FloatArray(4, std::vector<float>(12, 0.25f)).get());
         },
         false},
        {"the same mesh", [](Outfit& o) { o.shirt = o.body; }, false},
        {"no source", [](Outfit& o) { o.shirt.reset(); }, false},
    };
    for (const RefusedMerge& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so that one case's damage cannot carry over and cause the next
        // refusal.
        Outfit outfit;
        c.damage(outfit);
        // Read after the damage, since a case may alter the body as well, and kept as a pointer to
        // see whether the merge swapped the buffer.
        VertexBuffer* before = outfit.body->GetVertexBuffer();
        EXPECT_FALSE(MeshUtil::MergeSkinnedMeshes(outfit.body, outfit.shirt, c.boxFit));
        EXPECT_EQ(outfit.body->GetVertexBuffer(), before);
        EXPECT_EQ(outfit.body->GetSubmeshCount(), 1);
        // J_Head must still be the only child. Together with the two checks before it, this
        // requires the merge to finish every test that can fail before it changes vertices,
        // submeshes or skeleton.
        EXPECT_EQ(outfit.targetSpine->GetChildCount(), 1);
    }
}

TEST(MeshUtilMergeGroups, SameNamedGroupsFuseAndTheRestIsCopied)
{
    Ptr<Group> destination(NamedGroup("Scene"));
    Group* root = NamedGroup("Root", destination.get());
    Mesh* prop = new Mesh();
    prop->SetName("Prop");
    destination->AddChild(prop);

    Ptr<Group> source(NamedGroup("Scene"));
    Group* sourceRoot = NamedGroup("Root", source.get());
    Mesh* body = new Mesh();
    body->SetName("Body");
    sourceRoot->AddChild(body);
    NamedGroup("Prop", source.get()); // a group named like a mesh: copied
    NamedGroup("", source.get());     // unnamed groups never fuse
    NamedGroup("", destination.get());

    MeshUtil::MergeGroups(destination, source);
    // The destination's own Root, Prop and unnamed group keep places 0 to 2. Root absorbs the
    // source's Root, and copies of the source's Prop group and unnamed group follow at 3 and 4,
    // which makes five.
    ASSERT_EQ(destination->GetChildCount(), 5);
    EXPECT_EQ(destination->GetChild(0), root);
    ASSERT_EQ(root->GetChildCount(), 1);
    Node* copied = root->GetChild(0);
    EXPECT_NE(copied, body);
    EXPECT_EQ(copied->GetName(), "Body");
    EXPECT_NE(m3g::m3g_cast<Mesh>(copied), nullptr);
    EXPECT_EQ(destination->GetChild(3)->GetName(), "Prop");
    EXPECT_NE(m3g::m3g_cast<Group>(destination->GetChild(3)), nullptr);
    EXPECT_EQ(destination->GetChild(4)->GetName(), "");
    // The source's Root still has its child, so Body was copied and not moved.
    EXPECT_EQ(sourceRoot->GetChildCount(), 1);

    // Merging a tree into itself, or into a group inside it, ends.
    MeshUtil::MergeGroups(destination, destination);
    EXPECT_EQ(destination->GetChildCount(), 5);
    MeshUtil::MergeGroups(Ptr<Group>(root), destination);
    // Root held only the copied mesh Body, so none of the five children of the destination finds a
    // group to fuse with, and 1 + 5 = 6. The new children land inside the tree being read, so the
    // merge must not go on to copy what it has just added.
    EXPECT_EQ(root->GetChildCount(), 6);
}

// Each call makes a new object. The animation tests compare sequences by address, not by content.
Ptr<KeyframeSequence> Sequence()
{
    return Ptr<KeyframeSequence>(new KeyframeSequence(2, 1, 176));
}

TEST(MeshUtilAnimation, MoveAnimationGroupAppendsTargetsInOrder)
{
    Ptr<Group> source(new Group());
    Ptr<Group> destination(new Group());
    Ptr<Node> a(new Group());
    Ptr<Appearance> b(new Appearance());
    Ptr<KeyframeSequence> first = Sequence();
    Ptr<KeyframeSequence> second = Sequence();
    auto destinationClips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    (*destinationClips)[qf::Symbol("Walk")] = m3g::Animation();
    destination->SetAnimationMap(destinationClips);
    destination->AddAnimationTarget(destination.get(), 256, first.get(), 0);
    // The source gets a clip table of its own, so the check on the destination's table would
    // notice if the move had brought it along or replaced the original.
    source->SetAnimationMap(std::make_shared<m3g::AnimationGroup::AnimationMap>());
    source->AddAnimationTarget(a.get(), 276, first.get(), 1);
    // An appearance is a target that is not a node, so the move has to cope with both kinds of
    // object.
    source->AddAnimationTarget(b.get(), 258, second.get(), 0);

    MeshUtil::MoveAnimationGroup(*destination, *source);
    EXPECT_FALSE(source->HasAnimationGroup());
    const m3g::AnimationGroup* group = destination->GetAnimationGroup();
    EXPECT_EQ(group->GetAnimationMap(), destinationClips);
    ASSERT_EQ(group->GetTargetCount(), 3);
    const struct {
        m3g::Object3D* object;
        int property;
        KeyframeSequence* sequence;
        int skip;
    } expected[] = {
        {destination.get(), 256, first.get(), 0},
        {a.get(), 276, first.get(), 1},
        {b.get(), 258, second.get(), 0},
    };
    for (int i = 0; i < 3; ++i) {
        const m3g::AnimationGroup::Target& target = group->GetTarget(i);
        EXPECT_EQ(target.m_Object, expected[i].object) << i;
        EXPECT_EQ(target.m_Property, expected[i].property) << i;
        EXPECT_EQ(target.m_Sequence.get(), expected[i].sequence) << i;
        EXPECT_EQ(target.m_SkipCount, expected[i].skip) << i;
    }
    EXPECT_EQ(group->GetTarget(1).m_Node, a.get());

    // Nothing to move, or onto itself: nothing changes.
    MeshUtil::MoveAnimationGroup(*destination, *source);
    EXPECT_EQ(destination->GetAnimationGroup()->GetTargetCount(), 3);
    MeshUtil::MoveAnimationGroup(*destination, *destination);
    // Without a check for the same node, the group would take in its own targets and then be
    // removed as the source's. ASSERT stops the test before the count is read from a missing
    // group.
    ASSERT_TRUE(destination->HasAnimationGroup());
    EXPECT_EQ(destination->GetAnimationGroup()->GetTargetCount(), 3);
}

Ptr<AnimationTrack> Track(AnimationController* controller, KeyframeSequence* sequence, int property)
{
    Ptr<AnimationTrack> track(new AnimationTrack());
    track->SetKeyframeSequence(sequence);
    track->SetController(controller);
    track->SetProperty(property);
    return track;
}

// Duplicates a model, unshares its tracks and checks the result by address: tracks and controllers
// must be new, sequences must stay shared, and the source model must keep what it had.
TEST(MeshUtilAnimation, DuplicatedModelGetsItsOwnTracksAndControllers)
{
    // model (track T, controller C) -> mesh (the same track T; two submeshes
    // sharing an appearance with a track on C) and node (track on controller D).
    Ptr<KeyframeSequence> sequence = Sequence();
    Ptr<AnimationController> shared(new AnimationController());
    Ptr<AnimationController> own(new AnimationController());
    Ptr<AnimationTrack> sharedTrack = Track(shared.get(), sequence.get(), 256);
    Ptr<Group> model(new Group());
    model->AddAnimationTrack(sharedTrack.get());
    Ptr<Appearance> appearance(new Appearance());
    appearance->AddAnimationTrack(Track(shared.get(), sequence.get(), 258).get());
    Mesh* mesh = new Mesh();
    mesh->AddAnimationTrack(sharedTrack.get());
    mesh->AddSubmesh(new Submesh(List({0, 1, 2}).get(), appearance.get()));
    mesh->AddSubmesh(new Submesh(List({0, 1, 2}).get(), appearance.get()));
    model->AddChild(mesh);
    Group* node = new Group();
    node->AddAnimationTrack(Track(own.get(), sequence.get(), 276).get());
    // An empty track slot has to survive the copying and keep its position, so that track numbers
    // mean the same in the copy; slot 1 is checked for this further down.
    node->AddAnimationTrack(nullptr);
    model->AddChild(node);

    Ptr<Group> copy(m3g::m3g_cast<Group>(model->Duplicate()));
    ASSERT_TRUE(copy);
    // Works in place on the duplicate. The source model stays available, so each track and
    // controller can be compared with the one it came from.
    MeshUtil::DuplicateAnimationTracks(*copy);

    Mesh* meshCopy = m3g::m3g_cast<Mesh>(copy->GetChild(0));
    Node* nodeCopy = copy->GetChild(1);
    AppearanceBase* appearanceCopy = meshCopy->GetSubmesh(0)->GetAppearance();
    // The two submesh copies still share one appearance, which is therefore reached twice during
    // the walk, and its tracks must come out right all the same.
    ASSERT_EQ(appearanceCopy, meshCopy->GetSubmesh(1)->GetAppearance());
    AnimationTrack* modelTrack = copy->GetAnimationTrack(0);
    AnimationTrack* meshTrack = meshCopy->GetAnimationTrack(0);
    AnimationTrack* appearanceTrack = appearanceCopy->GetAnimationTrack(0);
    AnimationTrack* nodeTrack = nodeCopy->GetAnimationTrack(0);

    // One track shared by two objects became two copies.
    for (AnimationTrack* track : {modelTrack, meshTrack})
        EXPECT_NE(track, sharedTrack.get());
    // Copies are made per object and not per distinct track, unlike controllers, of which there is
    // one copy per original.
    EXPECT_NE(modelTrack, meshTrack);
    EXPECT_NE(appearanceTrack, appearance->GetAnimationTrack(0));
    EXPECT_NE(nodeTrack, node->GetAnimationTrack(0));
    EXPECT_EQ(nodeCopy->GetAnimationTrack(1), nullptr);
    // The sequences stay shared.
    EXPECT_EQ(modelTrack->GetKeyframeSequence(), sequence.get());
    EXPECT_EQ(appearanceTrack->GetTargetProperty(), 258);

    // Tracks that shared a controller share its one copy.
    AnimationController* controllerCopy = modelTrack->GetController();
    EXPECT_NE(controllerCopy, shared.get());
    EXPECT_EQ(meshTrack->GetController(), controllerCopy);
    EXPECT_EQ(appearanceTrack->GetController(), controllerCopy);
    EXPECT_NE(nodeTrack->GetController(), own.get());
    // The node's track was driven by a controller of its own, so its copy must not be folded into
    // the one the other three tracks share.
    EXPECT_NE(nodeTrack->GetController(), controllerCopy);

    // Driving the copy leaves the source model alone.
    controllerCopy->SetSpeed(3.0f, 0);
    // Speed and weight are both changed on the copy, and the original must still report 1 for
    // each. This shows separate state, where the checks above only compare addresses.
    controllerCopy->m_Weight = 0.25f;
    EXPECT_EQ(shared->GetSpeed(), 1.0f);
    EXPECT_EQ(shared->m_Weight, 1.0f);
    EXPECT_EQ(model->GetAnimationTrack(0), sharedTrack.get());
    EXPECT_EQ(sharedTrack->GetController(), shared.get());
}

} // namespace
