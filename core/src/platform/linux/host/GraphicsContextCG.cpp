// The bitmap context over an image's base level or staging block, and its
// dirty rectangle.
#include "platform/linux/host/GraphicsContextCG.h"

#include <algorithm>

namespace qf {

namespace {

int32_t GraphicsBytesPerPixel(const ::m3g::Image2D& image)
{
    return (image.GetFormat() & 0xFF) == ::m3g::Image2D::RGBA ? 4 : 1;
}

// The bitmap's pixels when `pixels` holds at least `available` bytes for
// width x height of them, else null: a block smaller than the bitmap (a
// compressed or discarded level) would be written past its end.
uint8_t* GraphicsBlockFor(signed char* pixels, int64_t available, const ::m3g::Image2D& image, int32_t width,
                          int32_t height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return nullptr;
    const int64_t needed = int64_t(width) * height * GraphicsBytesPerPixel(image);
    return available >= needed ? reinterpret_cast<uint8_t*>(pixels) : nullptr;
}

} // namespace

std::shared_ptr<IGraphicsContext> IGraphicsContext::Create(::m3g::Image2D* image, int32_t contentScale)
{
    if (!image)
        return nullptr;
    auto context = std::make_shared<GraphicsContextCG>(image, contentScale);
    if (!context->GetGraphicsContextHandle()->m_Pixels)
        return nullptr;
    return context;
}

GraphicsContextCG::GraphicsContextCG(::m3g::Image2D* image, int32_t contentScale)
    : m_Image(image), m_ContentScale(contentScale), m_OverStagedRegion(image->GetSubImageData() != nullptr)
{
    // A staged region is all that uploads send of the image, so drawing goes
    // there; the base level of an image that cannot change is freed once it
    // is uploaded, and is never drawn into.
    if (m_OverStagedRegion) {
        m_Region = image->GetSubImageDataRegion();
        m_Context.m_Width = m_Region.width;
        m_Context.m_Height = m_Region.height;
        m_Context.TranslateOrigin(-float(m_Region.x), -float(m_Region.y));
    } else {
        m_Context.m_Width = image->GetWidth();
        m_Context.m_Height = image->GetHeight();
    }
    m_Context.m_BytesPerPixel = GraphicsBytesPerPixel(*image);
    m_Context.m_BytesPerRow = m_Context.m_Width * m_Context.m_BytesPerPixel;
    m_Context.ScaleTransform(float(contentScale), float(contentScale));
    m_Context.m_Pixels = FindPixels();
}

GraphicsContextCG::~GraphicsContextCG() = default;

uint8_t* GraphicsContextCG::FindPixels() const
{
    const ::m3g::Image2D& image = *m_Image;
    if (m_OverStagedRegion) {
        // Another region staged since has another block, laid out for it.
        if (image.GetSubImageDataRegion() != m_Region)
            return nullptr;
        return GraphicsBlockFor(image.GetSubImageData(),
                                ::m3g::Image2D::GetDataSizeForFormat(image.GetFormat(), m_Region.width,
                                                                     m_Region.height),
                                image, m_Context.m_Width, m_Context.m_Height);
    }
    return GraphicsBlockFor(image.GetMipMapData(0), image.GetMipMapDataSize(0), image, m_Context.m_Width,
                            m_Context.m_Height);
}

BitmapContext* GraphicsContextCG::GetGraphicsContextHandle()
{
    // Looked up on every use: uploads and restaging free the blocks this
    // context draws into.
    m_Context.m_Pixels = FindPixels();
    return &m_Context;
}

void GraphicsContextCG::Reset()
{
    m_Context.SetFillColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void GraphicsContextCG::Clear()
{
    GetGraphicsContextHandle()->ClearAll();
}

void GraphicsContextCG::InvalidateRegion(const BaseRectangle<int32_t>& rect)
{
    // The dirty rectangle starts empty at (0, 0) and is united like any
    // other, so the region always reaches back to the origin.
    const int64_t left = std::min<int64_t>(m_Dirty.x, rect.x);
    const int64_t top = std::min<int64_t>(m_Dirty.y, rect.y);
    const int64_t right = std::max<int64_t>(int64_t(m_Dirty.x) + m_Dirty.width, int64_t(rect.x) + rect.width);
    const int64_t bottom = std::max<int64_t>(int64_t(m_Dirty.y) + m_Dirty.height, int64_t(rect.y) + rect.height);
    m_Dirty = {int32_t(left), int32_t(top), int32_t(std::min<int64_t>(right - left, INT32_MAX)),
               int32_t(std::min<int64_t>(bottom - top, INT32_MAX))};
}

} // namespace qf
