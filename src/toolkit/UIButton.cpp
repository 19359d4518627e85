// The game button's state machine, deferred click and handler lists.
#include "toolkit/UIButton.h"

#include "qf/PointerEvent.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace qf::app {

namespace {

// Rounds halves upward by flooring value + 0.5: 99.4 gives 99, 99.5 gives 100 and -0.5 gives 0. A
// plain cast would cut toward zero and put -0.9 at 0 instead of -1.
int UIButtonWholeUnits(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

bool UIButtonIsPointerEvent(int32_t type)
{
    // Relies on the pointer types being numbered without gaps from press to cancel. OnEvent casts
    // to PointerEvent on the strength of this test, and its default case takes whatever is left as
    // a cancel.
    return type >= EventPointerPress && type <= EventPointerCancel;
}

} // namespace

UIButton::UIButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

UIButton::UIButton(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
    SetIdentifier(identifier.GetSymbol());
}

UIButton::~UIButton() = default;

void UIButton::Init()
{
    LayoutWidget::Init();
    // The state is idle on a fresh button, so filling the table here also starts the idle clip.
    SetDefaultAnimations();
}

// --- state clips --------------------------------------------------------------------------

void UIButton::SetStateAnimation(int state, const qf::Symbol& clip)
{
    // A second clip for the same state replaces the first. If the button is in that state now, the
    // new clip has to start at once, because ChangeState plays a clip only on entry.
    m_StateAnimations[state] = clip;
    if (m_State == state)
        UpdateAnimation(state);
}

void UIButton::SetDefaultAnimations()
{
    const qf::Symbol idle = Symbol(IDLE).GetSymbol();
    const qf::Symbol pressing = Symbol(PRESSING).GetSymbol();
    // A pointer that has moved out shows the idle look, while a release keeps the pressed look
    // until its deferred click has run.
    SetStateAnimation(ButtonStateIdle, idle);
    SetStateAnimation(ButtonStatePressing, pressing);
    SetStateAnimation(ButtonStateNotInside, idle);
    SetStateAnimation(ButtonStateReleased, pressing);
    SetStateAnimation(ButtonStateDisabled, Symbol(DISABLED).GetSymbol());
}

void UIButton::UpdateAnimation(int state)
{
    // A state without a clip leaves the current animation as it is.
    auto found = m_StateAnimations.find(state);
    if (found != m_StateAnimations.end())
        SetAnimation(found->second, 0.0f, false, 1.0f);
}

void UIButton::ChangeState(int state)
{
    // Moves inside the button ask for the pressing state again and again; returning here keeps its
    // clip from restarting each time.
    if (m_State == state)
        return;
    m_State = state;
    // A release waits in the update for the frame that drew the press.
    WakeUpdate();
    UpdateAnimation(state);
}

// --- handlers -----------------------------------------------------------------------------

void UIButton::AddHandler(const void* owner, ButtonMethod handler, ButtonEvent kind)
{
    m_Handlers.push_back(ButtonEventHandler{owner, std::move(handler), kind});
    // Drops spare capacity at the price of a possible reallocation on every add, so a reference to
    // a record must not be kept across a call.
    m_Handlers.shrink_to_fit();
}

void UIButton::SetHandler(const void* owner, ButtonMethod handler, ButtonEvent kind)
{
    // Clearing first removes all of the owner's handlers of this kind, duplicates included. The
    // new one goes to the end, so it runs after other owners' handlers that were registered
    // earlier.
    ClearHandler(owner, kind);
    AddHandler(owner, std::move(handler), kind);
}

void UIButton::ClearHandler(const void* owner, ButtonEvent kind)
{
    std::erase_if(m_Handlers, [owner, kind](const ButtonEventHandler& record) {
        return record.m_Owner == owner && record.m_Event == kind;
    });
}

void UIButton::ClearAllHandlers(ButtonEvent kind)
{
    std::erase_if(m_Handlers, [kind](const ButtonEventHandler& record) { return record.m_Event == kind; });
}

void UIButton::CallHandlers(ButtonEvent kind)
{
    // A handler may add or remove handlers, which moves or destroys the
    // records: each record is copied before its call, and the end is read
    // again after every call.
    for (size_t index = 0; index < m_Handlers.size(); ++index) {
        if (m_Handlers[index].m_Event != kind)
            continue;
        const ButtonEventHandler record = m_Handlers[index];
        // The pointer is -1 once a release has cleared it, so click handlers normally receive
        // 4294967295.
        if (record.m_Handler)
            record.m_Handler(this, static_cast<uint32_t>(m_TrackedPointer));
    }
}

void UIButton::OnClick()
{
    CallHandlers(ButtonEventClick);
}

void UIButton::WireClick(const std::shared_ptr<UIButton>& button, const void* owner, const ButtonMethod& method,
                         const Symbol& sound)
{
    if (!button)
        return;
    // SetHandler must come first: it removes both the method and the sound of an earlier wiring.
    // The sound is then added with AddHandler, since a second SetHandler would remove the method
    // just set.
    button->SetHandler(owner, method, ButtonEventClick);
    // Decided before the return for an empty sound, so wiring without a sound also clears an
    // earlier back mark.
    button->m_BackButton = IsBackSound(sound);
    if (sound.GetSymbol() == qf::Symbol())
        return;
    // The sound is captured by value because the click comes long after the caller's reference may
    // have gone.
    button->AddHandler(
        owner, [sound](const UIButton*, uint32_t) { sound::GameSoundManager::GetInstance().PlaySound2D(sound); },
        ButtonEventClick);
}

bool UIButton::IsBackSound(const Symbol& sound)
{
    return sound == SOUND_UI_GENERIC_BACKBUTTON || sound == SOUND_UI_MISC_BACKBUTTONPRESS ||
           sound == SOUND_UI_MAZ_BACKBUTTONPRESS;
}

// --- enabling and input -------------------------------------------------------------------

void UIButton::SetEnabled(bool enabled)
{
    LayoutWidget::SetEnabled(enabled);
    if (!enabled) {
        // Forgetting the pointer keeps its later release from counting if the button is enabled
        // again in the meantime.
        m_TrackedPointer = -1;
        ChangeState(ButtonStateDisabled);
    } else if (m_State == ButtonStateDisabled) {
        // Only a disabled button goes to idle; enabling one that is already enabled leaves a press
        // or a pending click alone.
        ChangeState(ButtonStateIdle);
    }
}

void UIButton::SetInputEnabled(bool enabled)
{
    if (enabled) {
        m_InputFlags &= static_cast<uint8_t>(~InputFlagDisabled);
    } else {
        m_InputFlags |= InputFlagDisabled;
        // The state stays as it is, unlike in SetEnabled, so a click already pending still runs at
        // its update.
        m_TrackedPointer = -1;
    }
}

void UIButton::SetBlockHandledInput(bool block)
{
    if (block)
        m_InputFlags |= InputFlagBlockHandled;
    else
        m_InputFlags &= static_cast<uint8_t>(~InputFlagBlockHandled);
}

void UIButton::Reset()
{
    m_TrackedPointer = -1;
    // The disabled state is left out, so a reset does not make a disabled button look enabled.
    if (m_State == ButtonStatePressing || m_State == ButtonStateNotInside || m_State == ButtonStateReleased)
        ChangeState(ButtonStateIdle);
}

// --- hit tests ----------------------------------------------------------------------------

bool UIButton::HitTest(int x, int y)
{
    if (m_TouchRegion)
        return m_TouchRegion->HitTestNonTransformed(x, y);
    return Node::HitTest(x, y);
}

bool UIButton::IsHitAt(float x, float y)
{
    return HitTest(UIButtonWholeUnits(x), UIButtonWholeUnits(y));
}

// --- events -------------------------------------------------------------------------------

bool UIButton::SendEvent(const Event& event)
{
    // Releases and cancels take the base's route, so the alpha test below does not apply to them.
    if (event.m_Type != EventPointerPress && event.m_Type != EventPointerMove)
        return LayoutWidget::SendEvent(event);
    if (!GetVisible() || GetColor().m_A == 0)
        return false;
    if (event.m_Type == EventPointerPress)
        return SendPointerPressEvent(event);
    return SendPointerMoveEvent(event);
}

bool UIButton::SendPointerPressEvent(const Event& event)
{
    // Requiring idle refuses a second pointer during a press and a new press while a click is
    // pending. The children are not offered such a press either.
    if (m_State != ButtonStateIdle || !IsEnabled() || !GetVisible() || !IsInputEnabled())
        return false;
    if (SendEventToChildren(event))
        return true;
    return OnEvent(event);
}

bool UIButton::SendPointerMoveEvent(const Event& event)
{
    const PointerEvent& move = static_cast<const PointerEvent&>(event);
    // The order is the reverse of a press: the button holding the pointer comes before its
    // children. With blocking off OnEvent returns false here, and the children get the move as
    // well.
    if (move.m_Pointer == m_TrackedPointer && OnEvent(event))
        return true;
    return SendEventToChildren(event);
}

bool UIButton::OnEvent(const Event& event)
{
    if (LayoutWidget::OnEvent(event))
        return true;
    // Handled ahead of the enabled and visible checks, so a disabled or hidden button still picks
    // up its touch region.
    if (event.m_Type == EventNodeAdd)
        return OnNodeAddEvent(event);
    if (!UIButtonIsPointerEvent(event.m_Type))
        return false;
    if (!IsEnabled() || !GetVisible() || !IsInputEnabled())
        return false;
    const PointerEvent& pointer = static_cast<const PointerEvent&>(event);
    switch (event.m_Type) {
    case EventPointerPress:
        return OnPointerPressEvent(pointer);
    case EventPointerMove:
        return OnPointerMoveEvent(pointer);
    case EventPointerRelease:
        return OnPointerReleaseEvent(pointer);
    default:
        return OnPointerCancelEvent(pointer);
    }
}

bool UIButton::OnNodeAddEvent(const Event& event)
{
    const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
    // Only a direct child can become the region; a node added deeper down is ignored.
    if (!added.m_Node || added.m_Node->GetParent() != this)
        return false;
    // The cast gives null for a node that is not a Group, and HitTest then falls back to the
    // button's own box. The latest matching child wins.
    if (std::strcmp(added.m_Node->GetIdentifier().c_str(), "TOUCHREGION") == 0)
        m_TouchRegion = std::dynamic_pointer_cast<scene2d_new::Group>(added.m_Node);
    return false;
}

bool UIButton::OnPointerPressEvent(const PointerEvent& event)
{
    if (!IsHitAt(event.m_X, event.m_Y))
        return false;
    // Set before the handlers run, because CallHandlers passes them this pointer.
    m_TrackedPointer = event.m_Pointer;
    ChangeState(ButtonStatePressing);
    CallHandlers(ButtonEventPress);
    return (m_InputFlags & InputFlagBlockHandled) != 0;
}

bool UIButton::OnPointerMoveEvent(const PointerEvent& event)
{
    if (event.m_Pointer != m_TrackedPointer)
        return false;
    ChangeState(IsHitAt(event.m_X, event.m_Y) ? ButtonStatePressing : ButtonStateNotInside);
    return (m_InputFlags & InputFlagBlockHandled) != 0;
}

bool UIButton::OnPointerReleaseEvent(const PointerEvent& event)
{
    if (event.m_Pointer != m_TrackedPointer)
        return false;
    // The release's own position decides, not the last move, so a button in the not-inside state
    // still clicks when released inside.
    if (IsHitAt(event.m_X, event.m_Y)) {
        ChangeState(ButtonStateReleased);
        CallHandlers(ButtonEventReleaseInside);
    } else {
        ChangeState(ButtonStateIdle);
    }
    // Cleared only after the handlers, so they still receive the releasing pointer.
    m_TrackedPointer = -1;
    return false;
}

bool UIButton::OnPointerCancelEvent(const PointerEvent& event)
{
    // With no pointer tracked any cancel is accepted, so one arriving after the release drops the
    // pending click.
    if (event.m_Pointer != m_TrackedPointer && m_TrackedPointer != -1)
        return false;
    m_TrackedPointer = -1;
    if (m_State == ButtonStatePressing || m_State == ButtonStateNotInside || m_State == ButtonStateReleased)
        ChangeState(ButtonStateIdle);
    return false;
}

// --- drawing and the deferred click -------------------------------------------------------

void UIButton::OnDraw(SpriteGraphics& graphics)
{
    LayoutWidget::OnDraw(graphics);
    // The click depends on the drawn state, so a change to it needs another update to look at it.
    if (m_DrawnState != m_State)
        WakeUpdate();
    m_DrawnState = m_State;
}

void UIButton::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    if (!IsClickDue())
        return;
    // The state is still released while the click handlers run; it changes only after they return.
    OnClick();
    // A handler that reset, disabled or enabled the button is respected.
    ChangeState(IsEnabled() ? ButtonStateIdle : ButtonStateDisabled);
    if (IsClickDue())
        m_UpdateResting = false;
}

bool UIButton::IsClickDue() const
{
    // A press and release between two draws leave the drawn state at idle, so updates wait. The
    // next draw records the released state, which has the pressed look, and the update after it
    // clicks.
    return m_State == ButtonStateReleased &&
           (m_DrawnState == ButtonStatePressing || m_DrawnState == ButtonStateReleased);
}

bool UIButton::CanUpdateRest() const
{
    // Holds for the exact class only. A subclass may do work of its own in its update, so it does
    // not rest unless it overrides this.
    return typeid(*this) == typeid(UIButton);
}

} // namespace qf::app
