// The management menu's categories, their tabs and the bar's look.
#include "worldview/ui/ManagementMenu.h"

#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/HUDZebTrackerPanel.h"
#include "worldview/ui/InfoPanelController.h"

namespace qf::app {

// Links the category buttons of the menu bar to the tabs of the info panel. Init collects the
// buttons by category, a click goes through ActivatePanel to the tab and sets the expanded flag,
// and OnFlagsChanged hides the bar while the panel is expanded. Refresh and goal events update
// which buttons are enabled and which idle clip the bar plays.
ManagementMenu::ManagementMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ExpandablePanel(entity)
{
}

ManagementMenu::~ManagementMenu() = default;

void ManagementMenu::Init()
{
    ExpandablePanel::Init();
    m_InfoPanel = GetCastNodeNoCreate<InfoPanelController>("INFO_PANEL");
    m_MenuBar = GetCastNodeNoCreate<LayoutWidget>("MENU_BAR");
    if (m_MenuBar) {
        for (const scene2d_new::NodePtr& child : m_MenuBar->GetChildren()) {
            auto button = std::dynamic_pointer_cast<UIButton>(child);
            if (!button)
                continue;
            const Symbol category = button->GetCustomPropertySymbol(CString("Category"), Symbol());
            // Children without the property yield the empty default symbol and stay unbound.
            if (category == Symbol())
                continue;
            // The category is captured by value because the click comes long after this loop's
            // variable is gone.
            SetMethodForButton(button, [this, category](const UIButton*, uint32_t) { ActivatePanel(category); },
                               Symbol());
            m_Buttons[category] = button;
        }
    }
    // OnEvent answers a refresh by walking m_Buttons, so the map has to be filled first.
    SendEvent(RefreshEvent(0));
}

bool ManagementMenu::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh || event.m_Type == EventGoalChanged) {
        // Without a tutorial no category is held back.
        const HUDTutorial* tutorial = HUDTutorial::GetInstance();
        for (auto& [category, button] : m_Buttons)
            button->SetEnabled(tutorial == nullptr || tutorial->IsInfoTabSelectable(category, nullptr));
        SetMenuBarAppearance();
    }
    return LayoutWidget::OnEvent(event);
}

void ManagementMenu::ActivatePanel(const Symbol& category)
{
    // The tab is chosen before the flag is set, so the panel expands on the right one.
    if (m_InfoPanel)
        m_InfoPanel->SelectTab(category, nullptr);
    SetFlags(kFlagUserExpanded);
}

void ManagementMenu::OnFlagsChanged()
{
    ExpandablePanel::OnFlagsChanged();
    if (m_MenuBar)
        m_MenuBar->SetVisible(!IsExpanded());
    SetMenuBarAppearance();
    if (IsExpanded())
        HUDZebTrackerPanel::DoShowTutorialCheck();
}

void ManagementMenu::SetMenuBarAppearance()
{
    // The bar is null until Init finds it, and stays null if the layout has none.
    if (!m_MenuBar)
        return;
    ISceneGame* scene = InfoPanel::GetGameScene();
    const IGoalKeeper* keeper = scene != nullptr ? scene->GetGoalKeeper() : nullptr;
    // A missing scene or goal keeper counts as no parallel goals, which selects the plain idle
    // clip.
    const bool parallel = keeper != nullptr && keeper->IsParallelGoalButtonAvailable();
    m_MenuBar->SetAnimation(parallel ? qf::Symbol("IDLE_GOALS") : Symbol(IDLE).GetSymbol(), 0.0f, false, 1.0f);
}

} // namespace qf::app
