#include "zorb/ui/KOTAN_RefreshTableView.h"

#include "zorb/ui/KOTAN_TableViewCell.h"

namespace zorb {

void KOTAN_RefreshTableView::setContentInsetTop(float top)
{
    m_InsetTop = top;
    // A finger still on the table decides; it settles when the finger lifts.
    if (!m_Tracking)
        settle();
}

void KOTAN_RefreshTableView::setPulledOffset(float y)
{
    if (y >= 0.0f) {
        setContentOffset(qf::ui::Point{contentOffset().x, y}, false);
        return;
    }
    if (y == contentOffset().y)
        return;
    setBounds(qf::ui::Rect{qf::ui::Point{contentOffset().x, y}, frame().size});
    didScroll();
}

void KOTAN_RefreshTableView::settle()
{
    // Past the inset the table springs back to it: a running refresh keeps
    // its header in view, otherwise the first row comes back to the top.
    const float rest = -m_InsetTop;
    if (contentOffset().y < rest)
        setPulledOffset(rest);
}

void KOTAN_RefreshTableView::highlight(bool on)
{
    if (!on) {
        if (auto* cell = dynamic_cast<KOTAN_TableViewCell*>(m_Highlighted.get()))
            cell->setHighlighted(false, false);
        m_Highlighted.reset();
        return;
    }
    qf::ui::IndexPath path;
    if (!indexPathForRowAtPoint(m_TouchStart, path))
        return;
    m_Highlighted = cellForRowAtIndexPath(path);
    if (auto* cell = dynamic_cast<KOTAN_TableViewCell*>(m_Highlighted.get()))
        cell->setHighlighted(true, false);
}

void KOTAN_RefreshTableView::touchesBegan(const qf::ui::Touch& touch)
{
    TableView::touchesBegan(touch);
    m_Tracking = true;
    m_WasDragging = false;
    m_OffsetAtStart = contentOffset().y;
    m_TouchStart = locationOfTouch(touch);
    highlight(true);
    m_TouchStart = touch.windowLocation;
}

void KOTAN_RefreshTableView::touchesMoved(const qf::ui::Touch& touch)
{
    TableView::touchesMoved(touch);
    if (!m_Tracking || !isDragging())
        return;
    if (!m_WasDragging) {
        m_WasDragging = true;
        highlight(false);
        if (m_DragListener != nullptr)
            m_DragListener->scrollViewWillBeginDragging(*this);
    }
    // The view kit's scroll view stops at the first row; a pull goes past it.
    const float wanted = m_OffsetAtStart - (touch.windowLocation.y - m_TouchStart.y);
    if (isScrollEnabled() && wanted < 0.0f)
        setPulledOffset(wanted);
}

void KOTAN_RefreshTableView::touchesEnded(const qf::ui::Touch& touch)
{
    TableView::touchesEnded(touch);
    highlight(false);
    const bool dragged = m_WasDragging;
    m_Tracking = false;
    m_WasDragging = false;
    if (dragged && m_DragListener != nullptr)
        m_DragListener->scrollViewDidEndDragging(*this, false);
    settle();
}

void KOTAN_RefreshTableView::touchesCancelled(const qf::ui::Touch& touch)
{
    TableView::touchesCancelled(touch);
    highlight(false);
    const bool dragged = m_WasDragging;
    m_Tracking = false;
    m_WasDragging = false;
    if (dragged && m_DragListener != nullptr)
        m_DragListener->scrollViewDidEndDragging(*this, false);
    settle();
}

} // namespace zorb
