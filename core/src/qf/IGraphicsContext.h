// A 2D drawing surface over the pixels of a texture image, which the text
// system rasterises glyphs into before the image is uploaded.
#pragma once

#include "qf/BaseRectangle.h"

#include <cstdint>
#include <memory>

namespace m3g {
class Image2D;
}

namespace qf {

// The platform's bitmap drawing state; only platform code looks inside.
struct BitmapContext;

class IGraphicsContext {
public:
    virtual ~IGraphicsContext() = default;

    virtual BitmapContext* GetGraphicsContextHandle() = 0;
    virtual int32_t GetContentScale() const = 0;
    // Back to the initial drawing state (a white fill).
    virtual void Reset() = 0;
    // Every pixel to transparent black.
    virtual void Clear() = 0;
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    // Grows the dirty rectangle to hold `rect` as well.
    virtual void InvalidateRegion(const BaseRectangle<int32_t>& rect) = 0;

    // A context over the base level of `image`, or over its staging block
    // when it stages a region (Image2D::SetSubImageDataRegion: drawing keeps
    // the image's coordinates, and only the region is written), drawing in
    // units of `contentScale` pixels: 4 bytes a pixel for RGBA images, 1 for
    // any other format. Null without an image or pixels to draw into.
    // Defined by the host.
    static std::shared_ptr<IGraphicsContext> Create(::m3g::Image2D* image, int32_t contentScale);

protected:
    IGraphicsContext() = default;
};

} // namespace qf
