// Tests of the shared arrays: empty lengths, value-initialised elements,
// sharing between copies, release of the last block (nested arrays first),
// two-dimensional arrays and element copies.
#include "microedition/System.h"
#include "microedition/array.h"

#include <gtest/gtest.h>

namespace {

TEST(Array, LengthsBelowOneMakeEmptyArrays)
{
    // The last length is the lowest 32-bit value, written as a subtraction because 2147483648 does
    // not fit in an int. All three return from `Allocate` before a block exists.
    for (int length : {0, -3, -2147483647 - 1}) {
        midp::array<int> empty(length);
        EXPECT_EQ(empty.Length(), 0) << length;
        EXPECT_EQ(empty.Data(), nullptr) << length;
        EXPECT_EQ(empty.GetBlock(), nullptr) << length;
        // Discarding an array that has no block must do nothing, since the destructor discards
        // once more.
        empty.Discard();
        EXPECT_EQ(empty.Length(), 0) << length;
    }
}

// Checks one element type: `T()` is 0, false or null, which is what the placement `new (elements +
// i) T()` in `Allocate` must leave in raw storage.
template <class T>
void ExpectValueInitialised(int length)
{
    midp::array<T> values(length);
    ASSERT_EQ(values.Length(), length);
    // A failed allocation would also leave the block null, so the test stops here before it reads
    // the block's fields.
    ASSERT_NE(values.GetBlock(), nullptr);
    EXPECT_EQ(values.GetBlock()->m_ElementSize, static_cast<int32_t>(sizeof(T)));
    EXPECT_TRUE(values.GetBlock()->m_OwnsStorage);
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(values[i], T()) << i;
}

TEST(Array, NewElementsAreZeroOrNull)
{
    ExpectValueInitialised<int>(7);
    ExpectValueInitialised<float>(5);
    ExpectValueInitialised<bool>(9);
    ExpectValueInitialised<signed char>(3);
    ExpectValueInitialised<short>(4);
    ExpectValueInitialised<unsigned short>(4);
    ExpectValueInitialised<midp::Object*>(6);
}

TEST(Array, CopiesShareTheBlockUntilTheLastIsDiscarded)
{
    midp::array<int> first(5);
    midp::array<int> copy = first;
    EXPECT_EQ(copy.GetBlock(), first.GetBlock());
    EXPECT_EQ(first.GetBlock()->GetReferenceCount(), 2);
    copy[3] = 42;
    EXPECT_EQ(first[3], 42);

    // Only this handle lets go: the count falls from 2 to 1 and the elements stay for `copy`.
    first.Discard();
    EXPECT_EQ(first.Length(), 0);
    ASSERT_EQ(copy.Length(), 5);
    EXPECT_EQ(copy[3], 42);
    EXPECT_EQ(copy.GetBlock()->GetReferenceCount(), 1);

    // Assignment between arrays of one block, and onto an empty array.
    midp::array<int> other(2);
    // The first assignment frees the two-element block of `other` and shares the block of `copy`.
    // The second finds the same block on both sides and copies only the length, so the count stays
    // at 2.
    other = copy;
    other = copy;
    EXPECT_EQ(copy.GetBlock()->GetReferenceCount(), 2);
    // The source has no block to count, so `Share` just discards the old one and the count returns
    // to 1.
    other = midp::array<int>();
    EXPECT_EQ(other.Length(), 0);
    EXPECT_EQ(copy.GetBlock()->GetReferenceCount(), 1);
}

TEST(Array, DiscardingNestedArraysReleasesEachInnerBlock)
{
    // Declared outside the scope so that these handles outlive `outer` and can show what it
    // released.
    midp::array<int> kept[3];
    {
        midp::array<midp::array<int>> outer(3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(outer[i].Length(), 0) << "inner arrays start empty";
            // The temporary's block is shared and then released by the temporary, which leaves one
            // count for `outer[i]`; `kept[i]` adds the second.
            outer[i] = midp::array<int>(i + 1);
            kept[i] = outer[i];
            EXPECT_EQ(kept[i].GetBlock()->GetReferenceCount(), 2);
        }
        // This is the last handle of the outer block, so `Discard` runs the destructor of each
        // inner array before it frees the storage. Each inner count falls from 2 to 1.
        outer.Discard();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kept[i].GetBlock()->GetReferenceCount(), 1) << i;
    }
    EXPECT_EQ(kept[2].Length(), 3);
}

TEST(Array, TwoDimensionalArraysHaveIndependentRows)
{
    midp::array<midp::array<int>> grid = midp::array2D<int>(3, 4);
    ASSERT_EQ(grid.Length(), 3);
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(grid[row].Length(), 4);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(grid[row][column], 0);
    }
    // Each row has its own block, so this write must not appear in the rows above and below.
    grid[1][2] = 7;
    EXPECT_EQ(grid[0][2], 0);
    EXPECT_EQ(grid[2][2], 0);
    EXPECT_EQ(midp::array2D<int>(0, 4).Length(), 0);
}

TEST(Arraycopy, CopiesCountElementsBetweenOffsets)
{
    midp::array<float> source(6);
    for (int i = 0; i < 6; ++i)
        source[i] = static_cast<float>(i + 1);
    midp::array<float> destination(5);
    // The source holds 1 to 6, so indices 2 to 4 give 3, 4, 5 at destination indices 1 to 3. Both
    // ends keep their initial zero.
    midp::System::Arraycopy(source, 2, destination, 1, 3);
    const float expected[] = {0, 3, 4, 5, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(destination[i], expected[i]) << i;

    // Ascending copy within one array: a forward overlap repeats the head.
    midp::array<unsigned short> shorts(5);
    for (int i = 0; i < 5; ++i)
        shorts[i] = static_cast<unsigned short>(10 + i);
    // Each step reads the element the step before has just written, so the first 10 spreads to the
    // end. A copy that allowed for overlap would give 10, 10, 11, 12, 13.
    midp::System::Arraycopy(shorts, 0, shorts, 1, 4);
    const unsigned short smeared[] = {10, 10, 10, 10, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shorts[i], smeared[i]) << i;

    // With a count of 0 nothing is written; one stray element would put `source[0]`, which is 1,
    // over the zero.
    midp::System::Arraycopy(source, 0, destination, 0, 0);
    EXPECT_EQ(destination[0], 0.0f);
}

} // namespace
