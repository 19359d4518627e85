// The HUD's info panel: a row of tabs over one page per tab, of which only the
// selected tab's page shows. The pages are the controller's children in its
// layout; each names its tab through the custom properties "Category",
// "Label" and "Icon". The tutorial decides which tabs may be chosen.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;
class InfoPanel;
class MAZPanelTab;
class Scrollable;
class UIListItem;
class UITabList;

class InfoPanelController : public LayoutWidget {
public:
    struct InfoPanelType {
        Symbol m_ID;
        std::shared_ptr<InfoPanel> m_Panel;
        std::shared_ptr<MAZPanelTab> m_Tab;
    };

    explicit InfoPanelController(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~InfoPanelController() override;

    // Builds the tab row on the child "TABS", adds every page child in child
    // order and lets the tutorial enable their tabs.
    void Init() override;
    // A refresh event applies the tutorial's tab rules again; every event
    // then goes to the widget.
    bool OnEvent(const Event& event) override;
    // Lays the tab row out across its area once the area has its box.
    void CalculateChildLayouts() override;

    // Adds the page with a tab of its "Category"; a page whose tab cannot be
    // made is not added.
    void AddPanel(const std::shared_ptr<InfoPanel>& panel);
    // Enables or disables the category's tab and keeps a valid selection: an
    // enabled tab is chosen when none is; a disabled chosen tab hands the
    // choice to the first enabled tab, else to none.
    void SetPanelEnabled(const Symbol& category, bool enabled);
    // Shows the page of the chosen tab and hides the others.
    void OnTabSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& tab);
    // Applies the tutorial's rules for the person, chooses the category's tab
    // and, given a person, scrolls its page to the person's item.
    void SelectTab(const Symbol& category, const IZebObject* zeb);

    const std::shared_ptr<UITabList>& GetTabs() const { return m_Tabs; }
    const std::vector<InfoPanelType>& GetPanels() const { return m_Panels; }

private:
    void ApplyTutorialRules(const IZebObject* zeb);
    InfoPanelType* FindPanel(const Symbol& category);

    std::shared_ptr<UITabList> m_Tabs;
    std::shared_ptr<Scrollable> m_TabArea;
    std::vector<InfoPanelType> m_Panels;
};

} // namespace qf::app
