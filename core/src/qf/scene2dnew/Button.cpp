// Buttons: the pointer table, the state machine stepped by updates, and the
// click.
#include "qf/scene2dnew/Button.h"

#include "qf/PointerEvent.h"

#include <cmath>

namespace qf::scene2d_new::layouts {

// Turns pointer events into a requested state and lets updates move the shown state after it, so
// the pointer handlers neither click nor change what is shown. OnEvent picks a handler by event
// type; the handler asks TrackableHit whether the button is enabled and hit, then records its wish
// through SetState. OnUpdate later steps m_ActualState towards m_RequestedState and calls OnClick
// on the way from pressed to released, so a click needs updates after the release.
// m_TrackedPointer ties moves, releases and cancels to the pointer whose press was accepted.
Button::Button() = default;

Button::Button(const std::shared_ptr<LayoutEntity>& entity)
    : Widget(entity)
{
}

Button::~Button() = default;

void Button::AppendChild(const NodePtr& child)
{
    static const Symbol s_TouchName("_touch");
    // The identifier is compared while the child is being added, so it must be set beforehand. A
    // later child with the same identifier takes over as touch area.
    if (child && m_Entity && child->GetIdentifier() == s_TouchName)
        m_TouchArea = child;
    Widget::AppendChild(child);
}

bool Button::HitTest(int x, int y)
{
    // The touch area is a child: the button's local position is its parent's.
    if (m_TouchArea)
        return m_TouchArea->HitTestNonTransformed(x, y);
    return Widget::HitTest(x, y);
}

// --- pointer input ---------------------------------------------------------------------------

bool Button::OnEvent(const Event& event)
{
    bool consumed = false;
    switch (event.m_Type) {
    case EventPointerPress: consumed = OnPointerPress(static_cast<const PointerEvent&>(event)); break;
    case EventPointerMove: consumed = OnPointerMove(static_cast<const PointerEvent&>(event)); break;
    case EventPointerRelease: consumed = OnPointerRelease(static_cast<const PointerEvent&>(event)); break;
    case EventPointerCancel: consumed = OnPointerCancel(static_cast<const PointerEvent&>(event)); break;
    default: break;
    }
    // The base class sees the event only when the handler returned false, which a cancel always
    // does.
    return consumed || Widget::OnEvent(event);
}

bool Button::TrackableHit(const PointerEvent& event, bool& hit)
{
    hit = false;
    if (!IsEnabled()) {
        m_TrackedPointer = -1;
        return false;
    }
    // Rounds to the nearest whole coordinate, halves upwards.
    hit = HitTest(static_cast<int>(std::floor(event.m_X + 0.5f)), static_cast<int>(std::floor(event.m_Y + 0.5f)));
    return true;
}

bool Button::OnPointerPress(const PointerEvent& event)
{
    bool hit = false;
    if (!TrackableHit(event, hit))
        return false;
    if (m_TransitionLocked)
        return hit;
    // The shown state decides here, not the requested one: once an update has shown the press, a
    // second pointer's press only reports its hit and cannot take over the tracking.
    if (hit && m_ActualState == ButtonStateNormal) {
        SetState(ButtonStatePressed);
        m_TrackedPointer = event.m_Pointer;
        return m_ConsumePress;
    }
    return hit;
}

bool Button::OnPointerMove(const PointerEvent& event)
{
    bool hit = false;
    if (!TrackableHit(event, hit))
        return false;
    if (m_TransitionLocked)
        return hit && IsPressed();
    if (event.m_Pointer == m_TrackedPointer) {
        SetState(hit ? ButtonStatePressed : ButtonStatePressedOutside);
        // Replaces the request made just above before an update can act on it, so a cancelled drag
        // goes to normal without showing pressed-outside.
        if (!hit && m_CancelWhenDraggedOut) {
            SetState(ButtonStateNormal);
            m_TrackedPointer = -1;
        }
    }
    return hit && IsPressed();
}

bool Button::OnPointerRelease(const PointerEvent& event)
{
    bool hit = false;
    if (!TrackableHit(event, hit))
        return false;
    if (m_TransitionLocked)
        return hit;
    if (event.m_Pointer == m_TrackedPointer) {
        m_TrackedPointer = -1;
        SetState(hit ? ButtonStateReleased : ButtonStateNormal);
    }
    // Asks the shown state, so a release that comes before any update has shown the press returns
    // false although its click is still due.
    return hit && IsPressed();
}

bool Button::OnPointerCancel(const PointerEvent& event)
{
    bool hit = false;
    if (!TrackableHit(event, hit) || m_TransitionLocked)
        return false;
    if (event.m_Pointer == m_TrackedPointer) {
        SetState(ButtonStateNormal);
        m_TrackedPointer = -1;
    }
    return false;
}

// --- states --------------------------------------------------------------------------------------

void Button::OnUpdate(const Timestep& timestep)
{
    if (m_RequestedState == ButtonStateReleased) {
        // Covers a button that shows normal or pressed-outside when the release is requested: it
        // goes through pressed first and clicks one update later.
        ButtonState next = ButtonStatePressed;
        if (m_ActualState == ButtonStateReleased) {
            // Ends the sequence. With the request left at released, the next update would find a
            // normal button and run the press and click again.
            m_RequestedState = ButtonStateNormal;
            next = ButtonStateNormal;
        } else if (m_ActualState == ButtonStatePressed) {
            OnClick();
            next = ButtonStateReleased;
        }
        SetActualState(next);
    } else {
        SetActualState(m_RequestedState);
    }
    Widget::OnUpdate(timestep);
}

void Button::SetState(ButtonState state)
{
    m_RequestedState = state;
}

void Button::SetActualState(ButtonState state)
{
    if (state == m_ActualState)
        return;
    const ButtonState previous = m_ActualState;
    // Stored before the call so that an override of OnStateChanged reads the new state from
    // GetActualState.
    m_ActualState = state;
    OnStateChanged(previous);
}

void Button::OnStateChanged(ButtonState previous)
{
    (void)previous;
}

void Button::OnClick()
{
    if (m_ClickHandler) {
        m_ClickHandler();
        return;
    }
    PostEvent(ClickEvent(this));
}

void Button::SetTransitionLocked(bool locked)
{
    // A release has already cleared the tracked pointer, so locking after it leaves the pending
    // click to OnUpdate, which does not test the lock.
    if (locked && m_TrackedPointer != -1) {
        SetState(ButtonStateNormal);
        SetActualState(ButtonStateNormal);
        m_TrackedPointer = -1;
    }
    Widget::SetTransitionLocked(locked);
}

} // namespace qf::scene2d_new::layouts
