// The contents of inventory packs: which object types, and how many of each,
// a purchased pack puts into the inventory. Read at each call from the
// replaceable data set "inventory_packs".
#pragma once

#include "qf/vnstl.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <utility>

namespace qf::app {

class InventoryPackData {
public:
    // Object type and count, in the order the pack lists them.
    using PackContents = vnstl::vector<std::pair<Symbol, int>>;

    // Loads the newest copy of the data set and takes later updates in place.
    explicit InventoryPackData(const CString& dataSetName = CString("inventory_packs"));

    // Replaces `out` with the contents of the first pack whose "packid" is
    // `pack`; empty when no pack has that id.
    void GetPackContents(const Symbol& pack, PackContents& out) const;

    // The data set, for the updater and for tests.
    UpdatableDatabase& GetDataSet() { return m_DataSet; }

    // Appends the pack's contents to `out`, entry by entry (a type listed
    // twice gives two pairs); the game's packs, read through the data set
    // opened on first use.
    static void GetPackTypesAndQuantities(const Symbol& pack, PackContents& out);

private:
    UpdatableDatabase m_DataSet;
};

} // namespace qf::app
