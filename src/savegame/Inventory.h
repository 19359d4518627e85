// The player's inventory: object types held with a quantity and the clothing
// parts bought, a thin view over two arrays of the save database.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class Inventory {
public:
    // Empty handles: every question answers 0, false or the empty symbol,
    // every change does nothing.
    Inventory() = default;
    Inventory(const serialization::Array& objects, const serialization::Array& clothing);

    // The save root's clothing array, made able to keep a purchase when it
    // cannot: an empty array whose elements have no place for a part's
    // three symbols (or none at all) becomes an empty array of objects.
    static serialization::Array TakeClothingArray(serialization::Object& root);

    bool HasObjectType(const Symbol& type) const;
    // 0 when the type has no element; never creates one.
    int GetQuantity(const Symbol& type) const;
    // Adds `delta`, saturating at the 32-bit range; below 1 the element goes.
    void AdjustQuantity(const Symbol& type, int delta);
    // 0 removes the element (and creates none); any other value is stored
    // as given, creating the element.
    void SetQuantity(const Symbol& type, int quantity);
    // Removes the type's element, keeping the order of the others.
    void RemoveObject(const Symbol& type);
    // The type's element, appended when missing; empty without an array.
    serialization::Object GetObjectType(const Symbol& type);
    // The "objectid" at that position; empty outside the array.
    Symbol GetInventoryObjectAt(int index) const;
    int GetObjectCount() const { return m_Objects.Size(); }
    // Adds each (type, count) of the pack, in the pack's order.
    void TriggerPack(const Symbol& pack);

    bool HasClothing(const Symbol& partType, const Symbol& part, const Symbol& colour) const;
    // Appends the part unless it is held already.
    void AddClothing(const Symbol& partType, const Symbol& part, const Symbol& colour);

private:
    // Position of the type's first element, -1 when none.
    int FindObjectType(const Symbol& type) const;

    serialization::Array m_Objects;
    serialization::Array m_Clothing;
};

} // namespace qf::app
