// What the edit-Zeb shops' shop widget asks of the salon screen it sits on:
// the items a part list offers, what the Zeb wears now, trying an item on,
// and the shop's data. The screen that exists now is reached through the
// one pointer below, which the screen's own construction sets.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class EditZebLayerData;
struct MAZItem;

class IMAZSalonLayer {
public:
    IMAZSalonLayer() { s_Singleton = this; }
    IMAZSalonLayer(const IMAZSalonLayer&) = delete;
    IMAZSalonLayer& operator=(const IMAZSalonLayer&) = delete;
    virtual ~IMAZSalonLayer()
    {
        if (s_Singleton == this)
            s_Singleton = nullptr;
    }

    // The items of the part type for the Zeb's base model; null when none.
    virtual const vnstl::vector<MAZItem>* GetItemList(const MAZDescription::PartType& type) const = 0;
    // The part, and its colour (empty for a type without colours), the Zeb
    // wears now.
    virtual Symbol GetSelectedPart(const MAZDescription::PartType& type) const = 0;
    virtual Symbol GetPartSelectedColor(const MAZDescription::PartType& type) const = 0;
    // Tries the item on.
    virtual void SetPart(const MAZDescription::PartType& type, const MAZItem& item) = 0;
    // The shop's entry of the edit-Zeb data.
    virtual const EditZebLayerData& GetShopLayerData() const = 0;

    // The salon screen that exists now; one at a time.
    static inline IMAZSalonLayer* s_Singleton = nullptr;
};

} // namespace qf::app
