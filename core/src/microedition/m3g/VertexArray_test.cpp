// Tests of vertex arrays: formats, the conversions to float of every
// component type, raw reads and writes, and duplication.
#include "microedition/m3g/VertexArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using m3g::VertexArray;

// Round-trips vertices through the array class: each test builds its own arrays, fills them with
// Set, reads them back through a Get overload and compares the results. No state passes from one
// test to another. The inputs are small integers, halves and powers of two that a float holds
// exactly, so the comparisons need no tolerance. Values reach the arrays either as plain pointers
// or in midp arrays, and short and int input takes the second route.
TEST(VertexArray, FormatsSizeTheBlockAndRejectWhatHasNoMeaning)
{
    struct Case {
        int vertices, components, type;
        bool accepted;
        int vertexDataSize;
    };
    // The last column is components times component size, so four FIXED components give 4 * 4 =
    // 16. Zero vertices are a valid format with a 12-byte vertex, whereas type codes 0 and 6 lie
    // just outside the known range 1 to 5.
    const Case cases[] = {
        {4, 3, VertexArray::BYTE, true, 3},   {4, 2, VertexArray::SHORT, true, 4},
        {4, 4, VertexArray::FIXED, true, 16}, {4, 1, VertexArray::FLOAT, true, 4},
        {4, 2, VertexArray::HALF, true, 4},   {0, 3, VertexArray::FLOAT, true, 12},
        {-1, 3, VertexArray::FLOAT, false, 0}, {4, 0, VertexArray::FLOAT, false, 0},
        {4, 5, VertexArray::FLOAT, false, 0}, {4, 3, 6, false, 0},
        {4, 3, 0, false, 0},
    };
    for (const Case& c : cases) {
        VertexArray array;
        EXPECT_EQ(array.SetFormat(c.vertices, c.components, c.type), c.accepted) << c.type << "/" << c.components;
        EXPECT_EQ(array.GetVertexDataSize(), c.vertexDataSize);
        EXPECT_EQ(array.GetVertexStride(), c.vertexDataSize);
        EXPECT_EQ(array.GetVertexCount(), c.accepted ? c.vertices : 0);
        // Null has two causes here: a refused format, and an accepted one with zero vertices,
        // which has nothing to store.
        EXPECT_EQ(array.GetData() != nullptr, c.accepted && c.vertices > 0);
    }
}

TEST(VertexArray, GetConvertsEveryTypeToFloat)
{
    // Type 3 is 16.16 fixed point, type 5 binary16 (normal, negative,
    // subnormal, zero, infinity).
    VertexArray fixed(2, 1, VertexArray::FIXED);
    // Dividing by 65536 gives the expected floats: 0x18000 is 98304, hence 1.5, and -0x10000 is
    // -65536, hence -1.
    const std::vector<int> fixedBits = {0x18000, -0x10000};
    midp::array<int> fixedSource(2);
    std::memcpy(fixedSource.Data(), fixedBits.data(), sizeof(int) * 2);
    fixed.Set(0, 2, fixedSource);
    float out[8] = {};
    fixed.Get(0, 2, out);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -1.0f);

    VertexArray half(5, 1, VertexArray::HALF);
    midp::array<short> halfSource(5);
    // Unsigned because 0xC000 does not fit a signed short; the memcpy below moves the bits
    // unchanged. 0x3C00 has exponent 15, equal to the bias, so it is 1; 0xC000 sets the sign with
    // exponent 16, so it is -2; 0x0001 is the smallest subnormal, 2^-24.
    const uint16_t halfBits[] = {0x3C00, 0xC000, 0x0001, 0x0000, 0x7C00};
    std::memcpy(halfSource.Data(), halfBits, sizeof(halfBits));
    half.Set(0, 5, halfSource);
    half.Get(0, 5, out);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], std::ldexp(1.0f, -24));
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_TRUE(std::isinf(out[4]));
    VertexArray nan(1, 1, VertexArray::HALF);
    midp::array<short> nanBits(1);
    // An exponent of all ones with a nonzero fraction is NaN. It needs isnan below because NaN
    // compares unequal even to itself.
    nanBits[0] = 0x7E00;
    nan.Set(0, 1, nanBits);
    nan.Get(0, 1, out);
    EXPECT_TRUE(std::isnan(out[0]));

    // Bytes and shorts read as their integer values, from a first vertex on,
    // for each component count of the unrolled loops.
    for (int components = 1; components <= 4; ++components) {
        VertexArray bytes(3, components, VertexArray::BYTE);
        VertexArray shorts(3, components, VertexArray::SHORT);
        VertexArray floats(3, components, VertexArray::FLOAT);
        midp::array<signed char> b(3 * components);
        midp::array<short> s(3 * components);
        midp::array<float> f(3 * components);
        for (int i = 0; i < 3 * components; ++i) {
            // The index stops at 11, so -11 fits a signed char and 11 * 1000 fits a short.
            b[i] = static_cast<signed char>(-i);
            s[i] = static_cast<short>(i * 1000);
            f[i] = i * 0.5f;
        }
        bytes.Set(0, 3, b);
        shorts.Set(0, 3, s);
        floats.Set(0, 3, f);
        midp::array<float> got(2 * components);
        // Starting at vertex 1 skips one vertex of values, so the expected index begins at
        // `components`. With three components, got[0] is element 3: -3 as a byte, 3000 as a short
        // and 1.5 as a float.
        bytes.Get(1, 2, got);
        for (int i = 0; i < 2 * components; ++i)
            EXPECT_EQ(got[i], static_cast<float>(-(components + i))) << components;
        shorts.Get(1, 2, got);
        for (int i = 0; i < 2 * components; ++i)
            EXPECT_EQ(got[i], static_cast<float>((components + i) * 1000)) << components;
        floats.Get(1, 2, got);
        for (int i = 0; i < 2 * components; ++i)
            EXPECT_EQ(got[i], (components + i) * 0.5f) << components;
    }
}

TEST(VertexArray, RawReadsAndWritesKeepTheBitsAndSkipOtherTypes)
{
    VertexArray half(2, 2, VertexArray::HALF);
    midp::array<short> bits(4);
    for (int i = 0; i < 4; ++i)
        bits[i] = static_cast<short>(0x3C00 + i);
    // Consecutive bit patterns from 0x3C00 up make a conversion on the way in or out show as a
    // changed value.
    half.Set(0, 2, bits);
    short shorts[4] = {};
    half.Get(0, 2, shorts);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shorts[i], 0x3C00 + i);

    // Writing one vertex in the middle leaves its neighbours.
    VertexArray bytes(3, 2, VertexArray::BYTE);
    const signed char zeros[6] = {};
    bytes.Set(0, 3, zeros);
    const signed char middle[2] = {7, -8};
    // With two components, vertex 1 covers elements 2 and 3.
    bytes.Set(1, 1, middle);
    // Counts of 0 and -2 must copy nothing; otherwise vertex 0 would read 7, -8 instead of the
    // zeros expected below.
    bytes.Set(0, 0, middle);
    bytes.Set(0, -2, middle);
    // Prefilled with ones so that the zeros compared below can only come from the read.
    signed char read[6] = {1, 1, 1, 1, 1, 1};
    bytes.Get(0, 3, read);
    const signed char expected[6] = {0, 0, 7, -8, 0, 0};
    EXPECT_EQ(std::memcmp(read, expected, 6), 0);

    // A raw read of the wrong width writes nothing.
    signed char untouched[4] = {9, 9, 9, 9};
    half.Get(0, 2, untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST(VertexArray, SetFormatDiscardsTheContentsAndDuplicateCopiesThem)
{
    midp::ReferenceCountedPointer<VertexArray> array(new VertexArray(2, 3, VertexArray::FLOAT));
    const float values[6] = {1, 2, 3, 4, 5, 6};
    array->Set(0, 2, values);

    midp::ReferenceCountedPointer<VertexArray> copy(static_cast<VertexArray*>(array->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy->GetData(), array->GetData()) << "the copy owns its bytes";
    float read[6] = {};
    copy->Get(0, 2, read);
    EXPECT_EQ(std::memcmp(read, values, sizeof(values)), 0);
    EXPECT_EQ(copy->GetComponentType(), VertexArray::FLOAT);
    EXPECT_EQ(copy->GetM3GUniqueClassID(), 20);

    // The old block goes with the old format (ASan sees a leak or a stale
    // read otherwise); the new one has the new size.
    ASSERT_TRUE(array->SetFormat(3, 1, VertexArray::SHORT));
    EXPECT_EQ(array->GetVertexCount(), 3);
    EXPECT_EQ(array->GetVertexStride(), 2);
    EXPECT_EQ(array->GetVertexStrideInComponents(), 1);
    const short fill[3] = {-1, -2, -3};
    midp::array<short> source(3);
    std::memcpy(source.Data(), fill, sizeof(fill));
    array->Set(0, 3, source);
    float shorts[3] = {};
    array->Get(0, 3, shorts);
    EXPECT_EQ(shorts[2], -3.0f);
    // Read again after the source changed both type and size: a block shared between the two would
    // no longer hold these six floats.
    copy->Get(0, 2, read);
    EXPECT_EQ(read[5], 6.0f) << "the copy is independent of the source";
}

TEST(VertexArray, ResizeKeepsTheSharedVerticesAndGrowsAheadOfTheCount)
{
    VertexArray array(4, 1, VertexArray::FLOAT);
    const float values[4] = {1, 2, 3, 4};
    array.Set(0, 4, values);

    // The block had room for exactly four, so this replaces it with one for at least eight. The
    // later counts 2 and 6 both fit in that, which is why the pointer must stay the same.
    ASSERT_TRUE(array.Resize(5));
    EXPECT_EQ(array.GetVertexCount(), 5);
    float read[4] = {};
    array.Get(0, 4, read);
    EXPECT_EQ(std::memcmp(read, values, sizeof(values)), 0);
    // Room for more was taken: growing again, even after a shrink, keeps the block.
    const void* block = array.GetData();
    ASSERT_TRUE(array.Resize(2));
    ASSERT_TRUE(array.Resize(6));
    EXPECT_EQ(array.GetData(), block);
    EXPECT_EQ(array.GetVertexCount(), 6);
    // Only vertices 0 and 1 are sure to survive the shrink to 2; those from 2 on are undefined
    // after growing again, so they are not compared.
    array.Get(0, 2, read);
    EXPECT_EQ(read[1], 2.0f);

    EXPECT_FALSE(array.Resize(-1));
    EXPECT_EQ(array.GetVertexCount(), 6);
    VertexArray unformatted;
    EXPECT_FALSE(unformatted.Resize(4));
    EXPECT_EQ(unformatted.GetVertexCount(), 0);
}

} // namespace
