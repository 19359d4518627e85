// Tests of index buffers: index ranges, the 16-bit storage and what an
// index outside it does, and strip collapsing.
#include "microedition/m3g/IndexBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace {

using m3g::IndexBuffer;
using Buffer = midp::ReferenceCountedPointer<IndexBuffer>;

// Checks index buffers by building them through the different constructors and comparing index
// ranges, primitive counts and stored 16-bit indices with values worked out by hand. Ints turns a
// literal list into the array type the constructors take, and IndicesOf reads the stored indices
// back as a vector, so whole lists compare in one expectation. Two of the tests walk tables of
// cases, and the case name is printed when one fails.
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

TEST(IndexBuffer, RangesSpanTheIndicesOrTheRun)
{
    // The range runs from the lowest to the highest index, including vertices no index names: 4, 9
    // and 6 give first vertex 4 and 9 - 4 + 1 = 6 vertices.
    Buffer explicitIndices(new IndexBuffer(IndexBuffer::TRIANGLES, 1, Ints({4, 9, 6}), true));
    ASSERT_EQ(explicitIndices->GetIndexRanges().size(), 1u);
    EXPECT_EQ(explicitIndices->GetIndexRanges()[0].m_FirstVertex, 4);
    EXPECT_EQ(explicitIndices->GetIndexRanges()[0].m_VertexCount, 6);
    EXPECT_EQ(explicitIndices->GetFirstIndex(), -1);

    // Four triangles starting at vertex 10 use 4 * 3 = 12 vertices, 10 to 21.
    Buffer implicit(new IndexBuffer(IndexBuffer::TRIANGLES, 4, 10));
    EXPECT_TRUE(implicit->GetIndexRanges().empty()) << "an implicit buffer computes no range when made";
    implicit->CalculateIndexRanges();
    ASSERT_EQ(implicit->GetIndexRanges().size(), 1u);
    EXPECT_EQ(implicit->GetIndexRanges()[0].m_FirstVertex, 10);
    EXPECT_EQ(implicit->GetIndexRanges()[0].m_VertexCount, 12);

    // A primitive count from a file cannot overflow the range.
    Buffer huge(new IndexBuffer(IndexBuffer::TRIANGLES, INT_MAX, 0));
    // Three vertices for each of INT_MAX triangles do not fit an int, so the count has to stop at
    // INT_MAX.
    huge->CalculateIndexRanges();
    EXPECT_EQ(huge->GetIndexRanges()[0].m_VertexCount, INT_MAX);

    // Recomputing replaces the range rather than adding one.
    explicitIndices->SetIndices(Ints({2, 3}), true);
    ASSERT_EQ(explicitIndices->GetIndexRanges().size(), 1u);
    EXPECT_EQ(explicitIndices->GetIndexRanges()[0].m_FirstVertex, 2);
    EXPECT_EQ(explicitIndices->GetIndexRanges()[0].m_VertexCount, 2);

    Buffer fresh(new IndexBuffer());
    EXPECT_EQ(fresh->GetPrimitiveCount(), -1);
    EXPECT_EQ(fresh->GetPrimitiveType(), 0);
    EXPECT_EQ(fresh->CommitDuplicate(), fresh.get()) << "a plain buffer is kept as it is";
}

TEST(IndexBuffer, ShortIndicesAreSharedAndIntIndicesChecked)
{
    midp::array<unsigned short> shorts(3);
    shorts[0] = 0;
    // 65535 is the largest value the 16-bit storage can hold.
    shorts[1] = 65535;
    shorts[2] = 7;
    Buffer shared(new IndexBuffer(IndexBuffer::LINES, 1, shorts, false));
    EXPECT_EQ(shared->GetIndices().GetBlock(), shorts.GetBlock()) << "the caller's storage is shared";
    EXPECT_TRUE(shared->GetIndexRanges().empty());
    // Three indices of two bytes each.
    EXPECT_EQ(shared->GetIBORequiredSize(), 6);

    struct Case {
        const char* name;
        midp::array<int> indices;
        std::vector<int> stored;
        int primitiveCount;
    };
    // One index outside 0 to 65535 empties the whole buffer and sets the primitive count to 0; the
    // valid indices beside it are not kept.
    const Case cases[] = {
        {"in range", Ints({0, 65535, 3}), {0, 65535, 3}, 1},
        {"65536", Ints({0, 65536, 3}), {}, 0},
        {"negative", Ints({0, -1, 3}), {}, 0},
    };
    for (const Case& c : cases) {
        Buffer made(new IndexBuffer(IndexBuffer::TRIANGLES, 1, c.indices, true));
        EXPECT_EQ(IndicesOf(*made), c.stored) << c.name;
        EXPECT_EQ(made->GetPrimitiveCount(), c.primitiveCount) << c.name;
        EXPECT_EQ(made->GetIBORequiredSize(), 2 * static_cast<int>(c.stored.size())) << c.name;

        // This buffer starts with valid indices, so a rejected replacement must also clear what
        // was there before.
        Buffer set(new IndexBuffer(IndexBuffer::TRIANGLES, 1, shorts, false));
        set->SetIndices(c.indices, false);
        EXPECT_EQ(IndicesOf(*set), c.stored) << c.name;
        EXPECT_EQ(set->GetPrimitiveCount(), c.primitiveCount) << c.name;
    }
}

TEST(IndexBuffer, IBODataCopiesNoMoreThanTheStorage)
{
    Buffer buffer(new IndexBuffer(IndexBuffer::TRIANGLES, 1, Ints({1, 2, 3}), false));
    // The nines mark elements the copy must not reach.
    unsigned short out[5] = {9, 9, 9, 9, 9};
    // Four bytes hold two indices, so the third element keeps its 9.
    buffer->GetIBOData(reinterpret_cast<char*>(out), 4);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);
    // Ten bytes are asked for but three indices fill six, so the fourth element keeps its 9.
    buffer->GetIBOData(reinterpret_cast<char*>(out), 10);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 9);
}

TEST(IndexBuffer, CollapseStripsKeepsTheWinding)
{
    struct Case {
        const char* name;
        midp::array<int> lengths;
        midp::array<int> indices;
        std::vector<int> triangles;
        int primitiveCount;
    };
    // A strip of n indices gives n - 2 triangles, and each second one swaps its first two corners
    // to keep the winding: 0, 1, 2, 3 becomes 0, 1, 2 and 2, 1, 3. The alternation starts afresh
    // with each strip, so 7, 8, 9, 10 becomes 7, 8, 9 and 9, 8, 10.
    const Case cases[] = {
        {"one strip", Ints({4}), Ints({0, 1, 2, 3}), {0, 1, 2, 2, 1, 3}, 2},
        {"two strips, degenerates kept", Ints({3, 4}), Ints({5, 5, 6, 7, 8, 9, 10}), {5, 5, 6, 7, 8, 9, 9, 8, 10}, 3},
        {"a strip of 2 adds nothing", Ints({2, 3}), Ints({1, 2, 3, 4, 5}), {3, 4, 5}, 1},
        {"lengths past the indices", Ints({3, 3}), Ints({0, 1, 2, 3}), {}, 0},
        {"a negative length", Ints({-1, 3}), Ints({0, 1, 2}), {}, 0},
        {"an index past 16 bits", Ints({3}), Ints({0, 1, 70000}), {}, 0},
    };
    for (const Case& c : cases) {
        Buffer buffer(new IndexBuffer(0, c.lengths, c.indices));
        EXPECT_EQ(IndicesOf(*buffer), c.triangles) << c.name;
        EXPECT_EQ(buffer->GetPrimitiveCount(), c.primitiveCount) << c.name;
        EXPECT_EQ(buffer->GetPrimitiveType(), IndexBuffer::TRIANGLES) << c.name;
        // One range is recorded even when the strips were rejected and no index is stored.
        EXPECT_EQ(buffer->GetIndexRanges().size(), 1u) << c.name;
    }
}

} // namespace
