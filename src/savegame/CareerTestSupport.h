// Test support for careers: a "careers" database built in code, with the
// stored requirement kinds in an order of the test's choosing.
#pragma once

#include "data/DataTableTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app::test {

class CareerDatabase {
public:
    // Declares "CareerRequirementType" in an order other than the program's,
    // with one name the program does not know.
    CareerDatabase()
    {
        AddStoredEnum(m_Database, "CareerRequirementType",
                      {"StarsDiscovered", "Unheard", "HasChild", "CookedAllMeals", "FriendsWithBoss",
                       "CareerBuildingBuilt"});
        m_Entries = MakeRecords(m_Database.GetRoot(), "careers", 0);
    }

    // A new entry of "careers" with its id and kind.
    serialization::Object Add(const char* id, const char* type)
    {
        m_Entries.Resize(m_Entries.Size() + 1);
        serialization::Object entry = m_Entries.GetOrCreateObject(m_Entries.Size() - 1);
        entry.Set("careerid", Symbol(id));
        entry.Set("type", Symbol(type));
        return entry;
    }

    // A new level of the entry with its income and stored HHMM hours.
    static serialization::Object AddLevel(serialization::Object entry, int32_t income, int32_t start = 0,
                                          int32_t end = 0)
    {
        serialization::Array levels = entry.GetArray("levels");
        if (!levels.IsValid())
            levels = MakeRecords(entry, "levels", 0);
        levels.Resize(levels.Size() + 1);
        serialization::Object level = levels.GetOrCreateObject(levels.Size() - 1);
        level.Set<int32_t>("income", income);
        level.Set<int32_t>("hours_start", start);
        level.Set<int32_t>("hours_end", end);
        return level;
    }

    // A requirement of the level; `storedName` is looked up in the stored enum.
    void AddRequirement(serialization::Object level, const char* storedName, int32_t value)
    {
        serialization::Array requirements = level.GetArray("requirements");
        if (!requirements.IsValid())
            requirements = MakeRecords(level, "requirements", 0);
        requirements.Resize(requirements.Size() + 1);
        serialization::Object requirement = requirements.GetOrCreateObject(requirements.Size() - 1);
        requirement.Set<int32_t>("type", m_Database.GetEnum("CareerRequirementType").GetValue(storedName));
        requirement.Set<int32_t>("value", value);
    }

    serialization::Database& GetDatabase() { return m_Database; }

private:
    serialization::Database m_Database;
    serialization::Array m_Entries;
};

} // namespace qf::app::test
