// The HUD's management menu bar: its category buttons open the info panel
// on their tab; the bar shows while the panel is collapsed.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/ExpandablePanel.h"

#include <memory>
#include <unordered_map>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class InfoPanelController;
class UIButton;

class ManagementMenu : public ExpandablePanel {
public:
    explicit ManagementMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ManagementMenu() override;

    // Finds the info panel and the menu bar and binds every bar child with a
    // "Category" to its tab.
    void Init() override;
    // Refreshes and goal changes enable the categories the tutorial allows.
    bool OnEvent(const Event& event) override;
    void OnFlagsChanged() override;

    void ActivatePanel(const Symbol& category);
    void SetMenuBarAppearance();

    const std::unordered_map<Symbol, std::shared_ptr<UIButton>>& GetCategoryButtons() const { return m_Buttons; }
    const std::shared_ptr<LayoutWidget>& GetMenuBar() const { return m_MenuBar; }

private:
    std::unordered_map<Symbol, std::shared_ptr<UIButton>> m_Buttons;
    std::shared_ptr<LayoutWidget> m_MenuBar;
    std::shared_ptr<InfoPanelController> m_InfoPanel;
};

} // namespace qf::app
