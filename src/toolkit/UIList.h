// The list widget of the game's screens: list items packed into a row, a column or a grid by an
// exchangeable pack function, kept sorted when a sort function is given, selected through the
// list's selector, centred in the scrolling area around the list, and updated and drawn only
// where they overlap the list's parent.
#pragma once

#include "toolkit/IUIList.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIListSelector.h"

#include <memory>

namespace qf::app {

class UIList : public LayoutWidget, public IUIList {
public:
    // The cross-axis action of the pack functions.
    enum PackHorVertOtherSideAction : int {
        // Top in a row, left in a column.
        PackAlignNear = 0,
        // Centred; in grids, spread evenly.
        PackCentre = 1,
        // Stretched to the packed cross size.
        PackStretch = 2,
        // Bottom, in a row only.
        PackAlignFar = 3,
        // Packs from the far end of the main axis.
        PackFromFarEnd = 0x1000,
    };

    explicit UIList(const Symbol& identifier);
    ~UIList() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnEvaluateLayout() override;
    void ClearChildren() override;
    // Packs, takes the packed size, and snaps the scrolling area to the selected item.
    void Repack() override;

    // Routes the selector's handlers to `OnItemSelected` and `OnItemDeselected`.
    virtual void SetHandlers();
    // Inserted in sort order when there is a sort function, else appended.
    void AddListItem(const std::shared_ptr<UIListItem>& item) override;
    std::shared_ptr<UIListItem> GetFirstListItem() override;
    // Selects exclusively in every mode; in mode 2 the other items stay selected.
    void SelectItem(const Symbol& identifier) override;
    void Clear() override;
    void SetSelectHandler(ItemHandler handler) override;
    void SetPackFunction(PackFunction pack) override;
    void SetSortFunction(SortFunction sort) override;
    virtual void OnItemSelected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);
    virtual void OnItemDeselected(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);

    // Detached later, through the screen's root.
    void RemoveListItem(const std::shared_ptr<UIListItem>& item);
    void RemoveListItem(const Symbol& identifier);
    std::shared_ptr<UIListItem> FindListItem(const Symbol& identifier) const;
    bool HasItem(const Symbol& identifier) const;
    size_t GetItemCount() const;
    bool IsEmpty() const;

    void DeselectAll();
    void SetSelectionMode(ListSelectionMode mode);
    void SetSelectionSound(const Symbol& sound);
    std::shared_ptr<UIListItem> GetSelectedItem() const;
    size_t GetSelectedCount() const;
    bool HasSelectedItem() const;

    // Centres the item in the scrolling area that holds the list (its parent or grandparent):
    // at once when `immediate`, else by the area's animated move.
    void ScrollToItem(const std::shared_ptr<UIListItem>& item, bool immediate);
    void ScrollToItem(const Symbol& identifier, bool immediate);
    void SnapToSelected();
    void ScrollToSelected();

    // The identifier itself when the list does not hold it, else the first free of
    // identifier_0 .. identifier_1000 (identifier_1000 even when taken).
    Symbol CreateUniqueIDForItem(const Symbol& identifier) const;

    // The pack functions: owners bind one of them, with an action, as the pack function.
    static void PackHorizontally(UIList& list, float& width, float& height, int action);
    static void PackVertically(UIList& list, float& width, float& height, int action);
    // Columns filled top to bottom.
    static void PackHorizontalGrid(UIList& list, float& width, float& height, int action);
    // Rows filled left to right.
    static void PackVerticalGrid(UIList& list, float& width, float& height, int action);

    // Whether only children that overlap the parent are updated and drawn; on unless a
    // measurement turns it off.
    void SetCulling(bool culling) { m_Culling = culling; }
    bool IsRepackPending() const { return m_RepackPending; }
    UIListSelector& GetSelector() { return *m_Selector; }

protected:
    // The group's update reaches only the children inside.
    bool IsChildUpdated(const scene2d_new::Node& child) const override;
    // Whether the child's box overlaps the parent's, moved by minus the list's translation;
    // touching edges overlap.
    bool IsChildInside(const scene2d_new::Node& child) const;

    ItemHandler m_SelectHandler;
    ItemHandler m_DeselectHandler;
    std::unique_ptr<UIListSelector> m_Selector;
    PackFunction m_PackFunction;
    bool m_RepackPending = false;
    SortFunction m_SortFunction;

private:
    bool m_Culling = true;
};

} // namespace qf::app
