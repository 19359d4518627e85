// The switch's states, its clips and its pointer handling.
#include "toolkit/UIToggle.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "symbols/SymbolConstant.h"

#include <cmath>
#include <cstring>

namespace qf::app {

namespace {

// Turns a press and release of one pointer on the widget into a call of the click handlers, and
// plays the clip that fits the state. OnEvent hands pointer events to the methods below it, which
// share m_PointerId: -1 while nothing is held, otherwise the pointer that pressed. A click does
// not change the state here; that happens through SetActivated and SetDisabled, which also choose
// the clip again.
int UIToggleWholeUnits(float value)
{
    // Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2. A
    // plain cast would cut towards zero instead.
    return static_cast<int>(std::floor(value + 0.5f));
}

} // namespace

UIToggle::UIToggle(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
    SetDefaultAnimations();
}

UIToggle::~UIToggle() = default;

void UIToggle::SetDefaultAnimations()
{
    m_IdleAnimation = Symbol(IDLE);
    m_PressingAnimation = Symbol(PRESSING);
    m_ActiveAnimation = Symbol(ACTIVE);
    m_DisabledAnimation = Symbol(DISABLED);
    CheckPressingAnimation();
}

void UIToggle::SetAnimations(const Symbol& idle, const Symbol& pressing, const Symbol& active)
{
    m_IdleAnimation = idle;
    m_PressingAnimation = pressing;
    m_ActiveAnimation = active;
    m_DisabledAnimation = Symbol(DISABLED);
    // Must follow the assignment, since it tests the new pressing clip. The clip now playing stays
    // until SetAnimationForState next runs.
    CheckPressingAnimation();
}

void UIToggle::CheckPressingAnimation()
{
    float length = 0.0f;
    // An empty symbol stands for having no pressing clip, and SetAnimationForState then shows the
    // state's own clip during a press.
    if (!GetAnimationTime(m_PressingAnimation.GetSymbol(), length))
        m_PressingAnimation = Symbol();
}

void UIToggle::SetActivated(bool activated)
{
    // Activating also replaces the disabled state, while deactivating leaves a disabled toggle as
    // it is.
    if (activated)
        m_State = ToggleStateActive;
    else if (m_State == ToggleStateActive)
        m_State = ToggleStateIdle;
    SetAnimationForState();
}

void UIToggle::SetDisabled(bool disabled)
{
    // The state from before is not remembered: a toggle that was active comes back as idle.
    if (disabled)
        m_State = ToggleStateDisabled;
    else if (m_State == ToggleStateDisabled)
        m_State = ToggleStateIdle;
    SetAnimationForState();
}

void UIToggle::AddClickHandler(ClickHandler handler)
{
    m_ClickHandlers.push_back(std::move(handler));
}

void UIToggle::SetAnimationForState()
{
    Symbol wanted;
    // A held pointer outranks the state, so a state change during a press shows only after the
    // pointer is let go.
    if (m_PointerId != -1 && m_PressingAnimation != Symbol())
        wanted = m_PressingAnimation;
    else if (m_State == ToggleStateActive)
        wanted = m_ActiveAnimation;
    else if (m_State == ToggleStateDisabled)
        wanted = m_DisabledAnimation;
    else
        wanted = m_IdleAnimation;
    // Asking for the clip that was set last must not start it again from time 0.
    if (wanted == m_CurrentAnimation)
        return;
    // Remembered only on success, so a clip that could not be set is tried again on the next call.
    if (SetAnimation(wanted.GetSymbol(), 0.0f, false, 1.0f))
        m_CurrentAnimation = wanted;
}

void UIToggle::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
}

bool UIToggle::OnEvent(const Event& event)
{
    // The base class goes first, and an event it takes never reaches the toggle's own handling.
    if (LayoutWidget::OnEvent(event))
        return true;
    if (!IsEnabled())
        return false;
    switch (event.m_Type) {
    case EventNodeAdd:
        return OnNodeAddEvent(event);
    case EventPointerPress:
        return OnPointerPress(static_cast<const PointerEvent&>(event));
    case EventPointerMove:
        return OnPointerMove(static_cast<const PointerEvent&>(event));
    case EventPointerRelease:
        return OnPointerRelease(static_cast<const PointerEvent&>(event));
    case EventPointerCancel:
        return OnPointerCancel(static_cast<const PointerEvent&>(event));
    default:
        return false;
    }
}

bool UIToggle::OnNodeAddEvent(const Event& event)
{
    const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
    // Only a direct child counts; a node of the same name deeper down is ignored.
    if (added.m_Node && added.m_Node->GetParent() == this &&
        std::strcmp(added.m_Node->GetIdentifier().c_str(), "TOUCHREGION") == 0)
        m_TouchRegion = added.m_Node;
    return false;
}

bool UIToggle::IsHitAt(float x, float y)
{
    const int px = UIToggleWholeUnits(x);
    const int py = UIToggleWholeUnits(y);
    // When there is a touch region it replaces the widget's own area and does not add to it.
    if (m_TouchRegion)
        return m_TouchRegion->HitTestNonTransformed(px, py);
    return HitTest(px, py);
}

bool UIToggle::OnPointerPress(const PointerEvent& event)
{
    // One pointer at a time: a second finger is refused until the first is released or cancelled.
    if (m_PointerId != -1 || m_State == ToggleStateDisabled || !IsHitAt(event.m_X, event.m_Y))
        return false;
    m_PointerId = event.m_Pointer;
    SetAnimationForState();
    return true;
}

bool UIToggle::OnPointerMove(const PointerEvent&)
{
    // Sliding off does not let go: only the release decides.
    return false;
}

bool UIToggle::OnPointerRelease(const PointerEvent& event)
{
    if (event.m_Pointer != m_PointerId)
        return false;
    // Cleared before the handlers run, so that a handler calling SetActivated gets the clip of the
    // new state and not the pressing one.
    m_PointerId = -1;
    if (IsHitAt(event.m_X, event.m_Y)) {
        // Copied: a handler may add handlers.
        const std::vector<ClickHandler> handlers = m_ClickHandlers;
        for (const ClickHandler& handler : handlers)
            handler(this);
    } else {
        // Released outside: no click, only back to the state's clip.
        SetAnimationForState();
    }
    return true;
}

bool UIToggle::OnPointerCancel(const PointerEvent& event)
{
    if (event.m_Pointer != m_PointerId)
        return false;
    // Ends the press as a release outside would, without running the handlers, but reports the
    // event as not taken.
    m_PointerId = -1;
    SetAnimationForState();
    return false;
}

} // namespace qf::app
