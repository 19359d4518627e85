// The bitmap context over an image's base level and its dirty rectangle.
#include "platform/linux/host/GraphicsContextCG.h"

#include <algorithm>

namespace qf {

namespace {

int32_t BytesPerPixelFor(const ::m3g::Image2D& image)
{
    return (image.GetFormat() & 0xFF) == ::m3g::Image2D::RGBA ? 4 : 1;
}

} // namespace

std::shared_ptr<IGraphicsContext> IGraphicsContext::Create(::m3g::Image2D* image, int32_t contentScale)
{
    // This host keeps no pixel store of its own beside the image, so the
    // pixels are always the base level's. A level smaller than the bitmap
    // (a compressed or discarded image) would be written past its end.
    if (!image || !image->GetMipMapData(0) || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return nullptr;
    const int64_t needed = int64_t(image->GetWidth()) * image->GetHeight() * BytesPerPixelFor(*image);
    if (image->GetMipMapDataSize(0) < needed)
        return nullptr;
    return std::make_shared<GraphicsContextCG>(image, contentScale);
}

GraphicsContextCG::GraphicsContextCG(::m3g::Image2D* image, int32_t contentScale)
    : m_Image(image), m_ContentScale(contentScale)
{
    m_Context.m_Pixels = reinterpret_cast<uint8_t*>(image->GetMipMapData(0));
    m_Context.m_Width = image->GetWidth();
    m_Context.m_Height = image->GetHeight();
    m_Context.m_BytesPerPixel = BytesPerPixelFor(*image);
    m_Context.m_BytesPerRow = m_Context.m_Width * m_Context.m_BytesPerPixel;
    m_Context.ScaleTransform(float(contentScale), float(contentScale));
}

GraphicsContextCG::~GraphicsContextCG() = default;

void GraphicsContextCG::Reset()
{
    m_Context.SetFillColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void GraphicsContextCG::Clear()
{
    m_Context.ClearAll();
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
