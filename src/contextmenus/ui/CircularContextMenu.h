// The menu of a tapped Zeb, object or pool: a ring of buttons on an ellipse
// round the centre of the screen, one per action, a header at the top of the
// ring, groups shown as a sub-level with a back entry, an optional switch-Zeb
// button and a status bar in the header. The context-menu layer opens and
// closes it and tells it about its transitions.
#pragma once

#include "contextmenus/ui/ContextMenuItem.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::app {

class Action;
class MapObject;
class RefreshEvent;
class RelationshipProgressBar;
class UIButton;

// Opens the yes/no box: `handler` runs on yes only.
void ConfirmAction(const Symbol& title, const String& text, const ButtonMethod& handler);

class CircularContextMenu : public LayoutWidget {
public:
    using ItemPtr = std::shared_ptr<ContextMenuItem>;

    // What the world reports of a target for the header's status bar: a
    // placed object that recharges, and how far it has (1 when recharged).
    // The placed objects sit above the menu, so the game installs the query
    // at start-up; without one no target recharges.
    struct Recharge {
        bool m_Rechargeable = false;
        float m_Progress = 0.0f;
    };
    using RechargeQuery = std::function<Recharge(MapObject* target)>;
    static void InstallRechargeQuery(RechargeQuery query);

    explicit CircularContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CircularContextMenu() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    bool SendEvent(const Event& event) override;
    virtual bool OnRefreshEvent(const RefreshEvent& event);

    void SetTarget(MapObject* target) { m_Target = target; }
    MapObject* GetTarget() const { return m_Target; }
    // Every item the menu makes from now on plays the attention clips.
    void SetAttentionMode(bool attention) { m_AttentionMode = attention; }
    bool GetAttentionMode() const { return m_AttentionMode; }
    void SetTitle(const String& title);
    void SetTitle(const Symbol& textID);

    ItemPtr AddItem(const ButtonMethod& handler, const String& text, const Symbol& group, bool forceGroup);
    ItemPtr AddItem(const ButtonMethod& handler, const Symbol& textID, const Symbol& group, bool forceGroup);
    ItemPtr AddItem(const ButtonMethod& handler, const Action* action);
    ItemPtr AddItemWithConfirmation(const Symbol& title, const String& text, const ButtonMethod& handler,
                                    const Action* action);
    // Replaces any earlier handler; the header's switch button shows while one is set.
    void AddSwitchZebItem(ButtonMethod handler);
    bool HasSwitchZebHandler() const { return static_cast<bool>(m_SwitchZebHandler); }
    // The header's switch button: runs the handler once, then closes an open menu.
    void OnPressSwitchZeb();

    // Releases every top-level item.
    void Empty();
    bool IsEmpty() const { return m_Root->GetChildren().empty(); }
    static ItemPtr FindGroup(const Symbol& group, const std::vector<ItemPtr>& items);

    // The layer's four callbacks around the transitions.
    void OpenMenu();
    void TransitionedIn();
    void OnTransitionOut();
    void CloseMenu();

    // Places the item at index `index` of `count` on the ellipse, collapsed.
    void PositionButton(int index, int count, const ItemPtr& item);

    // Records how many items fit the final bounds; nothing limits or pages
    // the items by it.
    void InitMaxItemCount();
    int GetMaxItemCount() const { return m_MaxItemCount; }

    bool IsOpen() const { return m_Open; }
    int GetTransitionState() const { return m_TransitionState; }
    const ItemPtr& GetRoot() const { return m_Root; }
    const std::shared_ptr<scene2d_new::Group>& GetItemGroup() const { return m_ItemGroup; }
    int GetArcWidth() const { return m_ArcWidth; }
    float GetVerticalFactor() const { return m_VerticalFactor; }
    void SetArcWidth(int width) { m_ArcWidth = width; }
    void SetVerticalFactor(float factor) { m_VerticalFactor = factor; }
    int GetItemWidth() const { return m_ItemWidth; }
    const String& GetTitleText() const { return m_Title; }

    // ---- The forms the code that fills a menu uses, and what it reads back ----
    // Each form appends an entry whose choice runs `onChosen`, and returns it.
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Symbol& textID, const Symbol& group,
                             bool forceGroup);
    ContextMenuItem& AddItem(std::function<void()> onChosen, const String& text, const Symbol& group,
                             bool forceGroup);
    ContextMenuItem& AddItem(std::function<void()> onChosen, const Action* action);
    ContextMenuItem& AddItemWithConfirmation(const Symbol& title, const String& text,
                                             std::function<void()> onChosen, const Action* action);
    void AddSwitchZebItem(std::function<void()> onChosen);
    // The entries in the order they were added (groups and navigation left out).
    int GetItemCount() const { return static_cast<int>(m_Entries.size()); }
    // Null outside the range.
    const ContextMenuItem* GetItem(int index) const;
    const Symbol& GetTitle() const { return m_TitleID; }
    MapObject* GetOwner() const { return m_Target; }
    bool IsPlatinum() const { return m_AttentionMode; }

protected:
    // Its update runs the scheduled click and follows the transitions.
    bool CanUpdateRest() const override { return false; }

private:
    ItemPtr MakeItem(ContextMenuItemType type, ContextMenuItemMode mode, const String& text) const;
    void SetClickHandler(const ItemPtr& item, std::function<void()> function);
    void SetClickOnUpdate(std::function<void()> function);
    void SetupBackground();
    void AddNavigationButtons(ContextMenuItem* item);
    void SetupHeader(const ItemPtr& header);
    // The target's recharge as the installed query reports it.
    Recharge GetTargetRecharge() const;
    // The bar's text and the items' looks for a recharged target or not.
    void ShowRecharged(bool recharged);
    void ShowChildButtons(ContextMenuItem* item);
    void OnPressBack();
    static void CloseLayerMenu();

    bool m_Open = false;
    bool m_AttentionMode = false;
    bool m_Recharged = false;
    ItemPtr m_Root;
    String m_Title;
    int m_ArcWidth = 320;
    int m_ItemWidth = 0;
    int m_ItemHeight = 0;
    float m_VerticalFactor = 0.666f;
    std::shared_ptr<scene2d_new::Group> m_ItemGroup;
    bool m_ClickPending = false;
    std::function<void()> m_PendingClick;
    std::shared_ptr<UIButton> m_SwitchButton;
    std::shared_ptr<RelationshipProgressBar> m_StatusBar;
    ButtonMethod m_SwitchZebHandler;
    NodePtr m_FinalBounds;
    NodePtr m_Bounds;
    int m_TransitionState = 0;
    MapObject* m_Target = nullptr;

    int m_MaxItemCount = 0;
    Symbol m_TitleID;
    std::vector<ItemPtr> m_Entries;
};

} // namespace qf::app
