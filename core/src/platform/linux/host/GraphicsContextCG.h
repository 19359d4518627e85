// The host's graphics context: a bitmap over the base level of an image,
// with the region drawn since it was last taken.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"
#include "platform/linux/freetype/BitmapContext.h"
#include "qf/IGraphicsContext.h"

namespace qf {

class GraphicsContextCG : public IGraphicsContext {
public:
    // `image` holds at least width x height x bytes-per-pixel bytes in its
    // base level; IGraphicsContext::Create checks that.
    GraphicsContextCG(::m3g::Image2D* image, int32_t contentScale);
    ~GraphicsContextCG() override;

    BitmapContext* GetGraphicsContextHandle() override { return &m_Context; }
    int32_t GetContentScale() const override { return m_ContentScale; }
    void Reset() override;
    void Clear() override;
    void Bind() override {}
    void Unbind() override {}
    void InvalidateRegion(const BaseRectangle<int32_t>& rect) override;

    const BaseRectangle<int32_t>& GetDirtyRegion() const { return m_Dirty; }

private:
    BitmapContext m_Context;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_Image;
    int32_t m_ContentScale;
    BaseRectangle<int32_t> m_Dirty;
};

} // namespace qf
