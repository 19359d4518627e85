// One requirement of a career level for promotion: its kind, how many the
// Zeb needs and how many it has.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class ZebRecord;

class CareerRequirement {
public:
    // The program values of "CareerRequirementType".
    enum Type {
        CookedAllMeals = 0,
        CareerBuildingBuilt = 1,
        FriendsWithBoss = 2,
        HasChild = 3,
        StarsDiscovered = 4,
    };

    // An empty requirement: kind -1, every getter at its default.
    CareerRequirement() = default;
    // A handle on the entry; `type` is its kind already translated by name.
    CareerRequirement(const serialization::Object& entry, int type) : m_Entry(entry), m_Type(type) {}

    int GetType() const { return m_Type; }
    // "value": the count the Zeb needs.
    int GetRequiredCount() const;
    Symbol GetDescription() const;
    // How many the Zeb has; 0 for a kind the program does not know.
    float GetCurrentCount(const ZebRecord& record) const;
    bool IsSatisfied(const ZebRecord& record) const;

private:
    serialization::Object m_Entry;
    int m_Type = -1;
};

} // namespace qf::app
