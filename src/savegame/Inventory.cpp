// Inventory operations over the save's arrays, one element per object type.
#include "savegame/Inventory.h"

#include "qf/math/Saturate.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "savegame/SaveArrayElement.h"
#include "store/InventoryPackData.h"

#include <cstdint>

namespace qf::app {

// Keeps object counts and bought clothing directly in two save arrays, so a change made here is a
// change to the save itself. Object operations start from a linear search by "objectid"; those
// that store a count go through GetObjectType, which appends a missing element, and a count that
// AdjustQuantity brings below 1 takes its element away. Packs are applied through that same path.
// TakeClothingArray has to run on the save root before the clothing handle is passed in, because
// it may replace the array.
Inventory::Inventory(const serialization::Array& objects, const serialization::Array& clothing)
    : m_Objects(objects), m_Clothing(clothing)
{
}

int Inventory::FindObjectType(const Symbol& type) const
{
    return FindSaveArrayElement(m_Objects, "objectid", type);
}

bool Inventory::HasObjectType(const Symbol& type) const
{
    return FindObjectType(type) != -1;
}

int Inventory::GetQuantity(const Symbol& type) const
{
    const int index = FindObjectType(type);
    return index == -1 ? 0 : m_Objects.GetObject(index).Get<int32_t>("quantity", 0);
}

void Inventory::AdjustQuantity(const Symbol& type, int delta)
{
    // A missing type is appended here and then adjusted from 0: with a delta of -1 the sum is -1,
    // and the new element is removed again below.
    serialization::Object element = GetObjectType(type);
    if (!element.IsValid())
        return;
    // Counts come from data and saves, so the sum may leave the 32-bit range.
    const int64_t sum = int64_t(element.Get<int32_t>("quantity", 0)) + delta;
    const int32_t quantity = SaturateToInt32(sum);
    if (quantity < 1)
        RemoveObject(type);
    else
        element.Set<int32_t>("quantity", quantity);
}

void Inventory::SetQuantity(const Symbol& type, int quantity)
{
    // Zero is handled before GetObjectType, which would otherwise append an element just to hold
    // nothing.
    if (quantity == 0) {
        RemoveObject(type);
        return;
    }
    serialization::Object element = GetObjectType(type);
    if (element.IsValid())
        element.Set<int32_t>("quantity", quantity);
}

void Inventory::RemoveObject(const Symbol& type)
{
    const int index = FindObjectType(type);
    if (index != -1)
        m_Objects.RemoveAtIndex(index);
}

serialization::Object Inventory::GetObjectType(const Symbol& type)
{
    const int index = FindObjectType(type);
    if (index != -1)
        return m_Objects.GetObject(index);
    serialization::Object element = AppendSaveArrayElement(m_Objects);
    // Only the id is written, so the quantity reads 0 until a caller sets it.
    if (element.IsValid())
        element.Set<Symbol>("objectid", type);
    return element;
}

Symbol Inventory::GetInventoryObjectAt(int index) const
{
    if (index < 0 || index >= m_Objects.Size())
        return Symbol();
    return m_Objects.GetObject(index).Get<Symbol>("objectid");
}

void Inventory::TriggerPack(const Symbol& pack)
{
    InventoryPackData::PackContents contents;
    InventoryPackData::GetPackTypesAndQuantities(pack, contents);
    // Pack data can come from the network: a pack only ever gives, so a
    // count below 1 adds nothing rather than taking objects away.
    for (const auto& [type, count] : contents)
        if (count > 0)
            AdjustQuantity(type, count);
}

serialization::Array Inventory::TakeClothingArray(serialization::Object& root)
{
    static constexpr const char* kClothing = "clothing";
    serialization::Array clothing = root.GetArray(kClothing);
    const serialization::FieldType objects(serialization::TYPE_OBJECT, 0);
    if (clothing.IsValid()) {
        // One element is enough to keep the array, whatever its type, so nothing already saved is
        // dropped; only an empty array can be replaced.
        if (clothing.GetElementType() == objects || clothing.Size() > 0)
            return clothing;
        // An empty array of structs is usable only if its layout has a place for all three
        // symbols, as one missing field would lose part of the purchase.
        if (clothing.GetElementType().m_Type == serialization::TYPE_STRUCT) {
            const serialization::Struct layout = clothing.GetDatabase()->GetStruct(clothing.GetElementType().m_Parameter);
            if (layout.HasField("parttypeid") && layout.HasField("partid") && layout.HasField("colorid"))
                return clothing;
        }
        // Saves begun from a template whose clothing held object counts
        // paid for every part bought on the creation screen and kept none.
        root.Unset(kClothing);
    }
    // Reached with the field absent or just unset, so this makes an empty array of objects.
    return root.GetOrCreateArray(kClothing, objects, 0);
}

bool Inventory::HasClothing(const Symbol& partType, const Symbol& part, const Symbol& colour) const
{
    // The three symbols together are the identity: the same part in another colour counts as a
    // different item.
    const int count = m_Clothing.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = m_Clothing.GetObject(index);
        if (element.Get<Symbol>("parttypeid") == partType && element.Get<Symbol>("partid") == part &&
            element.Get<Symbol>("colorid") == colour)
            return true;
    }
    return false;
}

void Inventory::AddClothing(const Symbol& partType, const Symbol& part, const Symbol& colour)
{
    if (HasClothing(partType, part, colour))
        return;
    serialization::Object element = AppendSaveArrayElement(m_Clothing);
    if (!element.IsValid())
        return;
    element.Set<Symbol>("parttypeid", partType);
    element.Set<Symbol>("partid", part);
    element.Set<Symbol>("colorid", colour);
}

} // namespace qf::app
