// The scroll viewport: limits, pointer capture and dragging, inertia with
// friction, and clipping its children while they draw.
#include "qf/scene2dnew/ScrollViewport.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <algorithm>
#include <cmath>

namespace qf::scene2d_new {

namespace {

// Scrolls a group's children by whole points. The first pointer move inside the box captures that
// pointer and its later moves change the scroll; while dragging, OnUpdate derives a velocity from
// that change, and after a release it keeps scrolling at this velocity while friction wears it
// down. Dragging and coasting both go through SetScroll, which applies the limits. Pointer events
// passed to children and the children's drawing are shifted by the same scroll, so touches land on
// what is shown.
int ScrollSnap(float value)
{
    // Halves go up for either sign: 10.5 gives 11 and -10.5 gives -10. A plain cast would cut
    // towards zero instead.
    return static_cast<int>(std::floor(value + 0.5f));
}

// Scroll values are zero or negative, and the lowest one brings the content's far edge to the
// viewport's. With a viewport of 100 and content of 400 at offset 0 that is -300, so -500 becomes
// -300 and 50 becomes 0.
int ScrollLimit(bool allowed, int viewportSize, int contentOffset, int contentSize, int wanted)
{
    const int farEdge = contentOffset + contentSize;
    if (!allowed || viewportSize >= farEdge)
        return 0;
    return std::min(0, std::max(wanted, viewportSize - farEdge));
}

// Friction: the speed drops by 0.15 % per millisecond and stops once it is
// no more than 0.001 points per millisecond.
float ScrollFriction(float velocity, float milliseconds)
{
    // Linear in time: 16 ms takes 0.024 of the speed. Beyond about 667 ms the step exceeds the
    // speed itself and would reverse it; the checks below turn that into a stop.
    const float step = static_cast<float>(static_cast<double>(std::fabs(velocity)) * milliseconds * 0.0015f);
    if (velocity > 0.0f) {
        velocity -= step;
        if (!(velocity > 0.001f))
            velocity = 0.0f;
    } else if (velocity < 0.0f) {
        velocity += step;
        if (velocity >= -0.001f)
            velocity = 0.0f;
    }
    return velocity;
}

} // namespace

ScrollViewport::ScrollViewport() = default;

void ScrollViewport::SetScroll(int x, int y)
{
    const int width = static_cast<int>(m_Right - m_Left);
    const int height = static_cast<int>(m_Bottom - m_Top);
    m_ScrollX = ScrollLimit(m_Horizontal, width, m_Content.x, m_Content.width, x);
    m_ScrollY = ScrollLimit(m_Vertical, height, m_Content.y, m_Content.height, y);
}

bool ScrollViewport::CanScroll() const
{
    const int width = static_cast<int>(m_Right - m_Left);
    const int height = static_cast<int>(m_Bottom - m_Top);
    // The same far-edge test as in ScrollLimit, so a pointer is captured only where an axis can
    // really move.
    return (m_Horizontal && width < m_Content.x + m_Content.width) ||
           (m_Vertical && height < m_Content.y + m_Content.height);
}

bool ScrollViewport::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    case EventPointerPress:
        return OnPointerPressEvent(static_cast<const PointerEvent&>(event));
    case EventPointerMove:
        return OnPointerMoveEvent(static_cast<const PointerEvent&>(event));
    case EventPointerRelease:
        return OnPointerReleaseEvent(static_cast<const PointerEvent&>(event));
    case EventPointerCancel:
        return OnPointerCancelEvent(static_cast<const PointerEvent&>(event));
    default:
        return false;
    }
}

bool ScrollViewport::SendEvent(const Event& event)
{
    // Pointer events skip the group's own delivery, since the handlers decide whether children see
    // them and at which position.
    if (event.m_Type >= EventPointerPress && event.m_Type <= EventPointerCancel)
        return OnEvent(event);
    return Group::SendEvent(event);
}

bool ScrollViewport::ForwardToChildren(int32_t type, int x, int y, int32_t pointer)
{
    // Subtracting the scroll turns a viewport point into a content point: at a scroll of -30, y 10
    // becomes 40.
    PointerEvent forwarded(type, static_cast<float>(x - m_ScrollX), static_cast<float>(y - m_ScrollY), pointer);
    return SendEventToChildren(forwarded);
}

bool ScrollViewport::OnPointerPressEvent(const PointerEvent& event)
{
    m_VelocityX = 0.0f;
    m_VelocityY = 0.0f;
    return ForwardToChildren(event.m_Type, ScrollSnap(event.m_X), ScrollSnap(event.m_Y), event.m_Pointer);
}

bool ScrollViewport::OnPointerMoveEvent(const PointerEvent& event)
{
    const int x = ScrollSnap(event.m_X);
    const int y = ScrollSnap(event.m_Y);
    // No press is needed, and -1 means that no pointer is captured.
    if (m_CapturedPointer == -1 && HitTest(x, y) && CanScroll()) {
        // Children let go of the pointer (a pressed button releases) before
        // the viewport takes it; the capturing move itself does not scroll.
        ForwardToChildren(EventPointerCancel, x, y, event.m_Pointer);
        m_CapturedPointer = event.m_Pointer;
        m_LastPointerX = x;
        m_LastPointerY = y;
        return true;
    }
    if (m_CapturedPointer != -1 && event.m_Pointer == m_CapturedPointer) {
        m_Dragging = true;
        // Moves by the distance since the last move. The last position advances even when the
        // scroll is held at a limit, so dragging back takes effect at once.
        SetScroll(m_ScrollX + x - m_LastPointerX, m_ScrollY + y - m_LastPointerY);
        m_LastPointerX = x;
        m_LastPointerY = y;
        return true;
    }
    return ForwardToChildren(event.m_Type, x, y, event.m_Pointer);
}

bool ScrollViewport::OnPointerReleaseEvent(const PointerEvent& event)
{
    if (m_CapturedPointer != -1 && event.m_Pointer == m_CapturedPointer) {
        // Lets OnUpdate coast from the last measured velocity.
        m_Dragging = false;
        m_CapturedPointer = -1;
        return true;
    }
    return ForwardToChildren(event.m_Type, ScrollSnap(event.m_X), ScrollSnap(event.m_Y), event.m_Pointer);
}

bool ScrollViewport::OnPointerCancelEvent(const PointerEvent& event)
{
    if (m_CapturedPointer != -1 && event.m_Pointer == m_CapturedPointer) {
        // Dragging stays set, so no inertia follows a cancelled drag.
        m_CapturedPointer = -1;
        return false;
    }
    return ForwardToChildren(event.m_Type, ScrollSnap(event.m_X), ScrollSnap(event.m_Y), event.m_Pointer);
}

void ScrollViewport::OnUpdate(const Timestep& timestep)
{
    const float milliseconds = static_cast<float>(timestep.GetMilliseconds());
    if (m_Dragging) {
        // A step of no time measures no speed: the last velocity stands.
        if (milliseconds > 0.0f) {
            // Positive when the scroll falls: from -100 to -132 in 16 ms is 2 points per
            // millisecond. Coasting therefore subtracts the velocity.
            m_VelocityY = static_cast<float>(m_PreviousScrollY - m_ScrollY) / milliseconds;
            m_VelocityX = static_cast<float>(m_PreviousScrollX - m_ScrollX) / milliseconds;
        }
        m_PreviousScrollY = m_ScrollY;
        m_PreviousScrollX = m_ScrollX;
    } else {
        // The cast drops fractions of a point, so a slow coast can stand still before its velocity
        // reaches zero.
        SetScroll(m_ScrollX - static_cast<int>(m_VelocityX * milliseconds),
                  m_ScrollY - static_cast<int>(m_VelocityY * milliseconds));
    }
    m_VelocityY = ScrollFriction(m_VelocityY, milliseconds);
    m_VelocityX = ScrollFriction(m_VelocityX, milliseconds);
    Group::OnUpdate(timestep);
}

bool ScrollViewport::BeginRender(SpriteGraphics& graphics)
{
    // Both pushes come before the clip test, so EndRender undoes the same two steps whether or not
    // anything is visible.
    graphics.Push();
    graphics.PushClip();
    const Vectormath::Aos::Matrix4& transform = graphics.GetTransform();
    const float offsetX = transform.getCol3().getX();
    const float offsetY = transform.getCol3().getY();
    if (graphics.IntersectClip(BaseRectangle<float>{m_Left + offsetX, m_Top + offsetY, m_Right - m_Left, m_Bottom - m_Top})) {
        // Applied after the clip is set, so the scroll moves the children but not the window they
        // show through.
        graphics.Translate(static_cast<float>(m_ScrollX), static_cast<float>(m_ScrollY), 0.0f);
        return true;
    }
    EndRender(graphics);
    return false;
}

void ScrollViewport::EndRender(SpriteGraphics& graphics)
{
    graphics.PopClip();
    graphics.Pop();
}

} // namespace qf::scene2d_new
