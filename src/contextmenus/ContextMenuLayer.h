// The layer that shows the game's circular context menus: a menu is prepared
// first, then opened in a screen rectangle; closing it tells whoever
// installed the close handler (the game scene, which sits above this
// subsystem and so cannot be called directly).
#pragma once

#include "notifications/IGameLayer.h"

#include <functional>
#include <memory>

namespace qf::app {

class CircularContextMenu;
class ContextMenuItem;

class ContextMenuLayer {
public:
    // The screen rectangle a menu opens in, as the game layer gives it.
    using Rectangle = IGameLayer::Bounds;

    ContextMenuLayer();
    ~ContextMenuLayer();

    void SetPreparedCircularMenu(std::shared_ptr<CircularContextMenu> menu);
    const std::shared_ptr<CircularContextMenu>& GetPreparedMenu() const { return m_Prepared; }
    // True without a prepared menu or when it has no entry.
    bool IsPreparedMenuEmpty() const;
    // Shows the prepared menu within the rectangle; nothing when it is empty.
    void OpenPreparedMenu(int left, int top, int right, int bottom);
    bool IsOpen() const { return m_Open; }
    // ---- context menus: the name the people's autonomy asks by ----
    bool IsMenuOpen() const { return IsOpen(); }
    // The rectangle of the last opening.
    const Rectangle& GetOpenRectangle() const { return m_Rectangle; }
    // Closes the menu and drops the prepared one; the close handler runs
    // when a menu was open.
    void CloseContextMenu();
    // Chooses entry `index` of the open menu: the menu closes, then the
    // entry's action runs. False (nothing happens) with no menu open or outside the range.
    bool ChooseItem(int index);

    // The HUD parts hidden while a menu is open.
    unsigned GetHideFlags() const { return m_HideFlags; }
    void SetHideFlags(unsigned flags) { m_HideFlags = flags; }

    // An entry that asks for confirmation does not run at once: the menu
    // closes and its question waits for the answer; yes runs the entry's
    // action, no drops it. False without a question waiting.
    bool HasPendingConfirmation() const { return m_PendingConfirmation != nullptr; }
    const ContextMenuItem* GetPendingConfirmation() const { return m_PendingConfirmation; }
    bool AnswerConfirmation(bool yes);

    // What runs when an open menu closes; empty removes it.
    void SetCloseHandler(std::function<void()> handler) { m_OnClose = std::move(handler); }

private:
    std::shared_ptr<CircularContextMenu> m_Prepared;
    // The menu whose entry waits for its confirmation, kept until answered.
    std::shared_ptr<CircularContextMenu> m_ConfirmingMenu;
    const ContextMenuItem* m_PendingConfirmation = nullptr;
    std::function<void()> m_OnClose;
    Rectangle m_Rectangle;
    unsigned m_HideFlags = 0;
    bool m_Open = false;
};

} // namespace qf::app
