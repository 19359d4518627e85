// Loading the traits database.
#include "TraitData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Reads personas and traits from a database file into tables looked up by symbol. AddDatabase
// replaces the personas on each call but adds traits to those already loaded, passing every trait
// entry to AddTrait together with the file's event names. Two owning lists keep the traits and
// modifiers alive, while the lookup map and each trait's modifier list hold plain pointers into
// them.
TraitData* TraitData::m_Instance = nullptr;

namespace {

// Traits read the kinds up to prices; any other stored name gives -1.
serialization::EnumLayout MakeTraitEventLayout()
{
    serialization::EnumLayout layout;
    layout.Add("SkillIncrease", ModifierData::SkillIncrease);
    layout.Add("SkillDecrease", ModifierData::SkillDecrease);
    layout.Add("Relationship", ModifierData::Relationship);
    layout.Add("MotiveIncrease", ModifierData::MotiveIncrease);
    layout.Add("MotiveDecrease", ModifierData::MotiveDecrease);
    layout.Add("Price", ModifierData::Price);
    return layout;
}

} // namespace

TraitData::~TraitData()
{
    if (m_Instance == this)
        m_Instance = nullptr;
}

void TraitData::AddDatabase(const CString& path)
{
    serialization::Database database(path);
    // A file that cannot be used leaves the tables as they were.
    if (!database.IsValid())
        return;
    // Ties the event names known here to the file's own "EventType" enum, so the numbers stored in
    // a file are translated by name and need not match ModifierData's.
    const serialization::BoundEnumLayout events(MakeTraitEventLayout(), database.GetEnum("EventType"));
    serialization::Object root = database.GetRoot();

    const serialization::Array personas = root.GetArray("personas");
    const int personaCount = personas.Size();
    m_Personas.assign(size_t(personaCount), Persona());
    m_PersonaIndex.clear();
    for (int index = 0; index < personaCount; ++index) {
        const serialization::Object entry = personas.GetObject(index);
        Persona& persona = m_Personas[size_t(index)];
        persona.m_ID = entry.Get<Symbol>("personaid");
        persona.m_Name = entry.Get<Symbol>("name");
        persona.m_Anim = entry.Get<Symbol>("persona_anim");
        // If an id occurs twice, the later persona wins the lookup; the earlier one stays in the
        // vector.
        m_PersonaIndex.insert_or_assign(persona.m_ID, size_t(index));
    }

    const serialization::Array traits = root.GetArray("traits");
    const int traitCount = traits.Size();
    for (int index = 0; index < traitCount; ++index)
        AddTrait(traits.GetObject(index), events);

    // The last valid file loaded decides the limit, and one without the field sets it to 0.
    m_MaximumTraits = root.Get<int32_t>("maximumtraits", 0);
}

void TraitData::AddTrait(const serialization::Object& object, const serialization::BoundEnumLayout& events)
{
    const Symbol id = object.Get<Symbol>("traitid");
    // An entry without an id could not be looked up, so it is skipped.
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
        const serialization::Object entry = modifiers.GetObject(index);
        auto modifier = std::make_unique<ModifierData>();
        modifier->m_EventKind = events.Deserialize(entry.Get<int32_t>("event", 0));
        modifier->m_Modifier = entry.Get<Symbol>("modifier");
        modifier->m_Action = entry.Get<Symbol>("action");
        modifier->m_Value = entry.Get<float>("value", 0.0f);
        // The plain pointer has to be taken before the next line moves the ownership away.
        trait->m_Modifiers.push_back(modifier.get());
        m_AllModifiers.push_back(std::move(modifier));
    }
    // A repeated id redirects the lookup to the new trait. The old one stays in m_AllTraits, so
    // pointers handed out earlier remain valid.
    m_Traits.insert_or_assign(id, trait.get());
    m_AllTraits.push_back(std::move(trait));
}

const Persona* TraitData::GetPersona(const Symbol& id) const
{
    const auto found = m_PersonaIndex.find(id);
    // The pointer leads into the vector, so it is valid only until the next AddDatabase refills
    // it.
    return found == m_PersonaIndex.end() ? nullptr : &m_Personas[found->second];
}

const Trait* TraitData::GetTrait(const Symbol& id) const
{
    const auto found = m_Traits.find(id);
    return found == m_Traits.end() ? nullptr : found->second;
}

void TraitData::SetupDebug(TraitKeeper&, const CString&) const {}

} // namespace qf::app
