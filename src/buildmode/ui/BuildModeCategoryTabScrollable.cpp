// The catalogue's strip of category buttons.
#include "buildmode/ui/BuildModeCategoryTabScrollable.h"

#include "buildmode/ui/IBuildModeTabLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"

namespace qf::app {

// Turns the catalogue's tabs into a row of buttons and routes the choice of one to the screen.
// Populate filters the tabs, creates and wires the buttons, then presses the chosen one itself, so
// the first choice and a later click both run through OnTabPressed and reach the screen the same
// way. SetCategorySelected moves the selection without that call. m_Tabs and the list hold the
// same buttons in the same order and are cleared and filled together. The screen must be set
// before Populate, or the strip comes out empty.
BuildModeCategoryTabScrollable::BuildModeCategoryTabScrollable(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : Scrollable(entity, OptionHorizontal), m_List(std::make_shared<UIList>(Symbol()))
{
    m_List->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackHorizontally(list, width, height, UIList::PackAlignFar);
    });
}

BuildModeCategoryTabScrollable::~BuildModeCategoryTabScrollable() = default;

CString BuildModeCategoryTabScrollable::TabLayoutName(const BuyCategory& category)
{
    const char* suffix = "";
    // Social, best sellers and specials must match exactly, while one bit shared with
    // BuildModeDummyMask is enough for "_action"; social combined with kitchen therefore gets the
    // plain layout.
    if (category == BuyCategory(BuyCategory::Social))
        suffix = "_social";
    else if (category == BuyCategory(BuyCategory::BestSellers))
        suffix = "_bestseller";
    else if (category == BuyCategory(BuyCategory::Specials))
        suffix = "_specials";
    else if (category & BuyCategory::BuildModeDummyMask)
        suffix = "_action";
    return CString("btn_hud_store_tab") + CString(suffix);
}

bool BuildModeCategoryTabScrollable::Populate(const Symbol& menuTab, const BuyCategory& category)
{
    const BuildModeData::BuildModeCategory kind = BuildModeData::SymbolToCategory(menuTab);
    const bool inventory = kind == BuildModeData::Inventory;
    m_List->Clear();
    m_Tabs.clear();
    BuyCategory first = BuyCategory::None;
    bool found = false;

    if (m_Layer != nullptr) {
        for (const BuildModeData::CategoryTabData& tab : m_Layer->GetBuildModeData().GetCategoryTabData()) {
            const bool belongs =
                inventory ? m_Layer->HasInventoryItem(tab.m_Category) : tab.m_BuildCategory == int32_t(kind);
            if (!belongs || !tab.ShouldUnlockTab())
                continue;
            std::shared_ptr<BuildModeCategoryTab> button =
                UILayoutFactory::CreateLayoutOfType<BuildModeCategoryTab>(tab.m_Title, TabLayoutName(tab.m_Category));
            if (!button)
                continue;
            // Weak, since a handler stored with its own button would otherwise keep that button
            // alive.
            std::weak_ptr<BuildModeCategoryTab> pressed = button;
            UIButton::WireClick(
                button, this,
                [this, pressed](const UIButton*, uint32_t) { OnTabPressed(pressed.lock()); }, Symbol());
            button->Setup(tab);
            // The inventory's categories follow what is stored, never a guide.
            if (!inventory && m_Layer->IsDisabled(tab.m_Category)) {
                button->SetEnabled(false);
            } else {
                // Only enabled buttons count as found or first: asked for kitchen while a guide
                // allows social alone, found stays false and first ends as social.
                if (tab.m_Category == category)
                    found = true;
                if (first == BuyCategory::None)
                    first = tab.m_Category;
            }
            if (m_Layer->ShouldPulseTabs() && button->IsEnabled() &&
                tab.m_Category != BuyCategory(BuyCategory::Inventory))
                button->Pulse();
            m_Tabs.push_back(button);
            m_List->AddListItem(button);
        }
    }

    if (!GetScrolledNode())
        SetScrolledNode(m_List);
    Repack();
    SetVisible(true);
    m_Options |= OptionCentreWhenFits;

    // Recorded before any press, because pressing a disabled button leaves m_SelectedCategory
    // alone; with nothing enabled the asked category stays.
    m_SelectedCategory = category;
    const BuyCategory chosen = found ? category : first;
    if (chosen == BuyCategory::None) {
        // Kept as it stands: with nothing enabled the first button is
        // pressed anyway, and the screen hears of its category.
        if (!m_Tabs.empty())
            OnTabPressed(m_Tabs.front());
    } else {
        // A copy: a press may lead the screen to populate again.
        const std::vector<std::shared_ptr<BuildModeCategoryTab>> tabs = m_Tabs;
        // Two tabs may share a category: both are pressed, the screen hears it twice and the last
        // one keeps the selection.
        for (const std::shared_ptr<BuildModeCategoryTab>& tab : tabs)
            if (tab->GetCategory() == chosen)
                OnTabPressed(tab);
    }
    return !m_Tabs.empty();
}

void BuildModeCategoryTabScrollable::OnTabPressed(const std::shared_ptr<BuildModeCategoryTab>& button)
{
    for (const std::shared_ptr<BuildModeCategoryTab>& tab : m_Tabs) {
        // A disabled button never takes the selection here, yet pressing one still deselects the
        // enabled ones.
        if (!tab->IsEnabled())
            continue;
        tab->SetSelected(tab == button);
        if (tab == button)
            m_SelectedCategory = tab->GetCategory();
    }
    // Told after the loop, since the screen may populate again and replace m_Tabs.
    if (button && m_Layer != nullptr)
        m_Layer->OnCategoryClick(button->GetCategory());
}

void BuildModeCategoryTabScrollable::SetCategorySelected(const BuyCategory& category)
{
    m_SelectedCategory = category;
    for (const std::shared_ptr<BuildModeCategoryTab>& tab : m_Tabs) {
        // Unlike a press, this selects a matching button even when it is disabled.
        if (tab->GetCategory() == category) {
            tab->SetSelected(true);
            m_List->ScrollToItem(tab, false);
        } else if (tab->IsEnabled()) {
            tab->SetSelected(false);
        }
    }
}

} // namespace qf::app
