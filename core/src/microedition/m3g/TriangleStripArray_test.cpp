// Tests of strip arrays: their conversion into triangle lists, with the
// winding kept, degenerate triangles left out and bad strips refused.
#include "microedition/m3g/TriangleStripArray.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using m3g::IndexBuffer;
using m3g::TriangleStripArray;
using Buffer = midp::ReferenceCountedPointer<IndexBuffer>;

midp::array<int> Ints(std::initializer_list<int> values)
{
    midp::array<int> array(static_cast<int32_t>(values.size()));
    int i = 0;
    for (int value : values)
        array[i++] = value;
    return array;
}

std::vector<int> IndicesOf(const IndexBuffer& buffer)
{
    const midp::array<unsigned short>& indices = buffer.GetIndices();
    return std::vector<int>(indices.Data(), indices.Data() + indices.Length());
}

TEST(TriangleStripArray, CommitDuplicateMakesATriangleList)
{
    struct Case {
        const char* name;
        int firstIndex; // -1: explicit
        midp::array<int> indices;
        midp::array<int> lengths;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {"explicit, degenerate left out, odd swapped", -1, Ints({5, 5, 6, 7}), Ints({4}), {5, 7, 6}},
        {"implicit strips of 4 and 3", 0, Ints({}), Ints({4, 3}), {0, 1, 2, 1, 3, 2, 4, 5, 6}},
        {"implicit from 10, a strip of 2 still advances", 10, Ints({}), Ints({2, 3}), {12, 13, 14}},
        {"explicit, a strip of 2 still advances", -1, Ints({1, 2, 3, 4, 5}), Ints({2, 3}), {3, 4, 5}},
        {"explicit strips past the indices", -1, Ints({1, 2, 3}), Ints({3, 1}), {}},
        {"implicit past 16 bits", 65534, Ints({}), Ints({3}), {}},
        {"implicit up to the last 16-bit vertex", 65533, Ints({}), Ints({3, 2}), {65533, 65534, 65535}},
    };
    for (const Case& c : cases) {
        midp::ReferenceCountedPointer<TriangleStripArray> strips(new TriangleStripArray());
        EXPECT_EQ(strips->GetPrimitiveType(), IndexBuffer::TRIANGLES);
        strips->SetFirstIndex(c.firstIndex);
        strips->SetIndices(c.indices, false);
        strips->SetStripLengths(c.lengths);
        strips->SetUseBufferObject(true);
        Buffer list(strips->CommitDuplicate());
        ASSERT_NE(list.get(), nullptr);
        ASSERT_NE(list.get(), strips.get());
        EXPECT_EQ(IndicesOf(*list), c.triangles) << c.name;
        EXPECT_EQ(list->GetPrimitiveCount(), static_cast<int>(c.triangles.size() / 3)) << c.name;
        EXPECT_EQ(list->GetPrimitiveType(), IndexBuffer::TRIANGLES);
        EXPECT_EQ(list->GetFirstIndex(), -1);
        EXPECT_TRUE(list->GetUseBufferObject());
        EXPECT_EQ(list->GetIndexRanges().size(), 1u);
        EXPECT_EQ(list->GetM3GUniqueClassID(), 27);
        EXPECT_EQ(strips->GetFirstIndex(), c.firstIndex) << "the strip array is unchanged";
    }
}

TEST(TriangleStripArray, CastsAsAnIndexBuffer)
{
    midp::ReferenceCountedPointer<TriangleStripArray> strips(new TriangleStripArray());
    EXPECT_EQ(m3g::m3g_cast<IndexBuffer>(strips.get()), strips.get());
    Buffer plain(new IndexBuffer());
    EXPECT_EQ(m3g::m3g_cast<TriangleStripArray>(plain.get()), nullptr);
    EXPECT_EQ(strips->GetM3GUniqueClassID(), 11);
}

} // namespace
