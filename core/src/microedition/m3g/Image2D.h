// The pixels of a texture: a format, a size, mip levels stored as separate
// byte blocks, the rectangle not yet uploaded, a staging block for partial
// updates and the renderer's record of the GL texture.
#pragma once

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "qf/BaseRectangle.h"
#include "qf/RefCounted.h"

#include <cstdint>

namespace m3g {

struct Image2DPlatformData;

class Image2D : public Object3D {
public:
    static constexpr int s_M3GCastID = 0x8;
    static constexpr int s_M3GCastMask = 0x1F;

    // Format codes (the low byte of the format).
    enum Format : int {
        ALPHA = 96,
        LUMINANCE = 97,
        LUMINANCE_ALPHA = 98,
        RGB = 99,
        RGBA = 100,
        RGB565 = 101,
        RGBA5551 = 102,
        RGBA4444 = 103,
        ATC_RGB = 120,
        ATC_RGBA_EXPLICIT_ALPHA = 121,
        PVRTC_RGB_2BPP = 122,
        PVRTC_RGBA_2BPP = 123,
        PVRTC_RGB_4BPP = 124,
        PVRTC_RGBA_4BPP = 125,
        DEPTH32 = 200,
        DEPTH16 = 201,
    };

    // Format flag: the image stores only its base level.
    static constexpr int FLAG_BASE_LEVEL_ONLY = 0x8000;

    // The render framework's data of an image; none in this system.
    using PrismData = qf::Ref<qf::RefCounted>;

    // Empty: no levels, owns its levels, mutable.
    Image2D();
    // Set(format, width, height) with the base level allocated.
    Image2D(int format, int width, int height);
    // Uses the caller's level blocks without owning them: a chain of levels
    // for the PVRTC codes without the base-level flag, else one level. The
    // caller keeps the blocks alive as long as the image.
    Image2D(int format, int width, int height, signed char** levels);
    ~Image2D() override;

    // The same count as the base; an image is counted like any object.
    void _incRef() const override;
    Object3D* NewInstance() const override;
    // The Object3D part, format, size, mutable flag and bits per pixel; the
    // copy has no pixel levels.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Sets up the format, size and level blocks. With `baseLevelLater`,
    // level 0 stays null (except for the PVRTC codes, which allocate every
    // level) and an adopting Commit supplies it. A negative size, a size whose
    // blocks do not fit 31 bits or exhausted memory leave an empty 0x0 image.
    void Set(int format, int width, int height, bool baseLevelLater = false);
    // Storage the engine sets up for rendering into: one level without
    // client pixels (GetMipMapData answers null), mutable, the format with
    // the base-level flag, all of it to be uploaded. A negative size leaves
    // an empty 0x0 image.
    void InternalSetFormat(int format, int width, int height);
    // Fills the levels from `data` according to the format: RGB and RGBA
    // levels are box-filtered from the base level (with `adopt` the image
    // takes the block over as its level 0; it must come from AllocateLevel);
    // 5-6-5 levels are packed from 3-byte RGB; ATC levels follow each other
    // behind 12-byte headers; PVRTC levels follow each other; other formats
    // copy nothing. Leaves the image immutable and invalid. The caller makes
    // sure `data` holds what the format needs; null changes nothing.
    void Commit(const unsigned char* data, bool adopt);
    // RGB or RGBA from one palette index per base-level pixel; palette
    // entries are 3 or 4 bytes. Indices past the palette's end read zeros.
    void Commit(const midp::array<signed char>& palette, const signed char* indices);
    // Rebuilds a full chain of box-filtered levels from the base level of an
    // RGB or RGBA image; other formats are left unchanged.
    void GenerateMipMaps();
    // Frees the pixels of an image that owns them (the level count stays).
    void Discard();

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsMutable() const { return m_Mutable; }
    bool IsCompressed() const { return IsCompressedFormat(m_Format); }
    int GetBitsPerPixel() const { return m_BitsPerPixel; }
    int GetBytesPerPixel() const;
    int GetNumMipMapLevels() const { return m_LevelCount; }
    // A level past the last one reads the last one's block; null when the
    // image holds no pixels.
    signed char* GetMipMapData(int level) const;
    int GetMipMapWidth(int level) const;
    int GetMipMapHeight(int level) const;
    int GetMipMapDataSize(int level) const;

    // The bytes of `width` x `height` pixels of the format (flag bits
    // ignored); 0 for an unknown code or a size that does not fit 31 bits.
    static int GetDataSizeForFormat(int format, int width, int height);
    // The PVRTC codes, 122 to 125.
    static bool IsCompressedFormat(int format);
    // The number of levels of a full chain for that size.
    static int GetLevelCountForSize(int width, int height);
    // A level block that an image may adopt and later free.
    static signed char* AllocateLevel(int size);
    static void FreeLevel(signed char* level);

    // Grows the not-yet-uploaded rectangle to hold `rect`.
    void Invalidate(const qf::BaseRectangle<int>& rect);
    // Empties it.
    void Validate();
    bool IsInvalid() const { return m_Invalid.width > 0 && m_Invalid.height > 0; }
    const qf::BaseRectangle<int>& GetInvalidRegion() const { return m_Invalid; }

    // A new staging block of the rectangle's size in the image's format when
    // the rectangle differs from the current one (the old block freed).
    void SetSubImageDataRegion(const qf::BaseRectangle<int>& rect);
    const qf::BaseRectangle<int>& GetSubImageDataRegion() const { return m_SubImageRect; }
    signed char* GetSubImageData() const { return m_SubImageData; }

    // The renderer's record of this image, created on first use (null when
    // memory is exhausted). The image frees it, asking the renderer named in
    // it to give the GL texture back first.
    Image2DPlatformData* GetPlatformData();
    Image2DPlatformData* FindPlatformData() const { return m_PlatformData; }

    const PrismData& GetPrismData() const { return m_PrismData; }
    PrismData BuildPrismData() { return PrismData(); }

private:
    // Frees owned level blocks and the level array.
    void FreeLevels();
    // A level array of `count` null entries; false when memory is exhausted.
    bool AllocateLevelArray(int count);
    // The block of `level`, allocated when missing and the image owns its
    // levels; null when neither.
    signed char* EnsureLevel(int level);
    // Box-filters every level (level 0 too unless `skipBase`) of an RGB or
    // RGBA image from `base`, or packs them as 5-6-5 from 3-byte RGB.
    void BuildLevels(const unsigned char* base, int channels, bool skipBase, bool pack565);
    void CommitBlocks(const unsigned char* data, int headerBytes);

    Image2DPlatformData* m_PlatformData;
    int32_t m_Format;
    int32_t m_Width;
    int32_t m_Height;
    bool m_Mutable;
    bool m_OwnsLevels;
    qf::BaseRectangle<int> m_Invalid;
    int32_t m_BitsPerPixel;
    int32_t m_LevelCount;
    signed char** m_Levels;
    int32_t m_LevelsAllocated;
    signed char* m_SubImageData;
    qf::BaseRectangle<int> m_SubImageRect;
    PrismData m_PrismData;
};

} // namespace m3g
