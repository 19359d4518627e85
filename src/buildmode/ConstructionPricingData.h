// Prices of building work that come from no object or surface: the price of
// each additional storey, how many storeys may be built, and the minimum cost
// of a room or pool tile. A singleton over the replaceable data set
// "construction_pricing"; every query reads the current data anew, so a
// newer copy counts from the next query on.
#pragma once

#include "store/CurrencyValue.h"
#include "store/Price.h"
#include "symbols/UpdatableDatabase.h"

namespace qf::app {

class ConstructionPricingData final : public UpdatableDatabase {
public:
    ConstructionPricingData();

    // Made on first use; deleted at the ordered shutdown.
    static ConstructionPricingData& Get();

    // Whether storey `storey` (1 the first above the ground) may be built:
    // "floor_pricing" has an entry for it. Never for 0 or below, nor for a
    // storey a house cannot hold (kMaxStoreys and above).
    bool IsFloorBuildable(int storey) const;
    // The price of storey `storey`, from entry storey - 1 of
    // "floor_pricing"; a zero price when there is no such entry.
    Price GetFloorPrice(int storey) const;
    // The effective cost of "room_minimim_tile_price" (spelled so in the
    // data); zero when the data or the entry is missing or not a price.
    CurrencyValue GetRoomMinimumTileCost() const;
    // Pools have no entry of their own: the room minimum.
    CurrencyValue GetPoolMinimumTileCost() const;

private:
    // A newer copy needs nothing of its own: nothing is cached.
    void DatabaseUpdated() {}
};

} // namespace qf::app
