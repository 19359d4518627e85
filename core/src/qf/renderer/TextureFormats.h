// How the renderer turns an image's pixel format and a texture's sampling
// settings into GL upload and sampling values: the format table, the memory
// estimate, which mip levels an upload sends and the per-unit blend modes.
#pragma once

#include <cstdint>

namespace m3g {

// What one image format uploads as.
struct TextureFormat {
    uint32_t m_InternalFormat = 0;
    // Zero for the compressed formats, which send blocks as they are.
    uint32_t m_Format = 0;
    uint32_t m_Type = 0;
    // The GL_UNPACK_ALIGNMENT to set; 0 leaves it as it is.
    int32_t m_UnpackAlignment = 0;
    bool m_Compressed = false;
    // Bytes of one pixel of m_Format and m_Type as GL reads them; 0 when
    // compressed.
    int32_t m_BytesPerPixel = 0;
    // The estimate's bytes per pixel, in quarters (w x h / 4 is 1).
    int32_t m_QuarterBytesPerPixel = 4;
};

// The entry of the format code in `format`'s low byte (flags ignored); a
// code outside the table uploads as 8-bit RGB.
TextureFormat GetTextureFormat(int format);

// Estimated bytes on the GPU of a `width` x `height` image of `format`,
// with a third more for mip levels when both sides are powers of two.
int64_t EstimateTextureMemory(int format, int width, int height);

// How many times the larger side halves to reach 512 or less: the highest
// mip level a large texture samples.
int GetTextureMaxLevel(int width, int height);

// The largest side an upload sends: the larger side of level 0, for
// images with mip levels halved `discardMipLevels` times (while 9 or more)
// and capped by the two maxima (a maximum of 0 or less caps nothing). A
// single-level image is never limited.
int GetTextureSizeLimit(int width, int height, int levelCount, int discardMipLevels, int maxTextureSize,
                        int debugMaxTextureSize);

// GL magnification and minification filters of an image filter and a
// level filter (the scene graph's FILTER_ values).
void GetTextureFilters(int imageFilter, int levelFilter, int32_t& magnification, int32_t& minification);
// GL_CLAMP_TO_EDGE for WRAP_CLAMP, else GL_REPEAT.
int32_t GetTextureWrap(int wrap);
// The GL texture-environment mode of a texture's blending (FUNC_ values);
// FUNC_REPLACE and unknown values replace.
uint32_t GetTextureUnitBlendMode(int blending);

// log2 of the smallest power of two not below `size` (0 for 1 or less).
int CeilLog2(int size);

} // namespace m3g
