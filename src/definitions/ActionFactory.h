// The table of action definitions by symbol, and the owner of the "actions"
// data set. Until the game's definitions load it from data, callers fill it
// in code, and a newer copy of the data set is only recorded.
#pragma once

#include "definitions/Action.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class ActionFactory : public Updatable {
public:
    // The data set whose newer copies this factory takes.
    static const char* const kDataSetName;

    // The action definition of `symbol`, or null.
    const Action* GetAction(const Symbol& symbol) const;
    // Defines (or redefines) an action. References handed out stay valid.
    Action& AddAction(const Symbol& symbol, const Symbol& parent = Symbol());

    // Records `path`, the newly written copy of "actions".
    void ApplyDatabaseUpdate(const CString& path) override;
    // Every path ApplyDatabaseUpdate received, oldest first.
    const vnstl::vector<CString>& GetAppliedPaths() const { return m_AppliedPaths; }

    // The game's action factory; null until one is installed.
    static ActionFactory* m_Instance;
    static ActionFactory* GetInstance() { return m_Instance; }

private:
    vnstl::hash_map<Symbol, Action> m_Actions;
    vnstl::vector<CString> m_AppliedPaths;
};

} // namespace qf::app
