// The texture format table, memory estimates, mip-level selection, the
// maximum sampled level and the sampling conversions, as tables of cases.
#include "qf/renderer/TextureFormats.h"

#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLTypes.h"

#include <gtest/gtest.h>

namespace m3g {
namespace {

// Each row pairs a format code with the values five fields of its entry must have. The two
// byte-count fields are not compared here; the quarter bytes per pixel show up in the memory
// estimates of the next test. The last row sets a bit above the low byte of code 100 and expects
// the same entry as plain 100.
TEST(TextureFormats, EachCodeUploadsWithItsGLFormatsAndAlignment)
{
    struct Case {
        int code;
        uint32_t internalFormat, format, type;
        int alignment;
        bool compressed;
    } cases[] = {
        {96, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1, false},
        {99, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 1, false},
        {100, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
        {101, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false},
        {102, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, false},
        {103, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, false},
        {120, GL_ATC_RGB_AMD, 0, 0, 1, true},
        {121, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0, 0, 1, true},
        {122, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 1, true},
        {123, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 1, true},
        {124, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 1, true},
        {125, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 1, true},
        {200, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1, false},
        {201, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1, false},
        // Outside the table: 8-bit RGB, the alignment left alone.
        {97, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0, false},
        {0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0, false},
        // Flags above the low byte do not change the entry.
        {100 | 0x8000, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, false},
    };
    for (const Case& c : cases) {
        // The rows share the same assertion lines, so the trace is what names the failing code.
        SCOPED_TRACE(c.code);
        const TextureFormat format = GetTextureFormat(c.code);
        EXPECT_EQ(format.m_InternalFormat, c.internalFormat);
        EXPECT_EQ(format.m_Format, c.format);
        EXPECT_EQ(format.m_Type, c.type);
        EXPECT_EQ(format.m_UnpackAlignment, c.alignment);
        EXPECT_EQ(format.m_Compressed, c.compressed);
    }
}

// The third is added in whole bytes, rounded down. A 512 x 512 image of code 125 takes half a byte
// per pixel: 262144 pixels give 131072 bytes, and a third of that counts as 43690. Code 97 is not
// in the table and is estimated at one byte per pixel, so 16 x 16 gives 256 + 85. A zero side
// gives 0.
TEST(TextureFormats, MemoryEstimatesAddAThirdForPowerOfTwoSides)
{
    struct Case {
        int code, width, height;
        int64_t expected;
    } cases[] = {
        {125, 512, 512, 131072 + 43690},
        {124, 512, 512, 131072 + 43690},
        {122, 512, 512, 65536 + 21845},
        {120, 256, 256, 16384 + 5461},
        {96, 16, 16, 256 + 85},
        {99, 16, 16, 768 + 256},
        {100, 16, 16, 1024 + 341},
        {101, 16, 16, 512 + 170},
        {200, 16, 16, 1024 + 341},
        {201, 16, 16, 512 + 170},
        {97, 16, 16, 256 + 85},
        // A side that is not a power of two: no mip allowance.
        {100, 10, 16, 640},
        {99, 3, 3, 27},
        {100, 0, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.width << "x" << c.height);
        EXPECT_EQ(EstimateTextureMemory(c.code, c.width, c.height), c.expected);
    }
}

// The count depends on the larger side alone, so 1024 x 512 and 512 x 1024 agree. Exactly 512
// needs no halving, while 513 already needs one; 4096 goes to 2048, 1024 and 512, which makes 3.
TEST(TextureFormats, MaxLevelHalvesTheLargerSideTo512)
{
    struct Case {
        int width, height, expected;
    } cases[] = {{256, 256, 0}, {512, 512, 0}, {513, 1, 1}, {1024, 512, 1}, {512, 1024, 1}, {2048, 2048, 2},
                 {4096, 16, 3}, {1, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(GetTextureMaxLevel(c.width, c.height), c.expected);
    }
}

TEST(TextureFormats, SizeLimitDropsLevelsOnlyOfMipmappedImages)
{
    struct Case {
        const char* name;
        // `levels` decides whether the other limits apply at all: with 1, a side of 1024 stays
        // 1024 despite two discarded levels and a debug maximum of 256. Otherwise halving comes in
        // whole numbers and stops once the side is below 9, so 16 ends at 8 and 9 ends at 4 even
        // with 10 levels to discard. The smaller positive maximum then caps the result.
        int width, height, levels, discard, maximum, debugMaximum, expected;
    } cases[] = {
        {"two discarded of 2048", 2048, 2048, 12, 2, 4096, 4096, 512},
        {"debug maximum 256", 1024, 1024, 11, 0, 4096, 256, 256},
        {"single level never limited", 1024, 1024, 1, 2, 4096, 256, 1024},
        {"GL maximum", 4096, 1024, 13, 0, 2048, 4096, 2048},
        {"halving stops below 9", 16, 16, 5, 10, 4096, 4096, 8},
        {"halving stops below 9 from 9", 9, 9, 4, 10, 4096, 4096, 4},
        {"no discard", 64, 32, 7, 0, 4096, 4096, 64},
        {"maxima the driver did not answer", 64, 32, 7, 1, 0, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetTextureSizeLimit(c.width, c.height, c.levels, c.discard, c.maximum, c.debugMaximum), c.expected);
    }
}

// The level filter only selects the mipmap half of the minification filter, and the base-level
// filter there means no mipmaps. An image filter that is neither nearest nor linear gives
// GL_NEAREST for both results, whatever the level filter asks for.
TEST(TextureFormats, FiltersWrapsAndUnitBlendModes)
{
    struct FilterCase {
        int image, level;
        int32_t magnification, minification;
    } filters[] = {
        {Texture2D::FILTER_NEAREST, Texture2D::FILTER_LINEAR, GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
        {Texture2D::FILTER_NEAREST, Texture2D::FILTER_NEAREST, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {Texture2D::FILTER_NEAREST, Texture2D::FILTER_BASE_LEVEL, GL_NEAREST, GL_NEAREST},
        {Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
        {Texture2D::FILTER_LINEAR, Texture2D::FILTER_BASE_LEVEL, GL_LINEAR, GL_LINEAR},
        {Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_LINEAR, GL_NEAREST, GL_NEAREST},
        {0, Texture2D::FILTER_NEAREST, GL_NEAREST, GL_NEAREST},
    };
    for (const FilterCase& c : filters) {
        SCOPED_TRACE(testing::Message() << c.image << " " << c.level);
        // Zero is none of the expected GL filter values, so an output the function leaves
        // unwritten fails the comparison.
        int32_t magnification = 0, minification = 0;
        GetTextureFilters(c.image, c.level, magnification, minification);
        EXPECT_EQ(magnification, c.magnification);
        EXPECT_EQ(minification, c.minification);
    }

    EXPECT_EQ(GetTextureWrap(Texture2D::WRAP_CLAMP), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(GetTextureWrap(Texture2D::WRAP_REPEAT), GL_REPEAT);
    // A value that is neither wrap constant repeats.
    EXPECT_EQ(GetTextureWrap(0), GL_REPEAT);

    struct BlendCase {
        int blending;
        uint32_t mode;
    } blends[] = {
        {Texture2D::FUNC_ADD, GL_ADD},         {Texture2D::FUNC_BLEND, GL_BLEND},
        {Texture2D::FUNC_DECAL, GL_DECAL},     {Texture2D::FUNC_MODULATE, GL_MODULATE},
        {Texture2D::FUNC_REPLACE, GL_REPLACE}, {223, GL_REPLACE},
        {229, GL_REPLACE},                     {0, GL_REPLACE},
    };
    for (const BlendCase& c : blends) {
        SCOPED_TRACE(c.blending);
        EXPECT_EQ(GetTextureUnitBlendMode(c.blending), c.mode);
    }
}

// The logarithm rounds up: 4 gives 2 but 5 gives 3, and 1025 gives 11. Size 0 has no logarithm and
// is expected to give 0, like 1.
TEST(TextureFormats, CeilLog2OfSides)
{
    struct Case {
        int size, expected;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1024, 10}, {1025, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(CeilLog2(c.size), c.expected) << c.size;
}

} // namespace
} // namespace m3g
