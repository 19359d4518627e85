// The context-menu layer as the notification screens and the game layer ask
// it: whether a menu (the circular menu or a pick list) is open, closing it,
// and which parts of the HUD it hid. The context-menu screens, which sit
// above the notification screens, implement it.
#pragma once

#include <cstdint>

namespace qf::app {

class IContextMenuLayer {
public:
    virtual bool IsMenuOpen() const = 0;
    virtual void CloseContextMenu() = 0;
    // The HUD flags the open menu hid, to be shown again when it closes.
    virtual uint32_t GetHideFlags() const = 0;

protected:
    ~IContextMenuLayer() = default;
};

} // namespace qf::app
