// Which items of a list are selected: the selector keeps the items by identifier, turns their
// clicks into selection changes by its mode, calls its owner's handlers and plays the
// selection sound.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::app {

class UIButton;
class UIListItem;

enum ListSelectionMode : int {
    ListSelectionModeNone = 0,
    // At most one item selected.
    ListSelectionModeExclusive = 1,
    // Any number; a click flips one item.
    ListSelectionModeToggle = 2,
};

class UIListSelector {
public:
    using ItemPtr = std::shared_ptr<UIListItem>;
    using ItemHandler = std::function<void(const Symbol&, const ItemPtr&)>;

    explicit UIListSelector(const Symbol& identifier);
    ~UIListSelector();
    // The items' click handlers refer to this selector.
    UIListSelector(const UIListSelector&) = delete;
    UIListSelector& operator=(const UIListSelector&) = delete;

    // Stores the item by its node name (replacing an item of that name), unselected; unless
    // the mode is 0 its clicks reach `ItemClicked` once each.
    void AddListItem(const ItemPtr& item);
    // Unselects and forgets the item, without a handler call; its click handler stays.
    void RemoveListItem(const Symbol& identifier);
    void RemoveListItem(const ItemPtr& item);
    ItemPtr FindListItem(const Symbol& identifier) const;
    bool HasItem(const Symbol& identifier) const;
    // Forgets every item, touching none and calling no handler.
    void Clear();

    // Toggles in mode 2, selects exclusively in mode 1, nothing in mode 0.
    void SelectItem(const Symbol& identifier);
    void ItemClicked(const UIButton* button);
    void ToggleItemSelection(const Symbol& identifier);
    void ExclusivelySelectItem(const Symbol& identifier);
    void DeselectAll();
    // Modes 0 and 1 deselect all first.
    void SetSelectionMode(ListSelectionMode mode);

    // In mode 1 the selected item; otherwise the first selected, in the order of selection.
    ItemPtr GetSelectedItem() const;
    size_t GetSelectedCount() const { return m_Selected.size(); }
    bool HasSelectedItem() const { return !m_Selected.empty(); }
    size_t GetItemCount() const { return m_Items.size(); }
    ListSelectionMode GetSelectionMode() const { return m_SelectionMode; }
    const Symbol& GetIdentifier() const { return m_Identifier; }
    bool IsSelected(const Symbol& identifier) const;

    void SetSelectHandler(ItemHandler handler) { m_SelectHandler = std::move(handler); }
    void SetDeselectHandler(ItemHandler handler) { m_DeselectHandler = std::move(handler); }
    void SetSelectionSound(const Symbol& sound) { m_SelectionSound = sound; }

private:
    // Marks the item selected, calls the select handler and plays the sound.
    void Select(const Symbol& identifier, const ItemPtr& item);

    Symbol m_Identifier;
    ListSelectionMode m_SelectionMode = ListSelectionModeExclusive;
    std::unordered_map<Symbol, ItemPtr> m_Items;
    // In the order of selection.
    std::vector<std::pair<Symbol, ItemPtr>> m_Selected;
    ItemHandler m_SelectHandler;
    ItemHandler m_DeselectHandler;
    Symbol m_SelectionSound;
    // What the items' click handlers hold: a click that comes after the selector is gone
    // reaches nothing.
    std::shared_ptr<UIListSelector*> m_Self;
};

} // namespace qf::app
