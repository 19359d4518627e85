// The build-mode screen of phones. A phone has room for one list at a time,
// so the catalogue is a drill-down: a panel of category buttons, then the
// chosen category's items; the back button climbs up again and finally
// leaves build mode. Construction and move categories push their state and
// slide the catalogue away, with a hint panel for the construction tools.
// The catalogue slides between three positions (closed, open, hidden), and
// the home, magnifier and floor buttons fade out under a notification.
#pragma once

#include "buildmode/live/BuildModeLayer.h"
#include "savegame/BuyCategory.h"
#include "toolkit/UINodeFader.h"
#include "toolkit/WidgetTransitionController.h"

#include <memory>
#include <vector>

namespace qf::app {

class BuildModeListIPhone;
class Scrollable;

class BuildModeLayerIPhone : public BuildModeLayer {
public:
    static constexpr const char* kLayout = "hud_store_home";
    static constexpr float kFadeDuration = 0.3f;

    // The catalogue's three positions.
    static const Symbol& Closed();
    static const Symbol& Open();
    static const Symbol& Hidden();

    explicit BuildModeLayerIPhone(BuildMode* buildMode = nullptr);
    ~BuildModeLayerIPhone() override;

    bool OnUpdate(const Timestep& timestep) override;

    bool IsInMode(const Symbol& tab) const override;
    bool IsInMode(BuildModeData::BuildModeCategory kind) const override;
    BuyCategory GetCurrentCategory() const override { return m_CurrentCategory; }
    // The phone's catalogue has no inventory tab to bring up.
    void GotoInventory(BuyCategory) override {}
    // All zero on phones: flights to the inventory aim at the corner.
    const Bounds& GetInventoryButtonBounds() const override { return m_InventoryButtonBounds; }
    void OnCategoryClick(BuyCategory category) override;
    void OnSetup() override;
    // Leaves build mode; the argument is not used (the back button already
    // asked the top state).
    void OnClose(bool force) override;
    void RefreshInternal() override;
    bool IsTransitioning() const override;
    bool IsHidden() const override;
    void UpdateTransitions() override;

    // Climbs one step back: out of a running state, from items to
    // categories, from the inventory to the catalogue, out of build mode.
    void OnBackButton();
    // Shows the category panel (the inventory's when in inventory mode);
    // with `applyGuide` a category guide may choose the category at once.
    void DisplayCategories(bool applyGuide);
    // Shows the item panel of the category.
    void DisplayItems(const BuyCategory& category);
    void SaveCategoryScrollOffset();
    void RestoreCategoryScrollOffset();
    // Where the catalogue should be now.
    Symbol GetTransitionTarget() const;

    // ---- what tests and tools look at ----
    const std::shared_ptr<BuildModeListIPhone>& GetCategoryList() const { return m_CategoryList; }
    const std::shared_ptr<BuildModeListIPhone>& GetItemList() const { return m_ItemList; }
    const WidgetTransitionController& GetTransitions() const { return m_Transitions; }
    const std::vector<UINodeFader>& GetFaders() const { return m_Faders; }
    const std::shared_ptr<LayoutWidget>& GetScreenWidget() const { return m_ScreenWidget; }
    bool IsShowingCategories() const { return m_ShowingCategories; }
    bool IsInInventory() const { return m_InInventory; }
    bool IsInConstruction() const { return m_InConstruction; }
    bool IsShowingRoomHint() const { return m_ShowRoomHint; }
    bool IsClosed() const { return m_Closed; }
    float GetCategoryScrollOffset() const { return m_CategoryScrollOffset; }

private:
    // The panel's list and its scroller, wired to the panel's arrows.
    void SetupPanel(const char* panel, std::shared_ptr<BuildModeListIPhone>& list,
                    std::shared_ptr<Scrollable>& scroller);
    std::shared_ptr<LayoutWidget> GetPanel(const char* name);
    static void SetPanelVisible(const std::shared_ptr<LayoutWidget>& panel, bool visible);

    std::shared_ptr<BuildModeListIPhone> m_CategoryList;
    std::shared_ptr<BuildModeListIPhone> m_ItemList;
    Bounds m_InventoryButtonBounds;
    bool m_InConstruction = false;
    bool m_ShowingCategories = false;
    bool m_InInventory = false;
    float m_CategoryScrollOffset = 0.0f;
    BuyCategory m_CurrentCategory;
    WidgetTransitionController m_Transitions;
    std::vector<UINodeFader> m_Faders;
    bool m_Closed = false;
    std::shared_ptr<LayoutWidget> m_RoomHintPanel;
    bool m_ShowRoomHint = false;

    // The two panels' scrollers, found at set-up.
    std::shared_ptr<Scrollable> m_CategoryScroller;
    std::shared_ptr<Scrollable> m_ItemScroller;
};

} // namespace qf::app
