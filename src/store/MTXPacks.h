// The in-app purchase packs as the pause menu holds them, until the store's
// screens are written: restoring the player's earlier purchases behind a
// translucent cover over the notifications. The store's subsystem fills it in.
#pragma once

namespace qf::app {

class MTXPacks {
public:
    // Asks the application's store to restore the earlier purchases, with a
    // screen-sized translucent rectangle as the notifications' background
    // meanwhile; the cover is taken away once the request is made.
    void RestorePurchases();
};

} // namespace qf::app
