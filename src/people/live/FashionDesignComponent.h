// A fashion designer's attempt: good and bad ideas caught on the slot
// machine until enough good ones make a design or too many bad ones end it.
// The counts live in the person's save record between taps.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::serialization {
class Object;
}

namespace qf::app {

class ZebObject;

class FashionDesignComponent {
public:
    explicit FashionDesignComponent(ZebObject* owner) : m_Owner(owner) {}
    virtual ~FashionDesignComponent() = default;
    FashionDesignComponent(const FashionDesignComponent&) = delete;
    FashionDesignComponent& operator=(const FashionDesignComponent&) = delete;

    ZebObject* GetOwner() const { return m_Owner; }
    // The slot machine's speed for the good ideas so far.
    virtual float GetSpinSpeed() const;
    // The player stopped the slot machine on `result` (0 a good idea, 1 a
    // bad one): true when the attempt ended, with `designMade` telling
    // whether it ended in a design.
    virtual bool OnIconTapped(ZebObject* person, int result, bool& designMade);
    // A design drawn by tickets among the unlocked designs; empty for none.
    static Symbol ChooseRandomDesign();

    void Serialize(serialization::Object& object) const;
    void Deserialize(const serialization::Object& object);

    int GetGoodIdeas() const { return m_GoodIdeas; }
    int GetBadIdeas() const { return m_BadIdeas; }

private:
    ZebObject* m_Owner;
    int m_GoodIdeas = 0;
    int m_BadIdeas = 0;
};

} // namespace qf::app
