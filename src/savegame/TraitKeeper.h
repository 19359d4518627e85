// One Zeb's persona and traits: the traits over the "traits" array of its
// save object, the persona in memory (the Zeb record stores it), and the
// modifiers of the traits, which scale the Zeb's need changes and prices.
#pragma once

#include "people/ModifierData.h"
#include "qf/serialization/Array.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class TraitKeeper {
public:
    TraitKeeper() = default;
    TraitKeeper(const serialization::Array& traits, const Symbol& zebId, const Symbol& persona);

    const Symbol& GetPersona() const { return m_Persona; }
    void SetPersona(const Symbol& persona) { m_Persona = persona; }

    // Answers false for every trait: the game's data and balance rely on it.
    bool HasTrait(const Symbol& id) const;
    // Whether the trait may be added: the array (every element, named or
    // not) is below the maximum unless that is ignored, and no held trait
    // excludes it. A trait the Zeb has already is not refused.
    bool CanAddTrait(const Symbol& id, bool ignoreMaximum) const;
    // Adds the trait when CanAddTrait (id, false) allows; whether it did.
    bool TryAddTrait(const Symbol& id);
    // Adds the trait when on and allowed; traits are never removed.
    void SetTrait(const Symbol& id, bool on);
    // Appends the trait and rebuilds the modifiers.
    void AddTrait(const Symbol& id);

    // The modifiers of every defined trait of the array, in array order.
    void UpdateModifiers();
    const vnstl::vector<const ModifierData*>& GetModifiers() const { return m_Modifiers; }

    // The change scaled by the modifiers for the Zeb's current action (an
    // increase by those of increases, anything else by those of decreases);
    // unchanged while the Zeb is not in the scene.
    float MotiveModifier(const Symbol& motive, float change) const;
    // The price scaled by the price modifiers without a target for the
    // Zeb's current action; unchanged while the Zeb is not in the scene.
    float PriceModifier(const Symbol& unused, float price) const;

    // "observed" of the first element of the trait; 0 when there is none.
    int32_t GetTraitObservedCount(const Symbol& id) const;
    // Changes nothing.
    void SetTraitObservedCount(const Symbol& id, int32_t count);

    const Symbol& GetZebID() const { return m_ZebID; }
    const serialization::Array& GetArray() const { return m_Traits; }

private:
    float ApplyModifiers(int eventKind, const Symbol& target, float value) const;

    serialization::Array m_Traits;
    Symbol m_ZebID;
    Symbol m_Persona;
    vnstl::vector<const ModifierData*> m_Modifiers;
};

} // namespace qf::app
