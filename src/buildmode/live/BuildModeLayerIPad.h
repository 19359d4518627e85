// The tablet's build-mode screen: one panel with everything in view at once,
// a row of four menu tabs (Items, House, Inventory, Garden), the category
// strip of the active tab, the item list of the chosen category (or, for a
// construction category, two lines of instructions while its tool runs), the
// currency store, the home button that leaves build mode and the expand
// button that brings the panel back while a placement or repaint hides it.
#pragma once

#include "buildmode/live/BuildModeLayer.h"

#include <memory>

namespace qf::app {

class BuildModeCategoryTabScrollable;
class BuildModeList;
class Scrollable;
class UIToggle;

class BuildModeLayerIPad : public BuildModeLayer {
public:
    // The menu tabs' node names, in the order everything below walks them.
    static constexpr const char* kMenuTabs[4] = {"BUTTON_TAB_ITEMS", "BUTTON_TAB_HOUSE", "BUTTON_TAB_INVENTORY",
                                                 "BUTTON_TAB_GARDEN"};
    static constexpr const char* kInventoryTab = "BUTTON_TAB_INVENTORY";
    static constexpr const char* kLayout = "hud_store_home";

    explicit BuildModeLayerIPad(BuildMode* buildMode = nullptr);
    ~BuildModeLayerIPad() override;

    bool IsInMode(const Symbol& tab) const override;
    bool IsInMode(BuildModeData::BuildModeCategory kind) const override;
    BuyCategory GetCurrentCategory() const override { return m_CurrentCategory; }
    void GotoInventory(BuyCategory category) override;
    const Bounds& GetInventoryButtonBounds() const override { return m_InventoryButtonBounds; }
    void OnCategoryClick(BuyCategory category) override;
    void OnSetup() override;
    void OnClose(bool force) override;
    void RefreshInternal() override;
    void UpdateTransitions() override;

    // The click of the menu tabs (category None, suppress true); also set-up,
    // refresh and the flight to the inventory choose a tab through it.
    void PressedMenuTab(const std::shared_ptr<UIToggle>& toggle, BuyCategory category, bool suppress);
    // Activates exactly the given menu tab.
    void ActivateTab(const UIToggle* toggle);
    // Ends the construction tool of a construction category and hides the
    // instruction lines.
    void KillConstructionState();
    // The two instruction lines of a construction category in place of the
    // list; None hides them.
    void ShowConstructionTutorialText(BuyCategory category);
    // The category's catalogue or inventory items, or the empty-list text.
    void PopulateList(BuyCategory category, bool inventory);
    // Brings the panel back while a state hides it, unless the state holds
    // something not yet committed.
    void OnExpandButtonPressed();
    // The end of a transition animation of the screen (0) or the panel (1).
    void OnTransitionFinished(int index);

    const std::shared_ptr<BuildModeList>& GetList() const { return m_List; }
    const std::shared_ptr<Scrollable>& GetItemScroller() const { return m_ItemScroller; }
    const std::shared_ptr<BuildModeCategoryTabScrollable>& GetCategoryTabs() const { return m_CategoryTabs; }
    const UIToggle* GetActiveTab() const { return m_ActiveTab; }
    bool IsInventoryTabActive() const { return m_InventoryTabActive; }
    const std::shared_ptr<LayoutWidget>& GetScreenWidget() const { return m_ScreenWidget; }
    // The menu tab of that name on the screen; never made.
    std::shared_ptr<UIToggle> GetMenuTab(const Symbol& name) const;

private:
    void PlaySound(const char* sound) const;
    void EmptyList();

    UIToggle* m_ActiveTab = nullptr;
    BuyCategory m_CurrentCategory;
    bool m_InventoryTabActive = false;
    std::shared_ptr<Scrollable> m_ItemScroller;
    std::shared_ptr<BuildModeList> m_List;
    std::shared_ptr<BuildModeCategoryTabScrollable> m_CategoryTabs;
    Bounds m_InventoryButtonBounds;
    std::shared_ptr<LayoutWidget> m_TransitionNodes[2];
};

} // namespace qf::app
