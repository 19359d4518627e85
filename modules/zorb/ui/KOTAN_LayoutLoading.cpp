/*
 * Makes a view from a named layout, or a plain one when there is none, and hands out its outlets'
 * frames so that controllers can put their own views there. The constructor settles which of the
 * two it is, and both frame lookups follow that choice by answering with the caller's fallback
 * when there is no layout.
 */
#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "zorb/overlay/KOTAN_LayoutOutlets.h"
#include "zorb/overlay/KOTAN_PictureImages.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "viewkit/ImageView.h"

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
    // The fallback is already relative to `origin`, so it must return before the subtraction. A
    // found outlet at (92, 17) with origin (12, 15) becomes (80, 2).
    if (!m_Layout || !m_Layout->outletFrame(outlet))
        return fallback;
    qf::ui::Rect rect = TakeOutletFrame(*m_Layout, outlet, fallback);
    rect.origin.x -= origin.x;
    rect.origin.y -= origin.y;
    return rect;
}

std::shared_ptr<qf::ui::Image> KOTAN_ImageFromPicture(const PictureRef& picture)
{
    return KOTAN_ImageOfPicture(picture);
}

qf::String KOTAN_ShownText(const std::string& text)
{
    return qf::StringFromCString(qf::CString(text.data(), text.size()));
}

} // namespace zorb
