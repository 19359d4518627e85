/*
 * Scrolls by moving the origin of the view's bounds. Drags and content size changes both go
 * through setContentOffset, which clamps the offset and calls didScroll only when it really
 * changed. A touch stores its start point and the offset at that moment, and later moves are
 * measured from these.
 */
#include "viewkit/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace qf::ui {

namespace {

// A touch that moves less than this is a tap, not a drag.
constexpr float kDragThreshold = 10.0f;

} // namespace

ScrollView::ScrollView()
{
    setClipsToBounds(true);
}

ScrollView::ScrollView(const Rect& frame) : ScrollView()
{
    setFrame(frame);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size)
{
    m_ContentSize = Size{std::max(0.0f, size.width), std::max(0.0f, size.height)};
    // Clamps the current offset again, since smaller content may end before it.
    setContentOffset(contentOffset(), false);
}

void ScrollView::setContentOffset(Point offset, bool)
{
    const Size own = frame().size;
    const float maxX = std::max(0.0f, m_ContentSize.width - own.width);
    const float maxY = std::max(0.0f, m_ContentSize.height - own.height);
    const Point clamped{std::clamp(offset.x, 0.0f, maxX), std::clamp(offset.y, 0.0f, maxY)};
    if (clamped == contentOffset())
        return;
    setBounds(Rect{clamped, own});
    didScroll();
}

void ScrollView::didScroll()
{
    if (m_Delegate != nullptr)
        m_Delegate->scrollViewDidScroll(*this);
}

void ScrollView::touchesBegan(const Touch& touch)
{
    m_Tracking = true;
    m_Dragging = false;
    m_TouchStart = touch.windowLocation;
    m_OffsetAtStart = contentOffset();
}

void ScrollView::touchesMoved(const Touch& touch)
{
    if (!m_Tracking)
        return;
    const float dx = touch.windowLocation.x - m_TouchStart.x;
    const float dy = touch.windowLocation.y - m_TouchStart.y;
    // Once a drag has begun, coming back near the start does not turn it into a tap.
    if (!m_Dragging && std::hypot(dx, dy) < kDragThreshold)
        return;
    m_Dragging = true;
    if (m_ScrollEnabled)
        setContentOffset(Point{m_OffsetAtStart.x - dx, m_OffsetAtStart.y - dy}, false);
}

void ScrollView::touchesEnded(const Touch& touch)
{
    touchesMoved(touch);
    // m_Dragging keeps its value so that wasTap can still be asked after the touch ends.
    m_Tracking = false;
}

void ScrollView::touchesCancelled(const Touch&)
{
    m_Tracking = false;
    m_Dragging = false;
}

} // namespace qf::ui
