// Loading the traits database.
#include "savegame/TraitData.h"

#include "savegame/StoredModifier.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Fills the persona and trait tables from a database and answers look-ups by id. AddDatabase reads
// the personas into a vector with an index of positions beside it, then passes each trait object
// to AddTrait together with the event layout built from the file's own enum. Another load replaces
// the personas but adds to the traits, where a later id takes over the look-up.
TraitData* TraitData::m_Instance = nullptr;

TraitData::~TraitData()
{
    // Another instance may have been installed in the meantime, and its pointer must stay.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void TraitData::AddDatabase(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    // Traits read the kinds up to prices.
    const serialization::BoundEnumLayout events(
        MakeModifierEventLayout({ModifierData::SkillIncrease, ModifierData::SkillDecrease, ModifierData::Relationship,
                                 ModifierData::MotiveIncrease, ModifierData::MotiveDecrease, ModifierData::Price}),
        database.GetEnum("EventType"));
    serialization::Object root = database.GetRoot();

    const serialization::Array personas = root.GetArray("personas");
    const int personaCount = personas.Size();
    // This drops the personas of an earlier load, so pointers from GetPersona do not outlive
    // another load. The index is cleared along with them, as its positions refer to the old list.
    m_Personas.assign(size_t(personaCount), Persona());
    m_PersonaIndex.clear();
    for (int index = 0; index < personaCount; ++index) {
        const serialization::Object entry = personas.GetObject(index);
        Persona& persona = m_Personas[size_t(index)];
        persona.m_ID = entry.Get<Symbol>("personaid");
        persona.m_Name = entry.Get<Symbol>("name");
        persona.m_Anim = entry.Get<Symbol>("persona_anim");
        m_PersonaIndex.insert_or_assign(persona.m_ID, size_t(index));
    }

    const serialization::Array traits = root.GetArray("traits");
    const int traitCount = traits.Size();
    for (int index = 0; index < traitCount; ++index)
        AddTrait(traits.GetObject(index), events);

    // Set by each successful load, so a file without the key puts the maximum back to 0.
    m_MaximumTraits = root.Get<int32_t>("maximumtraits", 0);
}

void TraitData::AddTrait(const serialization::Object& object, const serialization::BoundEnumLayout& events)
{
    const Symbol id = object.Get<Symbol>("traitid");
    if (int(id) == 0)
        return;
    auto trait = std::make_unique<Trait>();
    trait->m_ID = id;
    trait->m_Name = object.Get<Symbol>("name");
    trait->m_Description = object.Get<Symbol>("description");
    trait->m_Excludes = object.Get<Symbol>("excludes");
    trait->m_IconPath = object.Get<CString>("icon_path");
    const serialization::Array modifiers = object.GetArray("modifiers");
    const int count = modifiers.Size();
    for (int index = 0; index < count; ++index) {
        auto modifier = std::make_unique<ModifierData>(ReadStoredModifier(modifiers.GetObject(index), events));
        // The raw pointer has to be taken before the move empties the unique_ptr. It stays valid
        // as m_AllModifiers grows, because only the owning pointers move, not the modifier. The
        // trait below follows the same order.
        trait->m_Modifiers.push_back(modifier.get());
        m_AllModifiers.push_back(std::move(modifier));
    }
    m_Traits.insert_or_assign(id, trait.get());
    m_AllTraits.push_back(std::move(trait));
}

const Persona* TraitData::GetPersona(const Symbol& id) const
{
    const auto found = m_PersonaIndex.find(id);
    return found == m_PersonaIndex.end() ? nullptr : &m_Personas[found->second];
}

const Trait* TraitData::GetTrait(const Symbol& id) const
{
    const auto found = m_Traits.find(id);
    return found == m_Traits.end() ? nullptr : found->second;
}

void TraitData::SetupDebug(TraitKeeper&, const CString&) const {}

} // namespace qf::app
