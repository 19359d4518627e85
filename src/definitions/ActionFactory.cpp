// The action table and its data-set updates.
#include "definitions/ActionFactory.h"

namespace qf::app {

const char* const ActionFactory::kDataSetName = "actions";
ActionFactory* ActionFactory::m_Instance = nullptr;

const Action* ActionFactory::GetAction(const Symbol& symbol) const
{
    const auto found = m_Actions.find(symbol);
    return found == m_Actions.end() ? nullptr : &found->second;
}

Action& ActionFactory::AddAction(const Symbol& symbol, const Symbol& parent)
{
    Action& entry = m_Actions[symbol];
    entry = Action(symbol, parent);
    return entry;
}

void ActionFactory::ApplyDatabaseUpdate(const CString& path)
{
    m_AppliedPaths.push_back(path);
}

} // namespace qf::app
