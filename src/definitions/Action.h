// An action definition, as far as the data tables need it: its symbol and
// the symbol of its parent action, looked up through the action factory.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class Action {
public:
    Action() = default;
    Action(const Symbol& symbol, const Symbol& parent) : m_Symbol(symbol), m_Parent(parent) {}

    // True when `symbol` is this action's own symbol or its parent's,
    // following the chain of parents through ActionFactory::m_Instance for
    // at most kMaxParentSteps look-ups. An action that names itself as its
    // parent ends the walk with false (after its own symbols were compared).
    bool IsType(const Symbol& symbol) const;

    const Symbol& GetSymbol() const { return m_Symbol; }
    const Symbol& GetParent() const { return m_Parent; }

    static constexpr int kMaxParentSteps = 11;

private:
    Symbol m_Symbol;
    Symbol m_Parent;
};

} // namespace qf::app
