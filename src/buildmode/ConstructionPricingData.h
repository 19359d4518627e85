// Prices of building work that come from no object or surface: the minimum
// cost of a room tile. A singleton over the replaceable data set
// "construction_pricing"; every query reads the current data anew, so a
// newer copy counts from the next query on.
#pragma once

#include "store/CurrencyValue.h"
#include "symbols/UpdatableDatabase.h"

namespace qf::app {

class ConstructionPricingData final : public UpdatableDatabase {
public:
    ConstructionPricingData();

    // Made on first use; deleted at the ordered shutdown.
    static ConstructionPricingData& Get();

    // The effective cost of "room_minimim_tile_price" (spelled so in the
    // data); zero when the data or the entry is missing.
    CurrencyValue GetRoomMinimumTileCost() const;

private:
    // A newer copy needs nothing of its own: nothing is cached.
    void DatabaseUpdated() {}
};

} // namespace qf::app
