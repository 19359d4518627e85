// Test support: an object type made in code with an identifier, a parent and
// optionally a quality and experience factor, and a placed object of a type.
#pragma once

#include "definitions/IObjectType.h"
#include "world/IMapObject.h"

namespace qf::app::test {

class FakeObjectType : public IObjectType {
public:
    FakeObjectType(const Symbol& id, const FakeObjectType* parent, int32_t quality = 0, float xpFactor = 0.0f)
        : m_ID(id), m_Parent(parent), m_Quality(quality), m_XPFactor(xpFactor)
    {
    }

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
    int32_t GetQuality() const override { return m_Quality; }
    float GetXPFactor() const override { return m_XPFactor; }

private:
    static constexpr int kMaxChainLength = 64;
    Symbol m_ID;
    const FakeObjectType* m_Parent;
    int32_t m_Quality;
    float m_XPFactor;
};

class FakePlacedObject : public IMapObject {
public:
    explicit FakePlacedObject(const IObjectType* type) : m_Type(type) {}

    Symbol GetID() const override { return Symbol("OBJECT_TEST_PLACED"); }
    const IObjectType* GetObjectType() const override { return m_Type; }
    bool IsType(const Symbol& type) const override { return m_Type && m_Type->IsType(type); }

private:
    const IObjectType* m_Type;
};

} // namespace qf::app::test
