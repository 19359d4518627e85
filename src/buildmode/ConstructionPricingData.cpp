// The construction prices read from the current data on every query.
#include "buildmode/ConstructionPricingData.h"

#include "qf/SystemShutdownItem.h"
#include "qf/serialization/Array.h"
#include "worldgrid/Tile.h"

namespace qf::app {

ConstructionPricingData::ConstructionPricingData() : UpdatableDatabase(CString("construction_pricing"))
{
    SetChangedHandler([this](const UpdatableDatabase&) { DatabaseUpdated(); });
}

ConstructionPricingData& ConstructionPricingData::Get()
{
    static SystemShutdownPointer<ConstructionPricingData> s_Pricing(new ConstructionPricingData());
    return *s_Pricing.Get();
}

namespace {

// The storey prices; an empty handle when the data or the entry is missing
// or is no array.
serialization::Array ConstructionFloorPrices(const serialization::Object& root)
{
    if (!root.IsValid())
        return serialization::Array();
    return root.GetArray("floor_pricing");
}

// A price read from a data object; a zero price when the entry is no object.
Price ConstructionPriceOf(const serialization::Object& entry)
{
    if (!entry.IsValid())
        return Price();
    return Price(entry, 0);
}

} // namespace

bool ConstructionPricingData::IsFloorBuildable(int storey) const
{
    // Data may price more storeys than a house holds: a storey beyond them
    // would be cut again when the save next loads.
    if (storey <= 0 || storey >= kMaxStoreys)
        return false;
    return ConstructionFloorPrices(GetRoot()).Size() >= storey;
}

Price ConstructionPricingData::GetFloorPrice(int storey) const
{
    if (storey <= 0)
        return Price();
    const serialization::Array prices = ConstructionFloorPrices(GetRoot());
    if (prices.Size() < storey)
        return Price();
    return ConstructionPriceOf(prices.GetObject(storey - 1));
}

CurrencyValue ConstructionPricingData::GetRoomMinimumTileCost() const
{
    const serialization::Object root = GetRoot();
    if (!root.IsValid())
        return CurrencyValue();
    return ConstructionPriceOf(root.GetObject("room_minimim_tile_price")).GetCost(false);
}

CurrencyValue ConstructionPricingData::GetPoolMinimumTileCost() const
{
    return GetRoomMinimumTileCost();
}

} // namespace qf::app
