// The catalogue's horizontally scrolling strip of category buttons for one
// menu tab: it builds the buttons from the catalogue data as the screen's
// tutorial rules allow, keeps one selected, and tells the screen which
// category was chosen.
#pragma once

#include "buildmode/ui/BuildModeCategoryTab.h"
#include "toolkit/Scrollable.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IBuildModeTabLayer;
class UIList;

class BuildModeCategoryTabScrollable : public Scrollable {
public:
    explicit BuildModeCategoryTabScrollable(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BuildModeCategoryTabScrollable() override;

    // The screen that receives the chosen category; null: presses only
    // change the selection.
    void SetLayer(IBuildModeTabLayer* layer) { m_Layer = layer; }
    IBuildModeTabLayer* GetLayer() const { return m_Layer; }

    // Rebuilds the strip for the menu tab `menuTab` and chooses `category`
    // when it is there and enabled, else the first enabled category, else
    // the first button even when disabled. True when the strip has buttons.
    bool Populate(const Symbol& menuTab, const BuyCategory& category);
    // The click of every button: selects it when enabled and tells the
    // screen its category (a disabled button still reaches the screen).
    void OnTabPressed(const std::shared_ptr<BuildModeCategoryTab>& button);
    // Selects the buttons of exactly `category` and scrolls to them, without
    // telling the screen.
    void SetCategorySelected(const BuyCategory& category);

    const std::vector<std::shared_ptr<BuildModeCategoryTab>>& GetTabs() const { return m_Tabs; }
    const BuyCategory& GetSelectedCategory() const { return m_SelectedCategory; }
    const std::shared_ptr<UIList>& GetList() const { return m_List; }

    // The layout of a category's button: "btn_hud_store_tab" with a suffix
    // for the social, best-seller, specials and tool categories.
    static CString TabLayoutName(const BuyCategory& category);

private:
    IBuildModeTabLayer* m_Layer = nullptr;
    std::vector<std::shared_ptr<BuildModeCategoryTab>> m_Tabs;
    BuyCategory m_SelectedCategory;
    std::shared_ptr<UIList> m_List;
};

} // namespace qf::app
