// The host's graphics context: a bitmap over the base level of an image, or
// over its staging block when the image stages a region, with the region
// drawn since it was last taken.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "platform/linux/freetype/BitmapContext.h"
#include "qf/IGraphicsContext.h"

namespace qf {

class GraphicsContextCG : public IGraphicsContext {
public:
    // Over the image's staging block when it has one (drawing keeps the
    // image's coordinates: the block's top-left is the region's corner),
    // otherwise over its base level. IGraphicsContext::Create checks that
    // the pixels are there.
    GraphicsContextCG(::m3g::Image2D* image, int32_t contentScale);
    ~GraphicsContextCG() override;

    // The bitmap with the pixels the image holds now: null pixels (nothing
    // is drawn) once they are gone, as when an upload frees the base level
    // of an image that cannot change.
    BitmapContext* GetGraphicsContextHandle() override;
    int32_t GetContentScale() const override { return m_ContentScale; }
    void Reset() override;
    void Clear() override;
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const BaseRectangle<int32_t>& rect) override;

    const BaseRectangle<int32_t>& GetDirtyRegion() const { return m_Dirty; }
    bool IsOverStagedRegion() const { return m_OverStagedRegion; }

private:
    // The image's current block for this context's layout, or null.
    uint8_t* FindPixels() const;

    BitmapContext m_Context;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_Image;
    int32_t m_ContentScale;
    bool m_OverStagedRegion;
    // The staged region this context was made for (texels of the image).
    BaseRectangle<int32_t> m_Region;
    BaseRectangle<int32_t> m_Dirty;
};

} // namespace qf
