// The careers and hobbies of the "careers" data set, looked up by id, by the
// age they are for and by workplace; a newer file refreshes them in place, so
// definitions handed out stay valid.
#pragma once

#include "savegame/Career.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/vnstl.h"
#include "symbols/UpdatableDatabase.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class ObjectType;

class CareerFactory final : public UpdatableDatabase {
public:
    static constexpr const char* kDataSetName = "careers";

    // Opens the newest "careers" file, loads it, and reloads on every newer one.
    CareerFactory();
    ~CareerFactory();
    CareerFactory(const CareerFactory&) = delete;
    CareerFactory& operator=(const CareerFactory&) = delete;

    // Reads every career and hobby of the current database; known ids are
    // pointed at their new entries, nothing is ever removed.
    void ReloadDataBase();

    // The definition or null.
    const Career* GetCareer(const Symbol& id) const;
    const Career* GetHobby(const Symbol& id) const;
    // The career of that id, else the hobby, else null.
    const Career* GetCareerOrHobby(const Symbol& id) const;
    // Every career (hobby) whose target age is the type or one of its
    // ancestors, in the order the ids first appeared.
    vnstl::vector<const Career*> GetCareers(const ObjectType* objectType) const;
    vnstl::vector<const Career*> GetHobbies(const ObjectType* objectType) const;
    // The first career whose workplace is that object type, or null.
    const Career* GetCareerWithWorkplaceBuilding(const Symbol& objectTypeId) const;

    const serialization::EnumLayout& GetFlagLayout() const { return m_FlagLayout; }
    const serialization::EnumLayout& GetRequirementTypeLayout() const { return m_RequirementTypeLayout; }

    // The game's career factory; null while none exists.
    static CareerFactory* m_Instance;
    static CareerFactory* GetInstance() { return m_Instance; }

private:
    // One kind of definition: look-ups by id, and the definitions in the
    // order their ids first appeared.
    struct Definitions {
        vnstl::hash_map<Symbol, Career*> m_ByID;
        vnstl::vector<std::unique_ptr<Career>> m_InOrder;

        const Career* Find(const Symbol& id) const;
        vnstl::vector<const Career*> ForAge(const ObjectType* objectType) const;
    };

    Definitions m_Careers;
    Definitions m_Hobbies;
    serialization::EnumLayout m_FlagLayout;
    serialization::EnumLayout m_RequirementTypeLayout;
};

} // namespace qf::app
