// Image set-up, level chains, the commit rules of each pixel format, mip-map
// building, dirty-rectangle tracking and the hand-back of the GL texture.
#include "microedition/m3g/Image2D.h"

#include "microedition/m3g/Image2DPlatformData.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>

namespace m3g {

namespace {

// The low byte holds the code and the bits above it hold flags: 0x8063 is code 0x63, or 99, which
// is RGB, with FLAG_BASE_LEVEL_ONLY set.
constexpr int kFormatCodeMask = 0xFF;
// Each level of an ATC block is preceded by a header of this many bytes.
constexpr int kATCLevelHeaderBytes = 12;

int FormatCode(int format)
{
    return format & kFormatCodeMask;
}

bool IsPVRTCCode(int code)
{
    // Relies on the four PVRTC codes staying consecutive in the enum.
    return code >= Image2D::PVRTC_RGB_2BPP && code <= Image2D::PVRTC_RGBA_4BPP;
}

int BitsPerPixelOf(int code)
{
    switch (code) {
    case Image2D::ALPHA:
    case Image2D::LUMINANCE:
    case Image2D::ATC_RGBA_EXPLICIT_ALPHA:
        return 8;
    case Image2D::LUMINANCE_ALPHA:
    case Image2D::RGB565:
    case Image2D::RGBA5551:
    case Image2D::RGBA4444:
    case Image2D::DEPTH16:
        return 16;
    case Image2D::RGB:
        return 24;
    case Image2D::RGBA:
    case Image2D::DEPTH32:
        return 32;
    case Image2D::ATC_RGB:
    case Image2D::PVRTC_RGB_4BPP:
    case Image2D::PVRTC_RGBA_4BPP:
        return 4;
    case Image2D::PVRTC_RGB_2BPP:
    case Image2D::PVRTC_RGBA_2BPP:
        return 2;
    default:
        return 0;
    }
}

// The bytes of `pixels` pixels of a format code, in 64 bits.
int64_t LevelBytes(int code, int64_t pixels)
{
    switch (code) {
    case Image2D::ALPHA:
    case Image2D::LUMINANCE:
        return pixels;
    case Image2D::LUMINANCE_ALPHA:
    case Image2D::RGB565:
    case Image2D::RGBA5551:
    case Image2D::RGBA4444:
    case Image2D::DEPTH16:
        return 2 * pixels;
    case Image2D::RGB:
        return 3 * pixels;
    case Image2D::RGBA:
    case Image2D::DEPTH32:
        return 4 * pixels;
    // Compressed blocks have a smallest size whatever the level's pixels.
    case Image2D::ATC_RGB:
        // Bits are rounded up to whole bytes, then raised to one block: a 4x4 level of 16 pixels
        // takes 8 bytes, and so does a 1x1 level that would need only 1.
        return std::max<int64_t>((4 * pixels + 7) / 8, 8);
    case Image2D::ATC_RGBA_EXPLICIT_ALPHA:
        return std::max<int64_t>((8 * pixels + 7) / 8, 16);
    case Image2D::PVRTC_RGB_2BPP:
    case Image2D::PVRTC_RGBA_2BPP:
        return std::max<int64_t>((2 * pixels + 7) / 8, 32);
    case Image2D::PVRTC_RGB_4BPP:
    case Image2D::PVRTC_RGBA_4BPP:
        return std::max<int64_t>((4 * pixels + 7) / 8, 32);
    default:
        return 0;
    }
}

int64_t LevelBytes(int format, int width, int height)
{
    // Widened before multiplying so that the product of two ints cannot wrap. Sizes that are not
    // positive count as no pixels, though a compressed code still answers its smallest block.
    const int64_t pixels = (width > 0 && height > 0) ? int64_t(width) * int64_t(height) : 0;
    return LevelBytes(FormatCode(format), pixels);
}

// max(1, size >> level).
int LevelSize(int size, int level)
{
    if (level < 0)
        level = 0;
    // Shifting an int by 32 or more is undefined, so high levels are cut off here. Size 5 gives 5,
    // 2, 1 and then stays at 1, because the shifted 0 is raised.
    const int shifted = level >= 31 ? 0 : (size >> level);
    return std::max(1, shifted);
}

// How many times `size` actually halved on the way to `level`; it stops
// once the size is 1.
int Halvings(int size, int level)
{
    // Size 8 at level 5 halves three times (8, 4, 2, 1) and answers 3. The mip filters use this as
    // the exponent of their block size, which is why it must not go on counting at size 1.
    int count = 0;
    for (int i = 0; i < level && i < 31 && (size >> i) > 1; ++i)
        ++count;
    return count;
}

} // namespace

Image2D::Image2D()
    : m_PlatformData(nullptr),
      m_Format(0),
      m_Width(0),
      m_Height(0),
      m_Mutable(true),
      m_OwnsLevels(true),
      m_BitsPerPixel(0),
      m_LevelCount(0),
      m_Levels(nullptr),
      m_LevelsAllocated(0),
      m_SubImageData(nullptr)
{
}

Image2D::Image2D(int format, int width, int height) : Image2D()
{
    // Set begins by freeing the old blocks, so the delegated constructor must have nulled the
    // pointers first.
    Set(format, width, height, false);
}

Image2D::Image2D(int format, int width, int height, signed char** levels) : Image2D()
{
    if (width < 0 || height < 0)
        return;
    const bool chain = IsPVRTCCode(FormatCode(format)) && !(format & FLAG_BASE_LEVEL_ONLY);
    const int count = chain ? GetLevelCountForSize(width, height) : 1;
    // An image with a single level carries the flag even when the caller left it out, so the
    // format tells how many levels are stored.
    m_Format = chain ? format : (format | FLAG_BASE_LEVEL_ONLY);
    m_Width = width;
    m_Height = height;
    m_BitsPerPixel = BitsPerPixelOf(FormatCode(format));
    // Cleared before any block is stored, so that FreeLevels deletes the pointer array alone and
    // leaves the caller's blocks.
    m_OwnsLevels = false;
    m_Invalid = {0, 0, width, height};
    // Only the pointers are copied, so `levels` must have `count` entries but may itself go
    // afterwards. The level count stays 0 if the array cannot be allocated.
    if (levels && AllocateLevelArray(count)) {
        for (int i = 0; i < count; ++i)
            m_Levels[i] = levels[i];
        m_LevelCount = count;
    }
}

Image2D::~Image2D()
{
    FreeLevels();
    FreeLevel(m_SubImageData);
    if (m_PlatformData) {
        // The renderer gives the GL texture back before the record goes.
        if (m_PlatformData->m_Renderer)
            m_PlatformData->m_Renderer->DeleteImage2DPlatformData(m_PlatformData);
        delete m_PlatformData;
    }
}

void Image2D::_incRef() const
{
    Object3D::_incRef();
}

Object3D* Image2D::NewInstance() const
{
    return new (std::nothrow) Image2D();
}

int Image2D::GetM3GUniqueClassID() const
{
    return 10;
}

int Image2D::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Image2D::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Image2D::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    // The cast needs `copy` to be an Image2D, such as NewInstance makes. The renderer's record is
    // not carried over, because each image deletes its own.
    Image2D* target = static_cast<Image2D*>(copy);
    target->m_Format = m_Format;
    target->m_Width = m_Width;
    target->m_Height = m_Height;
    target->m_Mutable = m_Mutable;
    target->m_BitsPerPixel = m_BitsPerPixel;
}

int Image2D::GetDataSizeForFormat(int format, int width, int height)
{
    const int64_t bytes = LevelBytes(format, width, height);
    // The largest answer is 2147483647. RGBA at 32768x16384 needs 2147483648 bytes and so answers
    // 0.
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int>(bytes);
}

bool Image2D::IsCompressedFormat(int format)
{
    return IsPVRTCCode(FormatCode(format));
}

int Image2D::GetLevelCountForSize(int width, int height)
{
    int count = 0;
    // Counts the powers of two up to the larger side: 8x4 gives 4 levels (8x4, 4x2, 2x1, 1x1), 5x3
    // gives 3, and 0x0 gives none. The 31 keeps the shift within the range of an int.
    while (count < 31 && ((int64_t(1) << count) <= width || (int64_t(1) << count) <= height))
        ++count;
    return count;
}

signed char* Image2D::AllocateLevel(int size)
{
    // Zero-filled, so a level read before it is committed reads black.
    return new (std::nothrow) signed char[static_cast<size_t>(std::max(size, 0))]();
}

void Image2D::FreeLevel(signed char* level)
{
    // Must be paired with AllocateLevel's array new. Null is allowed, so callers free without
    // checking.
    delete[] level;
}

int Image2D::GetBytesPerPixel() const
{
    switch (FormatCode(m_Format)) {
    case ALPHA:
    case LUMINANCE:
    case ATC_RGBA_EXPLICIT_ALPHA:
        return 1;
    case LUMINANCE_ALPHA:
    case RGB565:
    case RGBA5551:
    case RGBA4444:
    case DEPTH16:
        return 2;
    case RGB:
        return 3;
    case RGBA:
    case DEPTH32:
        return 4;
    // Codes that take less than a byte per pixel end here, as unknown ones do, so 0 does not mean
    // an empty image.
    default:
        return 0;
    }
}

signed char* Image2D::GetMipMapData(int level) const
{
    // The level count can outlast the array: Discard keeps the count after freeing, and
    // InternalSetFormat sets it to 1 without any array.
    const int stored = std::min(m_LevelCount, m_LevelsAllocated);
    if (!m_Levels || stored <= 0)
        return nullptr;
    return m_Levels[std::clamp(level, 0, stored - 1)];
}

int Image2D::GetMipMapWidth(int level) const
{
    // At least 1 even when the image's own size is 0, since LevelSize raises it.
    return LevelSize(m_Width, level);
}

int Image2D::GetMipMapHeight(int level) const
{
    return LevelSize(m_Height, level);
}

int Image2D::GetMipMapDataSize(int level) const
{
    return GetDataSizeForFormat(m_Format, GetMipMapWidth(level), GetMipMapHeight(level));
}

void Image2D::FreeLevels()
{
    // Goes by the allocated length, because the level count may not match the array while it is
    // being rebuilt. The count is left to the callers, and entries never filled are null.
    if (m_Levels && m_OwnsLevels) {
        for (int i = 0; i < m_LevelsAllocated; ++i)
            FreeLevel(m_Levels[i]);
    }
    delete[] m_Levels;
    m_Levels = nullptr;
    m_LevelsAllocated = 0;
}

bool Image2D::AllocateLevelArray(int count)
{
    // The old array goes according to the current ownership flag, so a caller that changes the
    // flag must free the old levels first.
    FreeLevels();
    // A chain for a 0x0 size has no levels; that counts as success, with no array.
    if (count <= 0)
        return true;
    m_Levels = new (std::nothrow) signed char*[static_cast<size_t>(count)]();
    if (!m_Levels)
        return false;
    m_LevelsAllocated = count;
    return true;
}

signed char* Image2D::EnsureLevel(int level)
{
    if (!m_Levels || level < 0 || level >= std::min(m_LevelCount, m_LevelsAllocated))
        return nullptr;
    // The block's size comes from the format and dimensions at this moment, so those must be set
    // before the first call. Borrowed levels that are null stay null.
    if (!m_Levels[level] && m_OwnsLevels)
        m_Levels[level] = AllocateLevel(GetMipMapDataSize(level));
    return m_Levels[level];
}

void Image2D::Set(int format, int width, int height, bool baseLevelLater)
{
    // Cleared along with its block; otherwise SetSubImageDataRegion would take the same rectangle
    // for unchanged and leave the staging block null.
    m_SubImageRect = {};
    FreeLevel(m_SubImageData);
    m_SubImageData = nullptr;
    // Must come before the ownership flag is set, or blocks borrowed from a caller would be
    // deleted.
    FreeLevels();
    m_OwnsLevels = true;
    m_LevelCount = 0;
    m_Mutable = true;
    m_BitsPerPixel = BitsPerPixelOf(FormatCode(format));

    const bool chain = IsPVRTCCode(FormatCode(format)) && !(format & FLAG_BASE_LEVEL_ONLY);
    m_Format = chain ? format : (format | FLAG_BASE_LEVEL_ONLY);
    // Testing the base level is enough, as no later level is larger. The 64-bit count is compared
    // directly because GetDataSizeForFormat answers 0 for too large a size, which an unknown code
    // gives too.
    const bool fits = width >= 0 && height >= 0 &&
                      LevelBytes(format, width, height) <= std::numeric_limits<int32_t>::max();
    const int count = chain ? GetLevelCountForSize(width, height) : 1;
    bool allocated = fits && AllocateLevelArray(count);
    if (allocated) {
        // Stored before the loop because EnsureLevel takes its level limit and block sizes from
        // these members.
        m_Width = width;
        m_Height = height;
        m_LevelCount = count;
        for (int level = 0; level < count && allocated; ++level) {
            // Compressed chains always allocate every level.
            if (level == 0 && baseLevelLater && !IsPVRTCCode(FormatCode(format)))
                continue;
            // The first failure ends the loop, and the cleanup below then frees the levels that
            // were allocated.
            allocated = EnsureLevel(level) != nullptr;
        }
    }
    if (!allocated) {
        // Sizes that cannot be stored leave an empty image rather than one
        // whose levels are shorter than its size says.
        FreeLevels();
        m_LevelCount = 0;
        m_Width = 0;
        m_Height = 0;
    }
    m_Invalid = {0, 0, m_Width, m_Height};
}

void Image2D::InternalSetFormat(int format, int width, int height)
{
    m_SubImageRect = {};
    FreeLevel(m_SubImageData);
    m_SubImageData = nullptr;
    FreeLevels();
    m_OwnsLevels = true;
    m_Mutable = true;
    m_BitsPerPixel = BitsPerPixelOf(FormatCode(format));
    m_Format = format | FLAG_BASE_LEVEL_ONLY;
    const bool valid = width >= 0 && height >= 0;
    m_Width = valid ? width : 0;
    m_Height = valid ? height : 0;
    // One level is reported although no array exists. EnsureLevel therefore answers null, and a
    // Commit on such storage copies no pixels.
    m_LevelCount = valid ? 1 : 0;
    m_Invalid = {0, 0, m_Width, m_Height};
}

void Image2D::BuildLevels(const unsigned char* base, int channels, bool skipBase, bool pack565)
{
    const int first = skipBase ? 1 : 0;
    for (int level = first; level < m_LevelCount; ++level) {
        // Each level is filtered straight from the base block and not from the level before it, so
        // rounding does not build up and a level that could not be allocated spoils no other.
        signed char* target = EnsureLevel(level);
        if (!target)
            continue;
        const int levelWidth = GetMipMapWidth(level);
        const int levelHeight = GetMipMapHeight(level);
        // The two directions halve separately. An 8x2 image at level 2 is 2x1, with f = 1 and g =
        // 2, so each pixel averages 2 rows by 4 columns. At an odd size the remainder is left out:
        // width 5 at level 1 reads columns 0 to 3.
        const int f = Halvings(m_Height, level);
        const int g = Halvings(m_Width, level);
        const int blockRows = 1 << f;
        const int blockColumns = 1 << g;
        unsigned char* out = reinterpret_cast<unsigned char*>(target);
        // The base level keeps its layout and can be copied whole. 5-6-5 goes through the loop
        // even at level 0, with a block of one pixel, since 3 bytes become 2.
        if (level == 0 && !pack565) {
            // Nothing needs copying when `base` already is this level's block; memmove also allows
            // for a partial overlap.
            if (target != reinterpret_cast<const signed char*>(base))
                std::memmove(out, base, size_t(levelWidth) * size_t(levelHeight) * size_t(channels));
            continue;
        }
        for (int j = 0; j < levelHeight; ++j) {
            for (int k = 0; k < levelWidth; ++k) {
                // In 64 bits because a block can span the whole image: 8192x8192 pixels of 255 add
                // up to about 17 billion, past 32 bits.
                uint64_t sums[4] = {0, 0, 0, 0};
                for (int r = 0; r < blockRows; ++r) {
                    const size_t row = size_t(j) * size_t(blockRows) + size_t(r);
                    const unsigned char* pixel =
                        base + (row * size_t(m_Width) + size_t(k) * size_t(blockColumns)) * size_t(channels);
                    for (int c = 0; c < blockColumns; ++c, pixel += channels) {
                        for (int ch = 0; ch < channels; ++ch)
                            sums[ch] += pixel[ch];
                    }
                }
                unsigned values[4];
                for (int ch = 0; ch < channels; ++ch)
                    values[ch] = static_cast<unsigned>(sums[ch] >> (f + g));
                if (pack565) {
                    // Keeps the top 5, 6 and 5 bits: 255, 128, 0 become 31, 32, 0 and pack to
                    // 0xFC00.
                    const uint16_t packed =
                        static_cast<uint16_t>(((values[0] >> 3) << 11) | ((values[1] >> 2) << 5) | (values[2] >> 3));
                    // Copied bytewise, as `out` is a byte pointer; the two bytes end up in the
                    // machine's own order.
                    std::memcpy(out + (size_t(j) * size_t(levelWidth) + size_t(k)) * 2, &packed, sizeof packed);
                } else {
                    unsigned char* pixel = out + (size_t(j) * size_t(levelWidth) + size_t(k)) * size_t(channels);
                    for (int ch = 0; ch < channels; ++ch)
                        pixel[ch] = static_cast<unsigned char>(values[ch]);
                }
            }
        }
    }
}

void Image2D::CommitBlocks(const unsigned char* data, int headerBytes)
{
    // Each level's own block follows the previous one.
    const unsigned char* source = data;
    // A 4x4 PVRTC chain at 4 bits has three levels, each raised to 32 bytes, read at offsets 0, 32
    // and 64. An ATC image has a single level here, so just one header is skipped.
    for (int level = 0; level < m_LevelCount; ++level) {
        source += headerBytes;
        const int size = GetMipMapDataSize(level);
        if (signed char* target = EnsureLevel(level))
            std::memcpy(target, source, static_cast<size_t>(size));
        // Moves on even when the level had no block, so that the next level is still read from its
        // own place.
        source += size;
    }
}

void Image2D::Commit(const unsigned char* data, bool adopt)
{
    if (!data)
        return;
    switch (FormatCode(m_Format)) {
    case RGB:
    case RGBA: {
        const int channels = FormatCode(m_Format) == RGB ? 3 : 4;
        // Adoption needs an owned level array. Without one, and for every format other than RGB
        // and RGBA, `adopt` has no effect and the block remains the caller's to free.
        const bool takeOver = adopt && m_OwnsLevels && m_Levels && m_LevelCount > 0;
        if (takeOver) {
            signed char* block = reinterpret_cast<signed char*>(const_cast<unsigned char*>(data));
            // GenerateMipMaps passes the image's own level 0, which must not be freed just before
            // it is filtered.
            if (m_Levels[0] != block)
                FreeLevel(m_Levels[0]);
            m_Levels[0] = block;
        }
        // After a takeover `data` is level 0 itself, so only the smaller levels are built from it.
        BuildLevels(data, channels, takeOver, false);
        break;
    }
    case ALPHA:
    case LUMINANCE:
    case LUMINANCE_ALPHA:
        // One- and two-channel images keep their pixels like RGB does;
        // committing nothing would leave them blank.
        BuildLevels(data, FormatCode(m_Format) == LUMINANCE_ALPHA ? 2 : 1, false, false);
        break;
    case RGB565:
        BuildLevels(data, 3, false, true);
        break;
    case ATC_RGB:
    case ATC_RGBA_EXPLICIT_ALPHA:
        CommitBlocks(data, kATCLevelHeaderBytes);
        break;
    case PVRTC_RGB_2BPP:
    case PVRTC_RGBA_2BPP:
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP:
        CommitBlocks(data, 0);
        break;
    default:
        break;
    }
    // Reached by every format, including those that copy nothing, so the image is uploaded whole
    // next time and no longer counts as mutable.
    m_Mutable = false;
    m_Invalid = {0, 0, m_Width, m_Height};
}

void Image2D::Commit(const midp::array<signed char>& palette, const signed char* indices)
{
    const int code = FormatCode(m_Format);
    // Other formats and null indices return before anything changes, the mutable flag included.
    if ((code != RGB && code != RGBA) || !indices)
        return;
    assert(!palette.IsEmpty());
    const int channels = code == RGB ? 3 : 4;
    // Whole entries only: 768 bytes make 256 RGB colours, and leftover bytes at the end are never
    // used.
    const int entries = palette.Length() / channels;
    const unsigned char* colors = reinterpret_cast<const unsigned char*>(palette.Data());
    const unsigned char* source = reinterpret_cast<const unsigned char*>(indices);
    for (int level = 0; level < m_LevelCount; ++level) {
        signed char* target = EnsureLevel(level);
        if (!target)
            continue;
        const int levelWidth = GetMipMapWidth(level);
        const int levelHeight = GetMipMapHeight(level);
        // The block of indices averaged for one pixel stays inside the base
        // level: it shrinks with a dimension that stopped halving.
        const int f = Halvings(m_Height, level);
        const int g = Halvings(m_Width, level);
        unsigned char* out = reinterpret_cast<unsigned char*>(target);
        for (int j = 0; j < levelHeight; ++j) {
            for (int k = 0; k < levelWidth; ++k) {
                uint64_t sums[4] = {0, 0, 0, 0};
                for (int r = 0; r < (1 << f); ++r) {
                    // Shifting by f and g multiplies by the block size, giving the block's first
                    // row and column in the base level. At level 0 both are 0, and each pixel is a
                    // single palette lookup.
                    const size_t row = (size_t(j) << f) + size_t(r);
                    for (int c = 0; c < (1 << g); ++c) {
                        const int index = source[row * size_t(m_Width) + (size_t(k) << g) + size_t(c)];
                        // An index past the palette's end reads as zeros.
                        if (index >= entries)
                            continue;
                        for (int ch = 0; ch < channels; ++ch)
                            sums[ch] += colors[index * channels + ch];
                    }
                }
                unsigned char* pixel = out + (size_t(j) * size_t(levelWidth) + size_t(k)) * size_t(channels);
                // Skipped indices still count in the divisor and so darken the average: three
                // samples of 200 and one past the end give 600 >> 2, or 150.
                for (int ch = 0; ch < channels; ++ch)
                    pixel[ch] = static_cast<unsigned char>(sums[ch] >> (f + g));
            }
        }
    }
    m_Mutable = false;
    m_Invalid = {0, 0, m_Width, m_Height};
}

void Image2D::GenerateMipMaps()
{
    const int code = FormatCode(m_Format);
    if (code != RGB && code != RGBA)
        return;
    signed char* base = GetMipMapData(0);
    if (!base)
        return;
    const int count = GetLevelCountForSize(m_Width, m_Height);
    if (!m_OwnsLevels) {
        // The new chain is the image's own, so the caller's base block is
        // copied rather than taken over.
        signed char* copy = AllocateLevel(GetMipMapDataSize(0));
        if (!copy)
            return;
        // Must happen before FreeLevels, which drops the array the borrowed pointer was found in;
        // the ownership flag is set only after that, so the caller's blocks are not deleted.
        std::memcpy(copy, base, static_cast<size_t>(GetMipMapDataSize(0)));
        base = copy;
        FreeLevels();
        m_OwnsLevels = true;
    } else {
        // Keep the base block while the level array is rebuilt.
        m_Levels[0] = nullptr;
        FreeLevels();
    }
    if (!AllocateLevelArray(count)) {
        // By now the base block is in no array, so this is the last chance to free it.
        FreeLevel(base);
        m_LevelCount = 0;
        return;
    }
    m_Levels[0] = base;
    m_LevelCount = count;
    // Several levels are stored from here on, so the flag must no longer claim otherwise.
    m_Format &= ~FLAG_BASE_LEVEL_ONLY;
    for (int level = 1; level < count; ++level)
        EnsureLevel(level);
    // Adopting the block that is already level 0 leaves it in place and filters levels 1 and up
    // from it. It also makes the image immutable and marks all of it for upload.
    Commit(reinterpret_cast<const unsigned char*>(base), true);
}

void Image2D::Discard()
{
    // The array goes as well, so a later Commit finds no level to fill until Set makes new ones.
    // Borrowed levels stay readable.
    if (m_OwnsLevels)
        FreeLevels();
}

void Image2D::Invalidate(const qf::BaseRectangle<int>& rect)
{
    // Keeps one rectangle around both, in 64 bits so that position plus size cannot wrap: {0, 0,
    // 4, 4} with {6, 2, 2, 2} becomes {0, 0, 8, 4}, including pixels that neither held.
    const int64_t left = std::min<int64_t>(m_Invalid.x, rect.x);
    const int64_t top = std::min<int64_t>(m_Invalid.y, rect.y);
    const int64_t right = std::max<int64_t>(int64_t(m_Invalid.x) + m_Invalid.width, int64_t(rect.x) + rect.width);
    const int64_t bottom =
        std::max<int64_t>(int64_t(m_Invalid.y) + m_Invalid.height, int64_t(rect.y) + rect.height);
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    m_Invalid = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::min(right - left, kMax)),
                 static_cast<int>(std::min(bottom - top, kMax))};
}

void Image2D::Validate()
{
    // The union of this value with any rectangle is that rectangle.
    m_Invalid = {m_Width, m_Height, -m_Width, -m_Height};
}

void Image2D::SetSubImageDataRegion(const qf::BaseRectangle<int>& rect)
{
    // An unchanged rectangle keeps its block and the bytes written there, so the block is not
    // cleared between updates of the same region.
    if (rect == m_SubImageRect)
        return;
    m_SubImageRect = rect;
    FreeLevel(m_SubImageData);
    m_SubImageData = nullptr;
    const int size = GetDataSizeForFormat(m_Format, rect.width, rect.height);
    // A size of 0, from an unknown code or a region too large, leaves the block null although the
    // rectangle is recorded.
    if (size > 0)
        m_SubImageData = AllocateLevel(size);
}

Image2DPlatformData* Image2D::GetPlatformData()
{
    if (!m_PlatformData) {
        // If memory runs out the pointer stays null, and the next call tries again.
        m_PlatformData = new (std::nothrow) Image2DPlatformData();
        if (m_PlatformData)
            m_PlatformData->m_Image = this;
    }
    return m_PlatformData;
}

} // namespace m3g
