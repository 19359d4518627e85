// The layer that shows the game's circular context menus.
#include "contextmenus/ContextMenuLayer.h"

#include "contextmenus/CircularContextMenu.h"

#include <utility>

namespace qf::app {

// Takes a menu from prepared to open to chosen, and holds back an entry that needs confirmation
// until it is answered. Closing drops the prepared menu, so each opening needs a menu prepared
// anew. Entries are passed around as raw pointers into their menu, so a shared reference to that
// menu is kept for as long as one is in use.
ContextMenuLayer::ContextMenuLayer() = default;
ContextMenuLayer::~ContextMenuLayer() = default;

void ContextMenuLayer::SetPreparedCircularMenu(std::shared_ptr<CircularContextMenu> menu)
{
    m_Prepared = std::move(menu);
}

bool ContextMenuLayer::IsPreparedMenuEmpty() const
{
    return !m_Prepared || m_Prepared->GetItemCount() == 0;
}

void ContextMenuLayer::OpenPreparedMenu(int left, int top, int right, int bottom)
{
    if (IsPreparedMenuEmpty())
        return;
    m_Rectangle = { left, top, right, bottom };
    m_Open = true;
}

void ContextMenuLayer::CloseContextMenu()
{
    const bool wasOpen = m_Open;
    // State is cleared before the handler runs, so a handler that closes again does not call
    // itself, and a menu it prepares is kept.
    m_Open = false;
    m_Prepared.reset();
    if (wasOpen && m_OnClose)
        m_OnClose();
}

bool ContextMenuLayer::ChooseItem(int index)
{
    if (!m_Open || !m_Prepared)
        return false;
    // The entry's action may prepare another menu: keep this one alive
    // until it has run.
    const std::shared_ptr<CircularContextMenu> menu = m_Prepared;
    const ContextMenuItem* item = menu->GetItem(index);
    if (!item)
        return false;
    CloseContextMenu();
    if (item->NeedsConfirmation()) {
        m_ConfirmingMenu = menu;
        m_PendingConfirmation = item;
        return true;
    }
    item->Choose();
    return true;
}

bool ContextMenuLayer::AnswerConfirmation(bool yes)
{
    if (!m_PendingConfirmation)
        return false;
    const std::shared_ptr<CircularContextMenu> menu = std::move(m_ConfirmingMenu);
    const ContextMenuItem* item = m_PendingConfirmation;
    // Cleared before the callback, so a new question raised from within it is not wiped
    // afterwards.
    m_PendingConfirmation = nullptr;
    if (yes)
        item->Choose();
    return true;
}

} // namespace qf::app
