// One Zeb's traits and the modifiers they bring.
#include "savegame/TraitKeeper.h"

#include "savegame/SaveArrayElement.h"
#include "savegame/Trait.h"
#include "savegame/TraitData.h"
#include "people/IZebObject.h"
#include "people/Modifier.h"
#include "qf/serialization/Object.h"

namespace qf::app {

namespace {

// Holds the traits of a Zeb as elements of a save array and turns them into a modifier list that
// scales motive changes and prices. Adding a trait appends an element with its "traitid", then
// rebuilds the list by looking every stored id up in TraitData. The constructor leaves the list
// empty, so UpdateModifiers has to run over an array that already has elements before their
// modifiers count. Scaling goes through ApplyModifiers, which also needs the Zeb's object for its
// current action.
const Trait* FindTraitDefinition(const Symbol& id)
{
    const TraitData* data = TraitData::GetInstance();
    return data ? data->GetTrait(id) : nullptr;
}

} // namespace

TraitKeeper::TraitKeeper(const serialization::Array& traits, const Symbol& zebId, const Symbol& persona)
    : m_Traits(traits), m_ZebID(zebId), m_Persona(persona)
{
}

bool TraitKeeper::HasTrait(const Symbol&) const
{
    return false;
}

bool TraitKeeper::CanAddTrait(const Symbol& id, bool ignoreMaximum) const
{
    const TraitData* data = TraitData::GetInstance();
    // Without trait data the maximum is 0, so even an empty array is full (0 >= 0) unless the
    // maximum is ignored.
    const int32_t maximum = data ? data->GetMaximumTraits() : 0;
    const int count = m_Traits.Size();
    if (!ignoreMaximum && count >= maximum)
        return false;
    for (int index = 0; index < count; ++index) {
        const Trait* held = FindTraitDefinition(m_Traits.GetObject(index).Get<Symbol>("traitid"));
        if (held && held->m_Excludes == id)
            return false;
    }
    return true;
}

bool TraitKeeper::TryAddTrait(const Symbol& id)
{
    if (!CanAddTrait(id, false))
        return false;
    AddTrait(id);
    return true;
}

void TraitKeeper::SetTrait(const Symbol& id, bool on)
{
    if (on && CanAddTrait(id, false))
        AddTrait(id);
}

// Checks neither the maximum nor exclusions; TryAddTrait and SetTrait ask CanAddTrait first.
void TraitKeeper::AddTrait(const Symbol& id)
{
    serialization::Object element = AppendSaveArrayElement(m_Traits);
    element.Set<Symbol>("traitid", id);
    UpdateModifiers();
}

void TraitKeeper::UpdateModifiers()
{
    m_Modifiers.clear();
    const int count = m_Traits.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = m_Traits.GetObject(index);
        if (!element.IsValid())
            continue;
        // The pointers are copied, not the modifiers, so the definitions must outlive this list. A
        // trait stored twice brings its modifiers twice, and an id without a definition brings
        // none.
        if (const Trait* trait = FindTraitDefinition(element.Get<Symbol>("traitid")))
            m_Modifiers.insert(m_Modifiers.end(), trait->m_Modifiers.begin(), trait->m_Modifiers.end());
    }
}

float TraitKeeper::ApplyModifiers(int eventKind, const Symbol& target, float value) const
{
    const IZebObject* zeb = IZebObject::Find(m_ZebID);
    if (!zeb)
        return value;
    return Modifier::GetModifier(m_Modifiers, eventKind, target, value, zeb->GetZebActionID());
}

float TraitKeeper::MotiveModifier(const Symbol& motive, float change) const
{
    return ApplyModifiers(change > 0.0f ? ModifierData::MotiveIncrease : ModifierData::MotiveDecrease, motive, change);
}

float TraitKeeper::PriceModifier(const Symbol&, float price) const
{
    return ApplyModifiers(ModifierData::Price, Symbol(), price);
}

int32_t TraitKeeper::GetTraitObservedCount(const Symbol& id) const
{
    const int index = FindSaveArrayElement(m_Traits, "traitid", id);
    return index == -1 ? 0 : m_Traits.GetObject(index).Get<int32_t>("observed", 0);
}

void TraitKeeper::SetTraitObservedCount(const Symbol&, int32_t) {}

} // namespace qf::app
