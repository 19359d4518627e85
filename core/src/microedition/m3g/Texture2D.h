// A texture: an image with blending, filtering and wrapping; as a
// transformable it carries the texture matrix.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Transformable.h"

#include <cstdint>

namespace m3g {

class Texture2D : public Transformable {
public:
    static constexpr int s_M3GCastID = 0x91;
    static constexpr int s_M3GCastMask = 0xFF;

    enum : int {
        FILTER_BASE_LEVEL = 208,
        FILTER_LINEAR = 209,
        FILTER_NEAREST = 210,
        FUNC_ADD = 224,
        FUNC_BLEND = 225,
        FUNC_DECAL = 226,
        FUNC_MODULATE = 227,
        FUNC_REPLACE = 228,
        WRAP_CLAMP = 240,
        WRAP_REPEAT = 241,
    };

    Texture2D();
    explicit Texture2D(Image2D* image);
    ~Texture2D() override;

    Object3D* NewInstance() const override;
    // Shares the image; copies the sampling state, the source's wrap modes last.
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Counted. A base-level-only image forces the base-level filter; a size
    // that is not a power of two forces clamping. The image must not be null
    // (asserted in debug builds; null only drops the image).
    void SetImage(Image2D* image);
    Image2D* GetImage() const { return m_Image; }

    // A base-level-only image keeps the base-level filter.
    void SetFiltering(int levelFilter, int imageFilter);
    int GetLevelFilter() const { return m_LevelFilter; }
    int GetImageFilter() const { return m_ImageFilter; }
    void SetWrapping(int wrapS, int wrapT);
    int GetWrappingS() const { return m_WrapS; }
    int GetWrappingT() const { return m_WrapT; }
    void SetBlending(int blending) { m_Blending = blending; }
    int GetBlending() const { return m_Blending; }
    // 0xAARRGGBB.
    void SetBlendColor(int argb) { m_BlendColor = static_cast<uint32_t>(argb); }
    int GetBlendColor() const { return static_cast<int>(m_BlendColor); }

    // The image's render framework data; empty without an image.
    const Image2D::PrismData& GetPrismData() const;

private:
    void ForceBaseLevelFilter();

    midp::ReferenceCountedPointer<Image2D> m_Image;
    uint32_t m_BlendColor;
    int32_t m_Blending;
    int32_t m_ImageFilter;
    int32_t m_LevelFilter;
    int32_t m_WrapS;
    int32_t m_WrapT;
};

} // namespace m3g
