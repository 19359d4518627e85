// The info panel's tab row, its pages and the tutorial's tab rules.
#include "worldview/ui/InfoPanelController.h"

#include "people/IZebObject.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UITabList.h"
#include "worldview/ui/InfoPanel.h"

namespace qf::app {

namespace {

// Without a tutorial nothing holds a tab back.
bool InfoTabSelectable(const Symbol& category, const IZebObject* zeb)
{
    const HUDTutorial* tutorial = HUDTutorial::GetInstance();
    return tutorial == nullptr || tutorial->IsInfoTabSelectable(category, zeb);
}

} // namespace

InfoPanelController::InfoPanelController(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity), m_Tabs(std::make_shared<UITabList>(Symbol("TABS")))
{
}

InfoPanelController::~InfoPanelController() = default;

void InfoPanelController::Init()
{
    LayoutWidget::Init();
    // Set before any page is added or any rule applied: the selection made further down has to
    // reach OnTabSelected, which is what shows one page and hides the others.
    m_Tabs->SetSelectHandler(
        [this](const Symbol& identifier, const std::shared_ptr<UIListItem>& tab) { OnTabSelected(identifier, tab); });
    // Only a tablet's row has room to widen the chosen tab; a phone's tabs
    // share the row equally, however narrow the bar.
    m_Tabs->m_WidenSelectedTab = InfoPanel::IsTablet();
    m_TabArea = GetCastNodeNoCreate<Scrollable>(CString("TABS"));
    UITabList::Setup(m_Tabs, m_TabArea);
    // The children are copied first: a page added to the row stays where
    // its layout put it.
    const std::vector<NodePtr> children = GetChildren();
    for (const NodePtr& child : children) {
        if (std::shared_ptr<InfoPanel> panel = std::dynamic_pointer_cast<InfoPanel>(child))
            AddPanel(panel);
    }
    // Runs once all pages have their tabs. No person is known yet, so the tutorial is asked with
    // null, and the first allowed tab in page order ends up chosen.
    ApplyTutorialRules(nullptr);
    // Comes after the rules have made the opening choice, so that choice is made before this sound
    // is set.
    m_Tabs->SetSelectionSound(Symbol(SOUND_UI_MAINHUD_TABSWITCH));
}

void InfoPanelController::CalculateChildLayouts()
{
    LayoutWidget::CalculateChildLayouts();
    // The tabs share the row's width: once the area has its box, the list
    // takes the area's box and the tabs are placed again.
    if (m_TabArea && m_Tabs->GetParent() != nullptr) {
        m_Tabs->SetBox(m_TabArea->GetLeft(), m_TabArea->GetTop(), m_TabArea->GetRight() - m_TabArea->GetLeft(),
                       m_TabArea->GetBottom() - m_TabArea->GetTop(), false);
        m_Tabs->Repack();
    }
}

bool InfoPanelController::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        ApplyTutorialRules(nullptr);
    return LayoutWidget::OnEvent(event);
}

void InfoPanelController::AddPanel(const std::shared_ptr<InfoPanel>& panel)
{
    if (!panel)
        return;
    // A page without the property gets the empty symbol as its category and still receives a tab.
    const Symbol category = panel->GetCustomPropertySymbol(CString("Category"), Symbol());
    std::shared_ptr<MAZPanelTab> tab = m_Tabs->AddTab<MAZPanelTab>(category);
    if (!tab)
        return;
    tab->Setup(panel->GetCustomPropertySymbol(CString("Label"), Symbol()),
               panel->GetCustomPropertyString(CString("Icon"), CString()));
    tab->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESSING), Symbol(PRESSING));
    // Reached only with a tab in hand, so each entry has a non-null m_Tab; SetPanelEnabled uses it
    // unchecked.
    m_Panels.push_back({category, panel, tab});
}

// Returns the first match, as a pointer into m_Panels that a later AddPanel may invalidate; use it
// at once and don't keep it.
InfoPanelController::InfoPanelType* InfoPanelController::FindPanel(const Symbol& category)
{
    for (InfoPanelType& entry : m_Panels) {
        if (entry.m_ID == category)
            return &entry;
    }
    return nullptr;
}

void InfoPanelController::SetPanelEnabled(const Symbol& category, bool enabled)
{
    InfoPanelType* entry = FindPanel(category);
    if (entry == nullptr)
        return;
    entry->m_Tab->SetEnabled(enabled);
    const std::shared_ptr<UIListItem> selected = m_Tabs->GetSelectedItem();
    if (enabled) {
        if (!selected)
            m_Tabs->SelectItem(Symbol(entry->m_Tab->GetIdentifier()));
        return;
    }
    if (selected != entry->m_Tab)
        return;
    // The search starts at the first page, not at the neighbour of the disabled one. With career,
    // relationships and tracker enabled and relationships chosen, disabling relationships moves
    // the choice to career.
    for (const InfoPanelType& other : m_Panels) {
        if (other.m_Tab != entry->m_Tab && other.m_Tab->IsEnabled()) {
            m_Tabs->SelectItem(Symbol(other.m_Tab->GetIdentifier()));
            return;
        }
    }
    m_Tabs->DeselectAll();
}

void InfoPanelController::OnTabSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& tab)
{
    (void)identifier;
    for (const InfoPanelType& entry : m_Panels) {
        if (!entry.m_Panel)
            continue;
        // Pages are matched by tab object, not by identifier, so a tab that belongs to no entry
        // hides every page.
        const bool selected = entry.m_Tab == tab;
        // A hidden page is laid out before it becomes visible; a page already showing is spared
        // the work.
        if (selected && !entry.m_Panel->GetVisible())
            entry.m_Panel->EvaluateLayout(true);
        entry.m_Panel->SetVisible(selected);
    }
}

void InfoPanelController::SelectTab(const Symbol& category, const IZebObject* zeb)
{
    // The rules go first, so that a tab the tutorial allows only now is already enabled when it is
    // selected.
    ApplyTutorialRules(zeb);
    m_Tabs->SelectItem(category);
    InfoPanelType* entry = FindPanel(category);
    if (entry != nullptr && entry->m_Panel && zeb != nullptr) {
        // The record supplies the identifier to scroll to; a person without a record leaves the
        // page where it is.
        if (const ZebRecord* record = zeb->GetZebRecord())
            entry->m_Panel->ScrollToItem(record->GetID());
    }
}

void InfoPanelController::ApplyTutorialRules(const IZebObject* zeb)
{
    // Tabs change one after another, so the choice may move several times in a pass. If all four
    // are enabled, career is chosen and only the tracker stays allowed, the choice goes from
    // career to activities, then relationships, then the tracker.
    for (size_t index = 0; index < m_Panels.size(); ++index) {
        const Symbol category = m_Panels[index].m_ID;
        SetPanelEnabled(category, InfoTabSelectable(category, zeb));
    }
}

} // namespace qf::app
