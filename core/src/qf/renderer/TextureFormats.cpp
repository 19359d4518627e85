// The format table and the sampling conversions of texture uploads.
#include "qf/renderer/TextureFormats.h"

#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLTypes.h"

#include <algorithm>

namespace m3g {

namespace {

// Translates texture format codes, sizes and sampling settings into the values an OpenGL ES upload
// needs. Format lookup goes through one constant table, which also supplies the per-pixel cost for
// the memory estimate. The other functions work out size limits and mip levels or map filter, wrap
// and blend constants to GL ones. All are pure functions of their arguments, and unrecognised
// constants fall back to a default rather than failing.
struct TextureFormatEntry {
    int m_Code;
    TextureFormat m_Format;
};

// Estimate quarters: 4 per byte of a pixel.
constexpr TextureFormatEntry kTextureFormatTable[] = {
    {96, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1, false, 1, 4}},
    {99, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 1, false, 3, 12}},
    {100, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, 4, 16}},
    {101, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false, 2, 8}},
    {102, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, false, 2, 8}},
    {103, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, false, 2, 8}},
    {120, {GL_ATC_RGB_AMD, 0, 0, 1, true, 0, 1}},
    {121, {GL_ATC_RGBA_EXPLICIT_ALPHA_AMD, 0, 0, 1, true, 0, 1}},
    {122, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 1, true, 0, 1}},
    {123, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 1, true, 0, 1}},
    {124, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 1, true, 0, 2}},
    {125, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 1, true, 0, 2}},
    {200, {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1, false, 4, 16}},
    {201, {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1, false, 2, 8}},
};

// Formats outside the table: 8-bit RGB, the alignment left alone, one byte
// a pixel in the estimate.
constexpr TextureFormat kTextureFormatOther = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0, false, 3, 4};

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 48 & 47 is 32.
// The first test keeps out 0 and negative sizes.
bool IsPowerOfTwo(int size)
{
    return size > 0 && (size & (size - 1)) == 0;
}

} // namespace

TextureFormat GetTextureFormat(int format)
{
    // Only the low byte selects the entry; higher bits are ignored, so 0x163 finds code 99 just as
    // 0x63 does.
    const int code = format & 0xFF;
    for (const TextureFormatEntry& entry : kTextureFormatTable) {
        if (entry.m_Code == code)
            return entry.m_Format;
    }
    return kTextureFormatOther;
}

int64_t EstimateTextureMemory(int format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Multiplied in 64 bits and divided last, so formats below one byte a pixel keep their
    // fraction: 64 × 64 at one quarter is 1024 bytes.
    const int64_t estimate = int64_t(width) * int64_t(height) * GetTextureFormat(format).m_QuarterBytesPerPixel / 4;
    // A full mip chain adds 1/4 + 1/16 + ..., about a third: those 1024 bytes become 1365. The
    // sizes alone decide this, not the number of levels present.
    if (IsPowerOfTwo(width) && IsPowerOfTwo(height))
        return estimate + estimate / 3;
    return estimate;
}

int GetTextureMaxLevel(int width, int height)
{
    int side = std::max(width, height);
    int level = 0;
    // Counts the halvings until the larger side is at most 512: 2048 gives 2, 600 gives 1 and 512
    // gives 0.
    while (side > 512) {
        side /= 2;
        ++level;
    }
    return level;
}

int GetTextureSizeLimit(int width, int height, int levelCount, int discardMipLevels, int maxTextureSize,
                        int debugMaxTextureSize)
{
    int limit = std::max(width, height);
    // A texture without further levels keeps its full side; neither the discard count nor the two
    // maximums apply.
    if (levelCount < 2)
        return limit;
    // Discarding stops once the side is 8 or less: 1024 with three discards gives 128, while 16
    // stops at 8 however many are asked for. The maximums below can still lower the result.
    for (int i = 0; i < discardMipLevels && limit >= 9; ++i)
        limit /= 2;
    // A maximum the driver did not answer (0) limits nothing.
    if (maxTextureSize > 0)
        limit = std::min(limit, maxTextureSize);
    if (debugMaxTextureSize > 0)
        limit = std::min(limit, debugMaxTextureSize);
    return limit;
}

void GetTextureFilters(int imageFilter, int levelFilter, int32_t& magnification, int32_t& minification)
{
    // Set first so that both outputs are defined for an unknown image filter. A level filter that
    // is neither nearest nor linear leaves minification without mipmaps.
    magnification = GL_NEAREST;
    minification = GL_NEAREST;
    if (imageFilter == Texture2D::FILTER_NEAREST) {
        if (levelFilter == Texture2D::FILTER_LINEAR)
            minification = GL_NEAREST_MIPMAP_LINEAR;
        else if (levelFilter == Texture2D::FILTER_NEAREST)
            minification = GL_NEAREST_MIPMAP_NEAREST;
    } else if (imageFilter == Texture2D::FILTER_LINEAR) {
        magnification = GL_LINEAR;
        if (levelFilter == Texture2D::FILTER_LINEAR)
            minification = GL_LINEAR_MIPMAP_LINEAR;
        else if (levelFilter == Texture2D::FILTER_NEAREST)
            minification = GL_LINEAR_MIPMAP_NEAREST;
        else
            minification = GL_LINEAR;
    }
}

int32_t GetTextureWrap(int wrap)
{
    return wrap == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

uint32_t GetTextureUnitBlendMode(int blending)
{
    switch (blending) {
    case Texture2D::FUNC_ADD:
        return GL_ADD;
    case Texture2D::FUNC_BLEND:
        return GL_BLEND;
    case Texture2D::FUNC_DECAL:
        return GL_DECAL;
    case Texture2D::FUNC_MODULATE:
        return GL_MODULATE;
    default:
        return GL_REPLACE;
    }
}

int CeilLog2(int size)
{
    int log = 0;
    // Rounds up: 5 gives 3 and 8 gives 3, while sizes of 1 or less give 0. The bound of 30 keeps
    // the shift within a signed int, so sizes above 2^30 also give 30.
    while (log < 30 && (1 << log) < size)
        ++log;
    return log;
}

} // namespace m3g
