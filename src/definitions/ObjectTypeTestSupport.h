// Test support: an object type made in code with an identifier and a parent,
// for tables that only ask types what they are.
#pragma once

#include "definitions/IObjectType.h"

namespace qf::app::test {

class FakeObjectType : public IObjectType {
public:
    FakeObjectType(const Symbol& id, const FakeObjectType* parent) : m_ID(id), m_Parent(parent) {}

    const Symbol& GetID() const override { return m_ID; }
    bool IsType(const Symbol& type) const override
    {
        // Bounded, so that a loop made by a test cannot hang it.
        const FakeObjectType* current = this;
        for (int depth = 0; current && depth < kMaxChainLength; ++depth, current = current->m_Parent)
            if (current->m_ID == type)
                return true;
        return false;
    }

private:
    static constexpr int kMaxChainLength = 64;
    Symbol m_ID;
    const FakeObjectType* m_Parent;
};

} // namespace qf::app::test
