// Selection of list items by mode, with the owner's handlers and the selection sound.
#include "toolkit/UIListSelector.h"

#include "toolkit/UIListItem.h"
#include "sound/GameSoundManager.h"

#include <algorithm>

namespace qf::app {

// The shared pointer holds the address of this selector, not ownership of it. It dies with the
// selector, so the weak copies in the click handlers expire at that moment.
UIListSelector::UIListSelector(const Symbol& identifier)
    : m_Identifier(identifier), m_Self(std::make_shared<UIListSelector*>(this))
{
}

UIListSelector::~UIListSelector() = default;

// --- items ----------------------------------------------------------------------------------

void UIListSelector::AddListItem(const ItemPtr& item)
{
    if (!item)
        return;
    const Symbol identifier(item->GetIdentifier());
    m_Items[identifier] = item;
    item->SetSelected(false);
    // The mode is read when the item is added. An item added in mode 0 gets no click handler, and
    // a later mode change does not give it one.
    if (m_SelectionMode == ListSelectionModeNone)
        return;
    // The handler keeps a weak copy, so an item that outlives the selector neither keeps it alive
    // nor reaches a dead pointer.
    std::weak_ptr<UIListSelector*> self = m_Self;
    item->SetHandler(
        this,
        [self](const UIButton* button, uint32_t) {
            if (std::shared_ptr<UIListSelector*> selector = self.lock())
                (*selector)->ItemClicked(button);
        },
        UIButton::ButtonEventClick);
}

void UIListSelector::RemoveListItem(const Symbol& identifier)
{
    auto found = m_Items.find(identifier);
    if (found == m_Items.end())
        return;
    const ItemPtr item = found->second;
    item->SetSelected(false);
    m_Items.erase(found);
    // Drops the selection entry too; otherwise GetSelectedItem would still return an item that the
    // map has forgotten.
    std::erase_if(m_Selected, [&identifier](const auto& entry) { return entry.first == identifier; });
}

void UIListSelector::RemoveListItem(const ItemPtr& item)
{
    if (item)
        RemoveListItem(Symbol(item->GetIdentifier()));
}

UIListSelector::ItemPtr UIListSelector::FindListItem(const Symbol& identifier) const
{
    auto found = m_Items.find(identifier);
    return found != m_Items.end() ? found->second : ItemPtr();
}

bool UIListSelector::HasItem(const Symbol& identifier) const
{
    return m_Items.contains(identifier);
}

void UIListSelector::Clear()
{
    m_Items.clear();
    m_Selected.clear();
}

bool UIListSelector::IsSelected(const Symbol& identifier) const
{
    return std::any_of(m_Selected.begin(), m_Selected.end(),
                       [&identifier](const auto& entry) { return entry.first == identifier; });
}

// --- selection ------------------------------------------------------------------------------

void UIListSelector::SelectItem(const Symbol& identifier)
{
    if (m_SelectionMode == ListSelectionModeToggle)
        ToggleItemSelection(identifier);
    else if (m_SelectionMode == ListSelectionModeExclusive)
        ExclusivelySelectItem(identifier);
}

// Goes by name, not by object: if an item was replaced by another of the same name, a click on the
// old one selects the new one.
void UIListSelector::ItemClicked(const UIButton* button)
{
    if (button != nullptr)
        SelectItem(Symbol(button->GetIdentifier()));
}

// Does not look for an existing entry, so callers make sure that the item is not selected yet. The
// entry and the item's flag are set before the handler runs, so the handler sees the finished
// selection.
void UIListSelector::Select(const Symbol& identifier, const ItemPtr& item)
{
    m_Selected.emplace_back(identifier, item);
    item->SetSelected(true);
    if (m_SelectHandler)
        m_SelectHandler(m_Identifier, item);
    if (m_SelectionSound != Symbol())
        sound::GameSoundManager::GetInstance().PlaySound2D(m_SelectionSound);
}

void UIListSelector::ToggleItemSelection(const Symbol& identifier)
{
    const ItemPtr item = FindListItem(identifier);
    if (!item)
        return;
    auto selected = std::find_if(m_Selected.begin(), m_Selected.end(),
                                 [&identifier](const auto& entry) { return entry.first == identifier; });
    if (selected != m_Selected.end()) {
        // The entry goes before the handler is called, so a handler that asks the selector finds
        // the item already unselected. Deselecting plays no sound.
        m_Selected.erase(selected);
        item->SetSelected(false);
        if (m_DeselectHandler)
            m_DeselectHandler(m_Identifier, item);
        return;
    }
    // Reached when called directly in another mode: the other items are deselected before this one
    // is selected.
    if (m_SelectionMode != ListSelectionModeToggle)
        DeselectAll();
    Select(identifier, item);
}

void UIListSelector::ExclusivelySelectItem(const Symbol& identifier)
{
    if (m_SelectionMode == ListSelectionModeNone)
        return;
    const ItemPtr item = identifier != Symbol() ? FindListItem(identifier) : ItemPtr();
    if (!item) {
        if (m_SelectionMode == ListSelectionModeExclusive)
            DeselectAll();
        return;
    }
    // Tested before anything is deselected, so a disabled item or a repeated selection leaves the
    // current one as it was.
    if (!item->IsEnabled() || IsSelected(identifier))
        return;
    if (m_SelectionMode == ListSelectionModeExclusive)
        DeselectAll();
    Select(identifier, item);
}

void UIListSelector::DeselectAll()
{
    // A handler may select again; only the entries of the moment are dropped.
    std::vector<std::pair<Symbol, ItemPtr>> selected;
    // From here the selector reports an empty selection, even to the first of several handler
    // calls. The local list keeps the items alive and cannot be changed by a handler while it is
    // walked.
    selected.swap(m_Selected);
    for (const auto& [identifier, item] : selected) {
        item->SetSelected(false);
        if (m_DeselectHandler)
            m_DeselectHandler(m_Identifier, item);
    }
}

void UIListSelector::SetSelectionMode(ListSelectionMode mode)
{
    // Runs before the new mode is stored, so deselect handlers still read the old one. Setting
    // mode 1 again also clears the selection.
    if (mode != ListSelectionModeToggle)
        DeselectAll();
    m_SelectionMode = mode;
}

UIListSelector::ItemPtr UIListSelector::GetSelectedItem() const
{
    return m_Selected.empty() ? ItemPtr() : m_Selected.front().second;
}

} // namespace qf::app
