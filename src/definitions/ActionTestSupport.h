// Test support: an actions database built in code, with its flag enums
// stored in an order other than the program's, entries appended in file
// order, and phases with extra objects.
#pragma once

#include "definitions/StoredEnumTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"

#include <initializer_list>
#include <memory>

namespace qf::app::test {

class ActionDatabaseBuilder {
public:
    ActionDatabaseBuilder() : m_Database(std::make_shared<serialization::Database>())
    {
        m_ActionFlags = AddStoredEnum(*m_Database, "ActionFlag",
                                      {"ChangesScene", "Idle", "Solo", "Zeb", "Uncancellable", "HiddenAction",
                                       "AtHome", "ActionEventOnce", "Pool", "SupportAction"});
        m_ActorFlags = AddStoredEnum(*m_Database, "ActorFlag",
                                     {"PeeCleaner", "Adult", "PoolCleaner", "Dog", "Infant", "AdultFemale"});
        m_WalkSpeedFlags = AddStoredEnum(*m_Database, "WalkSpeedFlags", {"Run", "Walk"});
        m_VariationFlags =
            AddStoredEnum(*m_Database, "AnimVariationFlag", {"AdultFemale", "AdultMale", "Tween", "Infant"});
        m_Entries = ObjectArray(m_Database->GetRoot(), "actions");
    }

    // Appends an entry with the id (none when null) and the super type.
    serialization::Object Add(const char* id, const char* superType = nullptr)
    {
        serialization::Object entry = AppendObject(m_Entries);
        if (id)
            entry.Set("actionid", id);
        if (superType)
            entry.Set("superType", superType);
        return entry;
    }

    // Appends a phase to the entry's "phases".
    static serialization::Object AddPhase(serialization::Object entry, const char* phaseId)
    {
        serialization::Object phase = AppendObject(ObjectArray(entry, "phases"));
        if (phaseId)
            phase.Set("phaseid", phaseId);
        return phase;
    }
    // Appends an element to an object array under `key`.
    static serialization::Object AddElement(serialization::Object parent, const char* key)
    {
        return AppendObject(ObjectArray(parent, key));
    }

    void SetActionFlags(serialization::Object entry, std::initializer_list<const char*> names) const
    {
        entry.Set("flags", StoredBits(m_ActionFlags, names));
    }
    void SetActorFlags(serialization::Object entry, std::initializer_list<const char*> names) const
    {
        entry.Set("actor", StoredBits(m_ActorFlags, names));
    }
    int32_t VariationBits(std::initializer_list<const char*> names) const { return StoredBits(m_VariationFlags, names); }
    const serialization::Enum& GetWalkSpeedEnum() const { return m_WalkSpeedFlags; }

    std::shared_ptr<serialization::Database> Get() const { return m_Database; }
    serialization::Database& GetDatabase() const { return *m_Database; }

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_ActionFlags;
    serialization::Enum m_ActorFlags;
    serialization::Enum m_WalkSpeedFlags;
    serialization::Enum m_VariationFlags;
    serialization::Array m_Entries;
};

} // namespace qf::app::test
