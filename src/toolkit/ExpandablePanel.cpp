// The expandable panel's flags, timer, slide sounds and refresh gating.
#include "toolkit/ExpandablePanel.h"

#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"

namespace qf::app {

// Keeps a panel open or closed from one word of flags. The buttons, the timer and the owner all
// change that word through ChangeFlags, which calls OnFlagsChanged only on a real change; that
// asks the transition controller to move. Init must run before the panel can slide, as it binds
// the buttons and sets up the transitions.
ExpandablePanel::ExpandablePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
    , m_TransitionController(Symbol(COLLAPSED))
{
}

ExpandablePanel::~ExpandablePanel() = default;

void ExpandablePanel::Init()
{
    LayoutWidget::Init();
    SetMethodForButton("BTN_EXPAND", [this](const UIButton*, uint32_t) { ToggleExpandState(); }, Symbol());
    SetMethodForButton("BTN_COLLAPSE", [this](const UIButton*, uint32_t) { ClearExpandFlags(); }, Symbol());
    m_TransitionController.m_NodeOverride = this;
    SetupTransitions();
}

void ExpandablePanel::SetupTransitions()
{
    m_TransitionController.AddReversibleTransition(Symbol(COLLAPSED), Symbol(EXPANDED), Symbol(EXPAND));
}

bool ExpandablePanel::IsExpanded() const
{
    // A word above 0xFF has a collapse reason in it: 1 is open, 257 (256 + 1) is closed although
    // its low byte is set.
    return (m_Flags & uint32_t(kExpandFlags)) != 0 && m_Flags <= uint32_t(kExpandFlags);
}

void ExpandablePanel::ChangeFlags(uint32_t flags)
{
    if (flags == m_Flags)
        return;
    m_Flags = flags;
    OnFlagsChanged();
}

void ExpandablePanel::SetFlags(int32_t mask)
{
    ChangeFlags(m_Flags | uint32_t(mask));
}

void ExpandablePanel::UnsetFlags(int32_t mask)
{
    ChangeFlags(m_Flags & ~uint32_t(mask));
}

void ExpandablePanel::ClearExpandFlags()
{
    UnsetFlags(kExpandFlags);
}

void ExpandablePanel::TriggerUserExpanded()
{
    ChangeFlags((m_Flags & ~uint32_t(kExpandFlags)) | uint32_t(kFlagUserExpanded));
}

void ExpandablePanel::ExpandForDuration(int32_t milliseconds)
{
    // Calling this again while the timed bit is set restarts the time without notifying anyone,
    // since the word stays the same.
    m_ExpandTimeLeft = milliseconds;
    m_ExpandTimerActive = milliseconds > 0;
    SetFlags(kFlagTimedExpanded);
}

void ExpandablePanel::ForceCollapse(bool collapse, int32_t mask)
{
    if (collapse)
        SetFlags(mask);
    else
        UnsetFlags(mask);
}

void ExpandablePanel::ToggleExpandState()
{
    const uint32_t cleared = m_Flags & ~uint32_t(kExpandFlags);
    ChangeFlags(IsExpanded() ? cleared : cleared | uint32_t(kFlagUserExpanded));
    // After a change this is the second call; the slide is already under way by then, so only the
    // owner's callback repeats.
    OnFlagsChanged();
}

void ExpandablePanel::OnFlagsChanged()
{
    if (IsExpanded()) {
        // True only when a slide starts, so a repeated call or a panel without its clip gives no
        // sound and no refresh.
        if (m_TransitionController.TransitionToState(Symbol(EXPANDED))) {
            PlaySound(Symbol(SOUND_UI_MAINHUD_TABSPANELSLIDEUP));
            SendEvent(RefreshEvent(0));
        }
    } else if (m_TransitionController.TransitionToState(Symbol(COLLAPSED))) {
        PlaySound(Symbol(SOUND_UI_MAINHUD_TABSPANELSLIDEDOWN));
    }
    if (m_OnFlagsChanged)
        m_OnFlagsChanged();
}

void ExpandablePanel::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    if (!m_ExpandTimerActive)
        return;
    m_ExpandTimeLeft -= timestep.GetMilliseconds();
    if (m_ExpandTimeLeft > 0)
        return;
    m_ExpandTimerActive = false;
    m_ExpandTimeLeft = 0;
    // Only the timed bit goes, so a panel that also has the user's reason stays open.
    UnsetFlags(kFlagTimedExpanded);
}

bool ExpandablePanel::SendEventToChildren(const Event& event)
{
    if (!IsExpanded() && event.m_Type == EventRefresh && static_cast<const RefreshEvent&>(event).m_Flags == 0)
        return false;
    return LayoutWidget::SendEventToChildren(event);
}

} // namespace qf::app
