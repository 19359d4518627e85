// The personas, the traits and the most traits a Zeb may have, read from the
// shipped traits database.
#pragma once

#include "savegame/Persona.h"
#include "savegame/Trait.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class BoundEnumLayout;
class Object;
} // namespace qf::serialization

namespace qf::app {

class TraitKeeper;

class TraitData {
public:
    TraitData() = default;
    // Clears the instance when it is this one.
    ~TraitData();
    TraitData(const TraitData&) = delete;
    TraitData& operator=(const TraitData&) = delete;

    // Loads the personas, the traits and the maximum; a database that does
    // not load changes nothing.
    void AddDatabase(const CString& path);
    // The loading step of one trait object; one without an id is skipped.
    void AddTrait(const serialization::Object& object, const serialization::BoundEnumLayout& events);

    // The definition, or null.
    const Persona* GetPersona(const Symbol& id) const;
    // The personas in file order (the character editor lists them).
    const vnstl::vector<Persona>& GetPersonas() const { return m_Personas; }
    // The definition, or null.
    const Trait* GetTrait(const Symbol& id) const;
    int32_t GetMaximumTraits() const { return m_MaximumTraits; }

    // Would register the developer menu's trait switches under the prefix;
    // the menu registers nothing, so this does nothing.
    void SetupDebug(TraitKeeper& keeper, const CString& prefix) const;

    // The game's trait data; null until the game's data loading (or a test)
    // installs one.
    static TraitData* m_Instance;
    static TraitData* GetInstance() { return m_Instance; }

private:
    vnstl::vector<Persona> m_Personas;
    // Id to position in m_Personas.
    vnstl::hash_map<Symbol, size_t> m_PersonaIndex;
    vnstl::hash_map<Symbol, const Trait*> m_Traits;
    // Every trait and modifier read, kept for the data's life: keepers hold
    // pointers to modifiers of replaced traits.
    vnstl::vector<std::unique_ptr<Trait>> m_AllTraits;
    vnstl::vector<std::unique_ptr<ModifierData>> m_AllModifiers;
    int32_t m_MaximumTraits = 0;
};

} // namespace qf::app
