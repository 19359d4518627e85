// The skinning engine's kernels and the generic skinner: weight codings,
// the early exits on zero weights, the palette and the agreement of the
// vector build, the scalar build and the generic skinner.
#include "qf/renderer/SkinningEngine.h"

#include "qf/renderer/SkinningKernels.h"
#include "qf/renderer/SkinningTestSupport.h"
#include "qf/renderer/SoftwareSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using m3g::VertexArray;
using qf::OptimizedSkinningEngine;
using Matrix4 = Vectormath::Aos::Matrix4;
using Array = midp::ReferenceCountedPointer<VertexArray>;

// Checks the decoding of weights and normals, then the kernels on small cases worked by hand, and
// last each kernel in both builds against the generic skinner on larger data. The engine tests
// follow the order the engine needs: matrices first, then SetInput, then a Process call. The
// engine's state is static and outlives a test, so tests that switch to the scalar build switch
// back at the end, and the palette test resets the palette before it measures it. The
// reference-counted arrays stay in scope while the engine holds raw pointers to them.
Array MakeSkinArray(int vertices, int components, int type)
{
    return Array(new VertexArray(vertices, components, type));
}

TEST(SkinningWeights, CodingsDecodeToTheirValues)
{
    // The bytes are in little-endian order, so {0x00, 0x80} is 32768. The `normal` flag selects
    // the decoder: 16-bit weights are unsigned, while 16-bit normals are signed.
    struct Case {
        const char* name;
        int type;
        uint8_t bytes[4];
        bool normal;
        float expected;
        float tolerance;
    };
    // The factors stand in for a division: 65535 x 65537 is 2^32 - 1, which over 2^32 rounds to
    // exactly 1 in float, so that row can ask for a tolerance of 0. For normals, 32767 x 32769 is
    // 2^30 - 1, over 2^30. The fixed-point row has a byte that is not zero, so its result of 0
    // shows that the type is refused and not that the input was empty.
    const Case cases[] = {
        {"16-bit weight 65535 is one", VertexArray::SHORT, {0xFF, 0xFF}, false, 1.0f, 0.0f},
        {"16-bit weight 32768 is value x 65537/2^32", VertexArray::SHORT, {0x00, 0x80}, false,
         static_cast<float>(32768.0 * 65537.0 / 4294967296.0), 1e-7f},
        {"8-bit weight 255 is one", VertexArray::BYTE, {255}, false, 1.0f, 0.0f},
        {"8-bit weight 51 is a fifth", VertexArray::BYTE, {51}, false, 0.2f, 1e-7f},
        {"float weight as it is", VertexArray::FLOAT, {0x00, 0x00, 0x80, 0x3E}, false, 0.25f, 0.0f},
        {"fixed weight is not processed", VertexArray::FIXED, {0, 0, 1, 0}, false, 0.0f, 0.0f},
        {"16-bit normal 32767 is about one", VertexArray::SHORT, {0xFF, 0x7F}, true,
         static_cast<float>(32767.0 * 32769.0 / 1073741824.0), 1e-7f},
        {"8-bit normal 127 is one", VertexArray::BYTE, {127}, true, 1.0f, 1e-7f},
        {"8-bit normal -128 is not clamped", VertexArray::BYTE, {0x80}, true, -128.0f / 127.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float value = c.normal ? m3g::DecodeSkinNormalComponent(c.type, c.bytes)
                                     : m3g::DecodeSkinWeight(c.type, c.bytes);
        EXPECT_NEAR(value, c.expected, c.tolerance);
    }
    // A decoder that clamped would give -1 here, which is well outside the tolerance.
    const uint8_t minus128 = 0x80;
    EXPECT_NEAR(m3g::DecodeSkinNormalComponent(VertexArray::BYTE, &minus128), -1.0079f, 1e-4f);
}

// Bones 0 and 1 translate; bones past those the palette holds.
m3g::SkinMatrixVector MakeSkinningTranslationBones()
{
    // On the point (1, 2, 3), bone 0 gives (11, 2, 3) and bone 1 gives (1, 22, 3); the expected
    // values below are blends of these two.
    m3g::SkinMatrixVector bones;
    bones.push_back(Matrix4::translation(Vectormath::Aos::Vector3(10.0f, 0.0f, 0.0f)));
    bones.push_back(Matrix4::translation(Vectormath::Aos::Vector3(0.0f, 20.0f, 0.0f)));
    return bones;
}

TEST(SkinningWeights, GenericSkinnerStopsAtTheFirstZeroWeight)
{
    // 16-bit positions and 16-bit weights: no kernel takes them.
    Array positions = MakeSkinArray(1, 3, VertexArray::SHORT);
    // Three components mean three influences a vertex, one fewer than the four the kernel tests
    // use.
    Array indices = MakeSkinArray(1, 3, VertexArray::BYTE);
    Array weights = MakeSkinArray(1, 3, VertexArray::SHORT);
    const int16_t raw[3] = {1, 2, 3};
    const uint8_t bones[3] = {0, 1, 1};
    const uint16_t half = 32768;
    for (int axis = 0; axis < 3; ++axis) {
        m3g::test::WriteSkinComponent<int16_t>(*positions, 0, axis, raw[axis]);
        m3g::test::WriteSkinComponent<uint8_t>(*indices, 0, axis, bones[axis]);
        // The weights become half, zero, half. The last one is there to be ignored: if the blend
        // went on past the zero, bone 1 would add its share and out[1] would be w * 24 instead of
        // w * 2.
        m3g::test::WriteSkinComponent<uint16_t>(*weights, 0, axis, axis == 1 ? uint16_t{0} : half);
    }
    const m3g::SkinMatrixVector matrices = MakeSkinningTranslationBones();
    // A scale of 1 and a bias of 0 leave the raw 16-bit values as the positions.
    const float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float out[3] = {-1.0f, -1.0f, -1.0f};
    m3g::SkinInfluences influences{indices.get(), weights.get(), &matrices};
    m3g::SkinPointsGeneric(positions.get(), scaleBias, false, influences, 0, 1, out);
    // The weight decodes to slightly more than a half, so the expected values use the decoder's
    // own result. They also show that the generic skinner keeps the first weight as a factor,
    // where the kernels take bone 0 unweighted once the second weight is zero.
    const float w = m3g::DecodeSkinWeight(VertexArray::SHORT, reinterpret_cast<const uint8_t*>(&half));
    EXPECT_FLOAT_EQ(out[0], w * 11.0f);
    EXPECT_FLOAT_EQ(out[1], w * 2.0f);
    EXPECT_FLOAT_EQ(out[2], w * 3.0f);
}

// One vertex at (1, 2, 3) with the given weights on bones 0, 1, 200, 201:
// bones 2 and 3 lie past the palette, so a kernel that looked them up
// would read outside it (the sanitizers see that).
struct SkinningEarlyExitCase {
    const char* name;
    float weights[4];
    int count;
    float expected[3];
};

TEST(SkinningKernels, ZeroWeightsEndTheBlendEarly)
{
    // In the first row the 0.3 is not applied and the 0.7 is not reached, so bone 0 alone gives
    // (11, 2, 3). In the second, 0.5 * (11, 2, 3) + 0.5 * (1, 22, 3) is (6, 12, 3), and the 0.9
    // after the zero adds nothing. In the third the output keeps its -7 filling.
    const SkinningEarlyExitCase cases[] = {
        {"second weight zero takes bone 0 unweighted", {0.3f, 0.0f, 0.7f, 0.1f}, 1, {11.0f, 2.0f, 3.0f}},
        {"third weight zero takes bones 0 and 1", {0.5f, 0.5f, 0.0f, 0.9f}, 1, {6.0f, 12.0f, 3.0f}},
        {"count 0 writes nothing", {1.0f, 0.0f, 0.0f, 0.0f}, 0, {-7.0f, -7.0f, -7.0f}},
    };
    const m3g::SkinMatrixVector matrices = MakeSkinningTranslationBones();
    OptimizedSkinningEngine::SetMatrixPalette(&matrices);
    Array positions = MakeSkinArray(1, 3, VertexArray::FLOAT);
    Array indices = MakeSkinArray(1, 4, VertexArray::BYTE);
    Array weights = MakeSkinArray(1, 4, VertexArray::FLOAT);
    // Derived from the present capacity because an earlier test may have grown the palette. With
    // the starting 384 floats it is 384 / 16 + 8 = 32, while the last bone held is 23. It has to
    // be computed after SetMatrixPalette, which can itself grow the palette.
    const uint8_t far = static_cast<uint8_t>(OptimizedSkinningEngine::GetMatrixPaletteCapacity() / 16 + 8);
    const uint8_t bones[4] = {0, 1, far, far};
    for (int axis = 0; axis < 3; ++axis)
        m3g::test::WriteSkinComponent<float>(*positions, 0, axis, static_cast<float>(axis + 1));
    for (int k = 0; k < 4; ++k)
        m3g::test::WriteSkinComponent<uint8_t>(*indices, 0, k, bones[k]);
    for (bool scalar : {false, true}) {
        OptimizedSkinningEngine::SetUseScalarKernels(scalar);
        for (const SkinningEarlyExitCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (scalar ? " (scalar)" : " (vector)"));
            for (int k = 0; k < 4; ++k)
                m3g::test::WriteSkinComponent<float>(*weights, 0, k, c.weights[k]);
            // No scale and bias are set, because ProcessSkin reads float positions and does not
            // look at them.
            OptimizedSkinningEngine::SetInput(positions.get(), indices.get(), weights.get());
            float out[3] = {-7.0f, -7.0f, -7.0f};
            OptimizedSkinningEngine::ProcessSkin(out, 0, c.count, 4);
            EXPECT_FLOAT_EQ(out[0], c.expected[0]);
            EXPECT_FLOAT_EQ(out[1], c.expected[1]);
            EXPECT_FLOAT_EQ(out[2], c.expected[2]);
        }
    }
    // The choice of build is static, so later tests would otherwise run the scalar one.
    OptimizedSkinningEngine::SetUseScalarKernels(false);
}

TEST(SkinningKernels, PaletteGrowsToTheBonesAndNeverShrinks)
{
    // Another test may have grown the palette already, and only a reset brings it back to 384.
    OptimizedSkinningEngine::ResetMatrixPalette();
    EXPECT_EQ(OptimizedSkinningEngine::GetMatrixPaletteCapacity(), 384u);
    // Thirty matrices need 30 * 16 = 480 floats, more than the starting 384, so this set forces
    // growth.
    m3g::SkinMatrixVector bones(30, Matrix4::identity());
    bones[29] = Matrix4::translation(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f));
    OptimizedSkinningEngine::SetMatrixPalette(&bones);
    EXPECT_EQ(OptimizedSkinningEngine::GetMatrixPaletteCapacity(), 480u);
    // Float 13 of a matrix is column 3, row 1, the y of the translation. Reading it from the last
    // bone checks both the column order and that the copy reached the end.
    EXPECT_EQ(OptimizedSkinningEngine::GetMatrixPalette()[29 * 16 + 13], 2.0f);
    // Ten matrices need only 160 floats, which fit in the 480 already there.
    bones.resize(10);
    OptimizedSkinningEngine::SetMatrixPalette(&bones);
    EXPECT_EQ(OptimizedSkinningEngine::GetMatrixPaletteCapacity(), 480u);
}

TEST(SkinningKernels, ByteWeightOf255IsExactlyOne)
{
    // The kernels multiply by the rounded reciprocal instead of dividing, so a full weight stays
    // exact only if this product rounds to 1.
    EXPECT_EQ(255.0f * (1.0f / 255.0f), 1.0f);
    const uint8_t full = 255;
    EXPECT_EQ(m3g::DecodeSkinWeight(VertexArray::BYTE, &full), 1.0f);
}

bool SkinValuesAgree(float a, float b)
{
    // The absolute bound serves values near zero, where a relative one would be too strict; the
    // relative bound serves large ones, allowing about 0.001 at 100. A NaN fails both comparisons
    // and so counts as a mismatch.
    const float difference = std::fabs(a - b);
    return difference <= 1e-6f || difference <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

// Every kernel, in both builds, against the generic skinner on the same data.
TEST(SkinningKernels, BothBuildsMatchTheGenericSkinner)
{
    using Process = void (*)(float*, int, int, unsigned);
    // The flags choose the arrays for a kernel: shortPositions counts only for points and
    // byteSource only for normals.
    struct KernelCase {
        const char* name;
        Process process;
        bool normals;
        bool shortPositions;
        bool byteSource;
        bool byteWeights;
    };
    // Each row must agree with what DecodeSource and DecodeWeight read for that kind, since the
    // kernels get bare bytes and would take floats for bytes, or the reverse, without noticing.
    const KernelCase kernels[] = {
        {"ProcessSkin", &OptimizedSkinningEngine::ProcessSkin, false, false, false, false},
        {"ProcessSkinSF", &OptimizedSkinningEngine::ProcessSkinSF, false, true, false, false},
        {"ProcessSkinSB", &OptimizedSkinningEngine::ProcessSkinSB, false, true, false, true},
        {"ProcessSkinFB", &OptimizedSkinningEngine::ProcessSkinFB, false, false, false, true},
        {"ProcessSkinNormal", &OptimizedSkinningEngine::ProcessSkinNormal, true, false, false, false},
        {"ProcessSkinNormalBF", &OptimizedSkinningEngine::ProcessSkinNormalBF, true, false, true, false},
        {"ProcessSkinNormalBB", &OptimizedSkinningEngine::ProcessSkinNormalBB, true, false, true, true},
    };
    constexpr int kVertices = 257;
    for (int influences : {1, 2, 4}) {
        const m3g::test::SkinningData data = m3g::test::MakeSkinningData(kVertices, influences, 40, 7u + influences);
        OptimizedSkinningEngine::SetMatrixPalette(&data.m_Bones);
        // The engine keeps this pointer, so `data` has to live through all the runs of this pass.
        OptimizedSkinningEngine::SetInputScaleBias(data.m_ScaleBias);
        for (const KernelCase& kernel : kernels) {
            const VertexArray* source = kernel.normals ? (kernel.byteSource ? data.m_ByteNormals.get()
                                                                            : data.m_FloatNormals.get())
                                                       : (kernel.shortPositions ? data.m_ShortPositions.get()
                                                                                : data.m_FloatPositions.get());
            const VertexArray* weights = kernel.byteWeights ? data.m_ByteWeights.get() : data.m_FloatWeights.get();
            const m3g::SkinInfluences skin{data.m_Indices.get(), weights, &data.m_Bones};
            std::vector<float> expected(3 * kVertices, 0.0f);
            if (kernel.normals) {
                m3g::SkinDirectionsGeneric(source, skin, 0, kVertices, expected.data());
            } else {
                // Float positions carry their scale and bias already.
                const float identity[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                // Only the 16-bit kernels apply the scale and bias, so only they compare against a
                // generic run that uses them.
                m3g::SkinPointsGeneric(source, kernel.shortPositions ? data.m_ScaleBias : identity, false, skin, 0,
                                       kVertices, expected.data());
            }
            for (bool scalar : {false, true}) {
                SCOPED_TRACE(testing::Message() << kernel.name << " with " << influences << " influences"
                                                << (scalar ? " (scalar)" : " (vector)"));
                OptimizedSkinningEngine::SetUseScalarKernels(scalar);
                OptimizedSkinningEngine::SetInput(source, data.m_Indices.get(), weights);
                // Two runs, as the renderer makes one per index range.
                std::vector<float> out(3 * kVertices, 0.0f);
                // The runs cover vertices 0 to 99 and 100 to 256. Both get the start of `out`, so
                // the second also checks that the source, bone numbers, weights and output are all
                // offset by the first vertex: it writes from float 300 on.
                kernel.process(out.data(), 0, 100, 4);
                kernel.process(out.data(), 100, kVertices - 100, 4);
                // Counting gives one failure for a kernel and build instead of up to 771, one for
                // each float.
                int mismatches = 0;
                for (size_t i = 0; i < out.size(); ++i)
                    mismatches += SkinValuesAgree(out[i], expected[i]) ? 0 : 1;
                EXPECT_EQ(mismatches, 0);
            }
        }
    }
    OptimizedSkinningEngine::SetUseScalarKernels(false);
}

TEST(SkinningKernels, InPlaceSkinningOfMorphedFloats)
{
    const m3g::test::SkinningData data = m3g::test::MakeSkinningData(64, 4, 8, 3u);
    OptimizedSkinningEngine::SetMatrixPalette(&data.m_Bones);
    std::vector<float> buffer(3 * 64);
    data.m_FloatPositions->Get(0, 64, buffer.data());
    std::vector<float> expected(3 * 64);
    const m3g::SkinInfluences skin{data.m_Indices.get(), data.m_FloatWeights.get(), &data.m_Bones};
    // The generic skinner gets its own copy of the unskinned positions, so neither result can feed
    // into the other.
    expected = buffer;
    m3g::SkinPointsGeneric(data.m_FloatPositions.get(), data.m_ScaleBias, true, skin, 0, 64, expected.data());
    // The same buffer is source and output. This works because both are packed at three floats a
    // vertex, so each result overwrites just the vertex it came from.
    OptimizedSkinningEngine::SetInput(buffer.data(), data.m_Indices.get(), data.m_FloatWeights.get());
    OptimizedSkinningEngine::ProcessSkin(buffer.data(), 0, 64, 4);
    for (size_t i = 0; i < buffer.size(); ++i)
        EXPECT_TRUE(SkinValuesAgree(buffer[i], expected[i])) << i;
}

} // namespace
