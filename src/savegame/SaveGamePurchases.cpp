// What the save keeps of purchases: the packs already granted on this save,
// so a restore grants each once, and the one-time refund of consumables the
// game no longer uses.
#include "savegame/SaveGamePurchases.h"

#include "qf/math/Saturate.h"
#include "savegame/SaveGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "store/CurrencyValue.h"

namespace qf::app {

namespace {

constexpr const char kPurchasesRestoredPacksName[] = "mtx_restore_packs";
constexpr const wchar_t kPurchasesRefundSource[] = L"consumable_refund";
// In the order they are refunded.
constexpr const char* kPurchasesRefundedTypes[] = {
    "OBJECT_FIRE_EXTINGUISHER_1", "OBJECT_FIRE_EXTINGUISHER_2", "OBJECT_FIRE_EXTINGUISHER_3",
    "OBJECT_HERBICIDE_1",         "OBJECT_HERBICIDE_2",         "OBJECT_HERBICIDE_3",
};

// A quantity times a price, held to the 32-bit range instead of wrapping.
int PurchasesRefundAmount(int quantity, int price)
{
    return SaturateToInt32(int64_t(quantity) * price);
}

} // namespace

bool SaveGamePurchases::MarkMTXPackRestored(int packIndex)
{
    serialization::Object root = m_Save.GetRoot();
    const serialization::FieldType integer(serialization::TYPE_INT32, 0);
    serialization::Array packs = root.GetOrCreateArray(kPurchasesRestoredPacksName, integer, 0);
    // An array that cannot hold numbers (a damaged save) records nothing
    // and so holds no pack: a new one takes its place.
    if (packs.IsValid() && !packs.GetElementType().IsNumeric()) {
        packs = m_Save.GetDatabase().CreateArray(integer, 0);
        root.Set(kPurchasesRestoredPacksName, packs);
    }
    const int count = packs.Size();
    for (int index = 0; index < count; ++index) {
        int32_t held = 0;
        if (packs.Read(index, &held) && held == packIndex)
            return false;
    }
    packs.Resize(count + 1);
    packs.Set<int32_t>(count, packIndex);
    return true;
}

bool SaveGamePurchases::RefundConsumables()
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    bool refunded = false;
    for (const char* name : kPurchasesRefundedTypes) {
        const Symbol type(name);
        const ObjectType* definition = factory ? factory->GetObjectType(type) : nullptr;
        const int quantity = m_Save.GetInventory().GetQuantity(type);
        if (!definition || quantity <= 0)
            continue;
        refunded = true;
        // What the item is worth, not whether the next one happens to be
        // free: a free-item token of the type must not cancel the refund.
        const CurrencyValue cost = definition->m_Price.GetCost(true);
        if (cost.m_Currency3 > 0 || cost.m_LifestylePoints > 0) {
            const int amount = PurchasesRefundAmount(quantity, cost.m_LifestylePoints);
            m_Save.AdjustLifestylePointsNoTelemetry(amount);
            if (amount != 0)
                m_Save.LogLifestylePointsTelemetry(amount, kPurchasesRefundSource);
        } else {
            const int amount = PurchasesRefundAmount(quantity, cost.m_Zebcoins);
            m_Save.AdjustMoneyNoTelemetry(amount);
            m_Save.LogZebcoinsTelemetry(amount, kPurchasesRefundSource);
        }
    }
    return refunded;
}

} // namespace qf::app
