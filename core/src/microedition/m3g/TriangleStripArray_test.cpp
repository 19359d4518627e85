// Tests of strip arrays: their conversion into triangle lists, with the
// winding kept, degenerate triangles left out and bad strips refused.
#include "microedition/m3g/TriangleStripArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using m3g::IndexBuffer;
using m3g::TriangleStripArray;
using Buffer = midp::ReferenceCountedPointer<IndexBuffer>;

// An empty list gives an array of length 0, which the implicit cases pass as their indices.
midp::array<int> StripInts(std::initializer_list<int> values)
{
    midp::array<int> array(static_cast<int32_t>(values.size()));
    int i = 0;
    for (int value : values)
        array[i++] = value;
    return array;
}

// Widens the 16-bit indices to int so that they compare directly with the expected lists; a list
// without indices gives an empty vector.
std::vector<int> StripIndicesOf(const IndexBuffer& buffer)
{
    const midp::array<unsigned short>& indices = buffer.GetIndices();
    return std::vector<int>(indices.Data(), indices.Data() + indices.Length());
}

TEST(TriangleStripArray, CommitDuplicateMakesATriangleList)
{
    struct Case {
        const char* name;
        // Any other value numbers the vertices upward from there, and the indices are not read.
        int firstIndex; // -1: explicit
        midp::array<int> indices;
        midp::array<int> lengths;
        std::vector<int> triangles;
    };
    // The swap follows the position in the strip, not the triangles written: in 5, 5, 6, 7 the
    // first triangle is dropped, yet (5, 6, 7) is still odd and comes out as 5, 7, 6. Each strip
    // starts even again. One strip out of range empties the whole list, even if an earlier one
    // fits. From 65533 a strip of 3 ends at vertex 65535 and passes; the strip of 2 after it forms
    // no triangle, so its vertex numbers do not matter.
    const Case cases[] = {
        {"explicit, degenerate left out, odd swapped", -1, StripInts({5, 5, 6, 7}), StripInts({4}), {5, 7, 6}},
        {"implicit strips of 4 and 3", 0, StripInts({}), StripInts({4, 3}), {0, 1, 2, 1, 3, 2, 4, 5, 6}},
        {"implicit from 10, a strip of 2 still advances", 10, StripInts({}), StripInts({2, 3}), {12, 13, 14}},
        {"explicit, a strip of 2 still advances", -1, StripInts({1, 2, 3, 4, 5}), StripInts({2, 3}), {3, 4, 5}},
        {"explicit strips past the indices", -1, StripInts({1, 2, 3}), StripInts({3, 1}), {}},
        {"implicit past 16 bits", 65534, StripInts({}), StripInts({3}), {}},
        {"implicit up to the last 16-bit vertex", 65533, StripInts({}), StripInts({3, 2}), {65533, 65534, 65535}},
        {"explicit strips stitched by degenerate triangles", -1, StripInts({0, 1, 2, 3, 3, 4, 4, 5, 6}), StripInts({9}),
         {0, 1, 2, 1, 3, 2, 4, 5, 6}},
        {"explicit, every triangle degenerate", -1, StripInts({7, 7, 7, 8, 8}), StripInts({5}), {}},
        {"no strips", -1, StripInts({1, 2, 3}), StripInts({}), {}},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<TriangleStripArray> strips(new TriangleStripArray());
        EXPECT_EQ(strips->GetPrimitiveType(), IndexBuffer::TRIANGLES);
        strips->SetFirstIndex(c.firstIndex);
        strips->SetIndices(c.indices, false);
        strips->SetStripLengths(c.lengths);
        strips->SetUseBufferObject(true);
        // The caller owns the new list, and the pointer releases it at the end of the case.
        Buffer list(strips->CommitDuplicate());
        ASSERT_NE(list.get(), nullptr);
        ASSERT_NE(list.get(), strips.get());
        EXPECT_EQ(StripIndicesOf(*list), c.triangles) << c.name;
        EXPECT_EQ(list->GetPrimitiveCount(), static_cast<int>(c.triangles.size() / 3)) << c.name;
        EXPECT_EQ(list->GetPrimitiveType(), IndexBuffer::TRIANGLES);
        // Implicit strips are written out too, so the list holds explicit indices whichever form
        // it came from.
        EXPECT_EQ(list->GetFirstIndex(), -1);
        EXPECT_TRUE(list->GetUseBufferObject());
        // An empty list also carries one range; the checks below read entry 0 and need it to
        // exist.
        ASSERT_EQ(list->GetIndexRanges().size(), 1u);
        // The range covers the triangles' vertices, (0, 0) without any.
        const auto [smallest, largest] = std::minmax_element(c.triangles.begin(), c.triangles.end());
        // Without triangles both iterators are the end of the vector and must not be dereferenced.
        const int first = c.triangles.empty() ? 0 : *smallest;
        // The count spans the lowest to the highest vertex: 5, 7, 6 gives 7 + 1 - 5 = 3.
        const int count = c.triangles.empty() ? 0 : *largest + 1 - *smallest;
        EXPECT_EQ(list->GetIndexRanges()[0].m_FirstVertex, first) << c.name;
        EXPECT_EQ(list->GetIndexRanges()[0].m_VertexCount, count) << c.name;
        // The result is a plain IndexBuffer, not another strip array, whose ID is 11.
        EXPECT_EQ(list->GetM3GUniqueClassID(), 27);
        EXPECT_EQ(strips->GetFirstIndex(), c.firstIndex) << "the strip array is unchanged";
    }
}

// Many strips of varied lengths over a few vertices, so that degenerate
// triangles are common, against the rule applied triangle by triangle.
TEST(TriangleStripArray, CommitDuplicateFollowsTheRuleOverManyStrips)
{
    std::vector<int> lengthValues;
    std::vector<int> indexValues;
    uint32_t seed = 12345;
    // A fixed seed and unsigned wrap-around give the same strips on each run. The low 8 bits are
    // dropped because they repeat soonest in a generator of this kind.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % range);
    };
    for (int s = 0; s < 300; ++s) {
        // Lengths run from 0 to 23, so strips too short for a triangle occur between the others.
        const int length = next(24);
        lengthValues.push_back(length);
        // Six distinct vertices make repeats frequent, and the factor spreads them up to 45000,
        // beyond what a signed 16-bit index could hold.
        for (int i = 0; i < length; ++i)
            indexValues.push_back(next(6) * 9000);
    }
    std::vector<int> expected;
    size_t start = 0;
    size_t triangles = 0;
    for (int length : lengthValues) {
        for (int i = 0; i + 2 < length; ++i) {
            // Counted before the degenerate test, so that the check below can prove some triangles
            // were left out.
            ++triangles;
            const int e = indexValues[start + i], f = indexValues[start + i + 1], g = indexValues[start + i + 2];
            if (e == f || f == g || e == g)
                continue;
            expected.insert(expected.end(), {e, (i & 1) ? g : f, (i & 1) ? f : g});
        }
        // Advances by the full length even for strips without triangles, or the later strips would
        // read the wrong indices.
        start += static_cast<size_t>(length);
    }
    // These two checks guard the test itself: with nothing expected, or nothing dropped, the
    // comparison would prove little.
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), triangles * 3) << "the strips should hold degenerate triangles";

    midp::array<int> lengths(static_cast<int32_t>(lengthValues.size()));
    for (size_t i = 0; i < lengthValues.size(); ++i)
        lengths[static_cast<int32_t>(i)] = lengthValues[i];
    midp::array<int> indices(static_cast<int32_t>(indexValues.size()));
    for (size_t i = 0; i < indexValues.size(); ++i)
        indices[static_cast<int32_t>(i)] = indexValues[i];
    // No first index is set, so the strips are read as explicit, the state a new array starts in.
    midp::ReferenceCountedPointer<TriangleStripArray> strips(new TriangleStripArray());
    strips->SetIndices(indices, false);
    strips->SetStripLengths(lengths);
    Buffer list(strips->CommitDuplicate());
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(StripIndicesOf(*list), expected);
    EXPECT_EQ(list->GetPrimitiveCount(), static_cast<int>(expected.size() / 3));
}

TEST(TriangleStripArray, CastsAsAnIndexBuffer)
{
    midp::ReferenceCountedPointer<TriangleStripArray> strips(new TriangleStripArray());
    EXPECT_EQ(m3g::m3g_cast<IndexBuffer>(strips.get()), strips.get());
    Buffer plain(new IndexBuffer());
    // The cast has to refuse the downward direction: a plain index buffer is not a strip array.
    EXPECT_EQ(m3g::m3g_cast<TriangleStripArray>(plain.get()), nullptr);
    EXPECT_EQ(strips->GetM3GUniqueClassID(), 11);
}

} // namespace
