// Test support: a goal database built in code, with "GoalFlags" and
// "GoalType" stored in an order other than the program's, goal sets and
// goals appended in file order.
#pragma once

#include "definitions/StoredEnumTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <initializer_list>
#include <memory>

namespace qf::app::test {

class GoalDatabaseBuilder {
public:
    GoalDatabaseBuilder() : m_Database(std::make_shared<serialization::Database>())
    {
        m_Flags = AddStoredEnum(*m_Database, "GoalFlags",
                                { "Repeatable", "Tutorial", "StoredOnlyFlag", "OnceOnly", "HasDog", "Disabled" });
        // "Watcher" is a stored name the program does not list: it reads as
        // no goal type, which the goals counted by a watcher carry.
        m_Types = AddStoredEnum(*m_Database, "GoalType",
                                { "Watcher", "CareerOrHobbyLevel", "BuyObject", "ZebWithRelationships",
                                  "BuyHouseQuality", "DoAction", "MaxMotive" });
        m_Sets = ObjectArray(m_Database->GetRoot(), "goalsets");
        m_Goals = ObjectArray(m_Database->GetRoot(), "goals");
    }

    // Appends a goal set; `next` names the set that follows it (none when null).
    serialization::Object AddSet(const char* id, const char* next = nullptr)
    {
        serialization::Object set = AppendObject(m_Sets);
        set.Set("setid", id);
        if (next)
            set.Set("sequence_next", next);
        return set;
    }

    // Appends a goal of the stored type name ("Watcher" for none) in the set
    // (none when null).
    serialization::Object AddGoal(const char* id, const char* type = "Watcher", const char* set = nullptr)
    {
        serialization::Object goal = AppendObject(m_Goals);
        if (id)
            goal.Set("goalid", id);
        goal.Set<int32_t>("goal_type", m_Types.GetValue(type));
        if (set)
            goal.GetOrCreateObject("extra").Set("goal_set", set);
        return goal;
    }

    void SetFlags(serialization::Object goal, std::initializer_list<const char*> names) const
    {
        goal.Set("requirement_flags", StoredBits(m_Flags, names));
    }

    static serialization::Object SetWatcher(serialization::Object goal, const char* type, const char* conditional,
                                            int32_t count = 1)
    {
        serialization::Object watcher = goal.GetOrCreateObject("watcher");
        watcher.Set("watcher_type", type);
        if (conditional)
            watcher.Set("conditional", conditional);
        watcher.Set<int32_t>("count", count);
        return watcher;
    }

    // The extra's "focus_array" of symbols.
    static void SetFocusArray(serialization::Object goal, std::initializer_list<const char*> symbols)
    {
        serialization::Array array = goal.GetOrCreateObject("extra").GetOrCreateArray(
            "focus_array", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(symbols.size()));
        int index = 0;
        for (const char* symbol : symbols)
            array.Set(index++, Symbol(symbol));
    }

    std::shared_ptr<serialization::Database> Get() const { return m_Database; }
    serialization::Database& GetDatabase() const { return *m_Database; }

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_Flags;
    serialization::Enum m_Types;
    serialization::Array m_Sets;
    serialization::Array m_Goals;
};

} // namespace qf::app::test
