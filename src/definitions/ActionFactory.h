// The table of action definitions by id, and the owner of the "actions" data
// set: it reads the newest file at start-up and refreshes every action in
// place from each newer one, so that pointers to actions stay valid for the
// life of the process.
#pragma once

#include "definitions/Action.h"
#include "qf/String.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Array;
class BoundEnumLayout;
class Database;
} // namespace qf::serialization

namespace qf::app {

class ActionFactory final : public Updatable {
public:
    // The data set whose newer copies this factory takes.
    static const char* const kDataSetName;

    // The empty table with the program's flag layouts; loads nothing.
    ActionFactory();
    ~ActionFactory();
    ActionFactory(const ActionFactory&) = delete;
    ActionFactory& operator=(const ActionFactory&) = delete;

    // Loads the actions database at `path` and adds or refreshes every
    // action it lists; a file that does not load changes nothing.
    void ApplyDatabaseUpdate(const CString& path) override;
    // The same over a database already in memory; false when it is not valid.
    bool ApplyDatabase(std::shared_ptr<serialization::Database> database);

    // The current actions database (the last loaded); null before any.
    std::shared_ptr<serialization::Database> GetDatabase() const
    {
        return m_Databases.empty() ? nullptr : m_Databases.back();
    }

    // The definition with that id, or null.
    const Action* GetAction(const Symbol& id) const;
    // Every definition, in no particular order.
    vnstl::vector<const Action*> GetActions() const;
    // The consistency test of one action; informational only.
    bool ValidateAction(const Action& action) const;

    // A copy of a phase's extra object made in the current database; an
    // empty handle without a database or without a live source.
    serialization::Object ClonePhaseExtraObject(const serialization::Object& extra) const;
    // Replaces every phase whose override id an override object names by a
    // clone with that override applied.
    void ApplyPhaseOverrides(vnstl::vector<Phase>& phases, const serialization::Array& overrides) const;

    // The game's action factory; null until loading creates it.
    static ActionFactory* m_Instance;
    static ActionFactory* GetInstance() { return m_Instance; }

private:
    struct Bindings;

    void AddAction(const serialization::Object& entry, const Bindings& bindings);

    vnstl::hash_map<Symbol, std::unique_ptr<Action>> m_Actions;
    // Every database loaded, the current one last. Actions that a newer file
    // no longer lists, and phase copies handed out, keep handles into the
    // older ones, so none is released while the factory lives.
    vnstl::vector<std::shared_ptr<serialization::Database>> m_Databases;
    serialization::EnumLayout m_ActionFlagLayout;
    serialization::EnumLayout m_ActorFlagLayout;
    serialization::EnumLayout m_WalkSpeedLayout;
    serialization::EnumLayout m_AnimVariationLayout;
};

} // namespace qf::app
