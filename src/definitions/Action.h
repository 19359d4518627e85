// An action definition, as far as the data tables need it: its symbol and
// the symbol of its parent action, looked up through the action factory.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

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

    // The action flags the object types check ("Zeb" 0x2, "Solo" 0x20), the
    // motive the action affects and its fixed experience; until the action
    // definitions are read from data they are what the table's filler set.
    static constexpr uint32_t kFlagZeb = 0x2;
    static constexpr uint32_t kFlagSolo = 0x20;
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    const Symbol& GetMotiveAffected() const { return m_MotiveAffected; }
    void SetMotiveAffected(const Symbol& motive) { m_MotiveAffected = motive; }
    unsigned GetFixedXP() const { return m_FixedXP; }
    void SetFixedXP(unsigned xp) { m_FixedXP = xp; }

    static constexpr int kMaxParentSteps = 11;

private:
    Symbol m_Symbol;
    Symbol m_Parent;
    Symbol m_MotiveAffected;
    uint32_t m_Flags = 0;
    unsigned m_FixedXP = 0;
};

} // namespace qf::app
