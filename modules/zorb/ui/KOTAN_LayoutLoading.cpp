#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "zorb/overlay/KOTAN_LayoutOutlets.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextureImage.h"
#include "viewkit/ImageView.h"

#include <cstring>
#include <vector>

namespace zorb {

KOTAN_LayoutSource::KOTAN_LayoutSource(const char* name, const qf::ui::Size& defaultSize)
{
    // The cache answers a name it does not hold with an empty widget.
    if (qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->GetLayoutData(name))
        m_Layout = qf::ui::LayoutView::loadLayoutNamed(name, qf::ui::Size{-1, -1});
    if (m_Layout) {
        if (m_Layout->frame().size.width <= 0 || m_Layout->frame().size.height <= 0)
            m_Layout->setFrame(qf::ui::MakeRect(0, 0, defaultSize.width, defaultSize.height));
        m_View = m_Layout;
    } else {
        m_View = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, defaultSize.width, defaultSize.height));
    }
}

qf::ui::Rect KOTAN_LayoutSource::frame(const char* outlet, const qf::ui::Rect& fallback) const
{
    if (!m_Layout)
        return fallback;
    return TakeOutletFrame(*m_Layout, outlet, fallback);
}

qf::ui::Rect KOTAN_LayoutSource::frameIn(const char* outlet, const qf::ui::Rect& fallback, qf::ui::Point origin) const
{
    if (!m_Layout || !m_Layout->outletFrame(outlet))
        return fallback;
    qf::ui::Rect rect = TakeOutletFrame(*m_Layout, outlet, fallback);
    rect.origin.x -= origin.x;
    rect.origin.y -= origin.y;
    return rect;
}

std::shared_ptr<qf::ui::Image> KOTAN_ImageFromPicture(const PictureRef& picture)
{
    if (!picture)
        return nullptr;
    const int width = picture->m_Width;
    const int height = picture->m_Height;
    const size_t count = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    if (count == 0 || picture->m_Rgb.size() != count * 3)
        return nullptr;
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[i * 4], &picture->m_Rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    // The image copies the pixels in.
    midp::ReferenceCountedPointer<::m3g::Image2D> image =
        new ::m3g::Image2D(::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, width, height);
    image->Commit(rgba.data(), false);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture = new ::m3g::Texture2D(image.get());
    const qf::BaseRectangle<int> rect{0, 0, width, height};
    return std::make_shared<qf::ui::Image>(
        std::make_shared<qf::TextureImage>(texture, width, height, rect, rect, false, 1));
}

qf::String KOTAN_ShownText(const std::string& text)
{
    return qf::StringFromCString(qf::CString(text.data(), text.size()));
}

} // namespace zorb
