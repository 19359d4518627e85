// The tracker's expander: its visibility, the expand button's attention and
// the tracker's tutorial on expanding.
#include "worldview/ui/HUDZebTrackerExpander.h"

#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDZebTrackerPanel.h"
#include "worldview/ui/InfoPanel.h"

namespace qf::app {

// Keeps the tracker's visibility and its expand button in step with the HUD tutorial. Init() must
// run first to find the button; after that, goal changes refresh visibility and the button's clip,
// and flag changes refresh the clip. On a tablet, a flag change while expanded also runs the
// panel's tutorial check.
HUDZebTrackerExpander::HUDZebTrackerExpander(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ExpandablePanel(entity)
{
}

HUDZebTrackerExpander::~HUDZebTrackerExpander() = default;

void HUDZebTrackerExpander::Init()
{
    ExpandablePanel::Init();
    m_ExpandButton = GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BTN_EXPAND));
}

bool HUDZebTrackerExpander::OnEvent(const Event& event)
{
    if (event.m_Type == EventGoalChanged) {
        const HUDTutorial* tutorial = HUDTutorial::GetInstance();
        // With no tutorial instance the tracker is hidden.
        SetVisible(tutorial != nullptr && tutorial->ZebTrackerAvailable());
        CheckGuideExpandButton();
    }
    // The event still goes to the base class, whose result is returned.
    return ExpandablePanel::OnEvent(event);
}

void HUDZebTrackerExpander::OnFlagsChanged()
{
    ExpandablePanel::OnFlagsChanged();
    CheckGuideExpandButton();
    if (InfoPanel::IsTablet() && IsExpanded())
        HUDZebTrackerPanel::DoShowTutorialCheck();
}

void HUDZebTrackerExpander::CheckGuideExpandButton()
{
    if (!m_ExpandButton)
        return;
    // Attention is drawn only while collapsed, since an open tracker needs no prompt to expand.
    const bool attention = !IsExpanded() && HUDTutorial::IsHelpGuideShown(Symbol(GUIDE_CALLOVER_ZEB));
    const qf::Symbol clip = attention ? Symbol(ATTENTION).GetSymbol() : Symbol(IDLE).GetSymbol();
    // Both resting states get the same clip, so moving between them does not change the prompt.
    m_ExpandButton->SetStateAnimation(UIButton::ButtonStateIdle, clip);
    m_ExpandButton->SetStateAnimation(UIButton::ButtonStateNotInside, clip);
}

} // namespace qf::app
