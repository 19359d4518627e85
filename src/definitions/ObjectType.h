// An object type of the game's definitions, as far as the data tables need it:
// its identifier and its parent type, so that a type answers for its ancestors.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class ObjectType {
public:
    ObjectType() = default;
    ObjectType(const Symbol& type, const ObjectType* parent) : m_Type(type), m_Parent(parent) {}

    // True when this type or any ancestor on its parent chain has `type`.
    bool IsType(const Symbol& type) const;

    const Symbol& GetType() const { return m_Type; }
    const ObjectType* GetParent() const { return m_Parent; }
    void SetParent(const ObjectType* parent) { m_Parent = parent; }

    // Parent chains are walked at most this far, so that a chain closed into
    // a loop by a careless definition cannot hang a query.
    static constexpr int kMaxChainLength = 64;

private:
    Symbol m_Type;
    const ObjectType* m_Parent = nullptr;
};

} // namespace qf::app
