// The construction prices read from the current data on every query.
#include "buildmode/ConstructionPricingData.h"

#include "qf/SystemShutdownItem.h"
#include "store/Price.h"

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

CurrencyValue ConstructionPricingData::GetRoomMinimumTileCost() const
{
    const serialization::Object root = GetRoot();
    if (!root.IsValid())
        return CurrencyValue();
    const serialization::Object entry = root.GetObject("room_minimim_tile_price");
    if (!entry.IsValid())
        return CurrencyValue();
    return Price(entry, 0).GetCost(false);
}

} // namespace qf::app
