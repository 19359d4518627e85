// What the save keeps of purchases: the packs already granted on this save
// (root "mtx_restore_packs"), so a restore grants each once, and the
// one-time refund of consumables the game no longer uses.
#pragma once

namespace qf::app {

class SaveGame;

class SaveGamePurchases {
public:
    // Refunds go to `save`'s currencies, from its inventory.
    explicit SaveGamePurchases(SaveGame& save) : m_Save(save) {}
    SaveGamePurchases(const SaveGamePurchases&) = delete;
    SaveGamePurchases& operator=(const SaveGamePurchases&) = delete;

    // Records a purchase pack granted on this save; true only the first time
    // for an index, so a restore grants each pack once.
    bool MarkMTXPackRestored(int packIndex);
    // Refunds the fire extinguishers and herbicides held, at their current
    // price, leaving the inventory as it is; true when one was held.
    bool RefundConsumables();

private:
    SaveGame& m_Save;
};

} // namespace qf::app
