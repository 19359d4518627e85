// Test support for relationships: a relationships database built in code
// (its flag enum stored in an order of the test's choosing), a relationship
// entry with its shared record in any database, and the application's
// definitions installed for the length of a test.
#pragma once

#include "savegame/RelationshipData.h"
#include "savegame/SaveArrayElement.h"
#include "savegame/ZebRelationship.h"
#include "definitions/StoredEnumTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <initializer_list>
#include <memory>

namespace qf::app::test {

struct RelationshipTriggerRow {
    int32_t m_Friendship = 0;
    int32_t m_Romance = 0;
    const char* m_RequiresAction = nullptr;
    const char* m_TransitionState = nullptr;
};

class RelationshipDatabaseBuilder {
public:
    RelationshipDatabaseBuilder() : m_Database(std::make_shared<serialization::Database>())
    {
        m_Flags = AddStoredEnum(*m_Database, "RelationshipStateFlag",
                                {"Keys", "Enemy", "Romantic", "Maximum", "Friend", "Negative", "Positive"});
        m_States = m_Database->GetRoot().GetOrCreateArray("relationship_states",
                                                          serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    }

    // Appends a state entry with its triggers in the given order.
    serialization::Object AddState(const char* id, std::initializer_list<RelationshipTriggerRow> triggers = {})
    {
        serialization::Object state = AppendSaveArrayElement(m_States);
        state.Set("stateid", Symbol(id));
        if (triggers.size() == 0)
            return state;
        serialization::Array array =
            state.GetOrCreateArray("triggers", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        for (const RelationshipTriggerRow& row : triggers) {
            serialization::Object trigger = AppendSaveArrayElement(array);
            if (row.m_Friendship != 0)
                trigger.Set<int32_t>("friendship_value", row.m_Friendship);
            if (row.m_Romance != 0)
                trigger.Set<int32_t>("romance_value", row.m_Romance);
            if (row.m_RequiresAction)
                trigger.Set("requires_action", Symbol(row.m_RequiresAction));
            if (row.m_TransitionState)
                trigger.Set("transition_state", Symbol(row.m_TransitionState));
        }
        return state;
    }

    int32_t FlagBits(std::initializer_list<const char*> names) const { return StoredBits(m_Flags, names); }
    std::shared_ptr<serialization::Database> Get() const { return m_Database; }

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_Flags;
    serialization::Array m_States;
};

// A relationship entry toward `target` in `database`, with a new shared record.
inline ZebRelationship MakeRelationship(serialization::Database& database, const char* target = "ADULT_2")
{
    serialization::Object entry = database.CreateObject();
    entry.Set("target", Symbol(target));
    entry.Set("bilateral", ZebRelationship::CreateBilateral(database));
    return ZebRelationship(entry);
}

// Writes the levels straight into the shared record, past the clamp.
inline void StoreRelationshipLevels(const ZebRelationship& relationship, float friendship, float romance)
{
    serialization::Object bilateral = relationship.GetEntry().GetObject("bilateral");
    bilateral.Set<float>("friendship_level", friendship);
    bilateral.Set<float>("romance_level", romance);
}

// Makes `data` the application's definitions while it lives.
class ScopedRelationshipData {
public:
    explicit ScopedRelationshipData(RelationshipData* data) : m_Previous(RelationshipData::m_Instance)
    {
        RelationshipData::m_Instance = data;
    }
    ~ScopedRelationshipData() { RelationshipData::m_Instance = m_Previous; }
    ScopedRelationshipData(const ScopedRelationshipData&) = delete;
    ScopedRelationshipData& operator=(const ScopedRelationshipData&) = delete;

private:
    RelationshipData* m_Previous;
};

} // namespace qf::app::test
