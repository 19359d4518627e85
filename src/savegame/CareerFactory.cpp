// Loading careers and hobbies and the look-ups over them.
#include "savegame/CareerFactory.h"

#include "savegame/ObjectType.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"

namespace qf::app {

// Turns the entries of the careers database into Career objects, sorted by their type into careers
// and hobbies, and answers look-ups from those two tables. Construction fills the name layouts,
// loads the database and then installs a handler that runs the same load again on a change. A
// reload updates known ids in place and appends new ones, so the pointers handed out keep their
// address for the factory's life.
CareerFactory* CareerFactory::m_Instance = nullptr;

namespace {

// Flags are added as bits because a level can carry several at once; the requirement kinds below
// are added as single values.
constexpr serialization::EnumLayout::Name kCareerFactoryFlags[] = {
    {"Mon", CareerLevel::Mon}, {"Tue", CareerLevel::Tue}, {"Wed", CareerLevel::Wed},
    {"Thu", CareerLevel::Thu}, {"Fri", CareerLevel::Fri}, {"Sat", CareerLevel::Sat},
    {"Sun", CareerLevel::Sun}, {"DiscountedMeals", CareerLevel::DiscountedMeals},
};

constexpr serialization::EnumLayout::Name kCareerFactoryRequirementTypes[] = {
    {"CookedAllMeals", CareerRequirement::CookedAllMeals},
    {"CareerBuildingBuilt", CareerRequirement::CareerBuildingBuilt},
    {"FriendsWithBoss", CareerRequirement::FriendsWithBoss},
    {"HasChild", CareerRequirement::HasChild},
    {"StarsDiscovered", CareerRequirement::StarsDiscovered},
};

} // namespace

CareerFactory::CareerFactory() : UpdatableDatabase(kDataSetName)
{
    // Both layouts have to be filled before the first load, which binds the requirement names to
    // the database's enum.
    m_FlagLayout.AddBits(kCareerFactoryFlags);
    m_RequirementTypeLayout.AddValues(kCareerFactoryRequirementTypes);
    // Definitions a newer file no longer lists keep handles into the
    // database it replaced, so every replaced one stays alive.
    m_KeepPreviousDatabases = true;
    ReloadDataBase();
    SetChangedHandler([this](const UpdatableDatabase&) { ReloadDataBase(); });
    m_Instance = this;
}

CareerFactory::~CareerFactory()
{
    // If a second factory was made after this one, the instance already points at that one and
    // must stay.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void CareerFactory::ReloadDataBase()
{
    // Without a valid database the definitions of the last load remain as they are.
    if (!IsValid())
        return;
    const std::shared_ptr<serialization::Database> database = GetDatabase();
    // One bound layout is shared by all entries of this load; each career holds a reference, so it
    // outlives this call.
    const auto requirementTypes = std::make_shared<const serialization::BoundEnumLayout>(
        m_RequirementTypeLayout, database->GetEnum("CareerRequirementType"));
    const Symbol careerType("CAREER");
    const Symbol hobbyType("HOBBY");

    const serialization::Array entries = database->GetRoot().GetArray("careers");
    const int count = entries.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = entries.GetObject(index);
        const Symbol type = entry.Get<Symbol>("type", Symbol());
        // An entry of any other type, or of none, is skipped.
        Definitions* definitions = type == careerType ? &m_Careers : (type == hobbyType ? &m_Hobbies : nullptr);
        if (!definitions)
            continue;
        const Symbol id = entry.Get<Symbol>("careerid", Symbol());
        const auto found = definitions->m_ByID.find(id);
        if (found != definitions->m_ByID.end()) {
            // The object keeps its address and its place in the order. An id repeated within one
            // file also comes here, so its later entry wins.
            found->second->UpdateObject(entry, requirementTypes);
            continue;
        }
        // The vector owns the career and the map only points at it. Growth moves the unique_ptrs,
        // not the careers, so those pointers stay good; the push must come first because the map
        // takes its pointer from back().
        definitions->m_InOrder.push_back(std::make_unique<Career>(entry, requirementTypes));
        definitions->m_ByID.emplace(id, definitions->m_InOrder.back().get());
    }
}

const Career* CareerFactory::Definitions::Find(const Symbol& id) const
{
    const auto found = m_ByID.find(id);
    return found == m_ByID.end() ? nullptr : found->second;
}

vnstl::vector<const Career*> CareerFactory::Definitions::ForAge(const ObjectType* objectType) const
{
    vnstl::vector<const Career*> found;
    // No age matches nothing, rather than everything.
    if (!objectType)
        return found;
    for (const std::unique_ptr<Career>& career : m_InOrder) {
        if (objectType->IsType(career->GetTargetAge()))
            found.push_back(career.get());
    }
    return found;
}

const Career* CareerFactory::GetCareer(const Symbol& id) const
{
    return m_Careers.Find(id);
}

const Career* CareerFactory::GetHobby(const Symbol& id) const
{
    return m_Hobbies.Find(id);
}

const Career* CareerFactory::GetCareerOrHobby(const Symbol& id) const
{
    // The career wins where an id is in both tables.
    const Career* career = GetCareer(id);
    return career ? career : GetHobby(id);
}

vnstl::vector<const Career*> CareerFactory::GetCareers(const ObjectType* objectType) const
{
    return m_Careers.ForAge(objectType);
}

vnstl::vector<const Career*> CareerFactory::GetHobbies(const ObjectType* objectType) const
{
    return m_Hobbies.ForAge(objectType);
}

const Career* CareerFactory::GetCareerWithWorkplaceBuilding(const Symbol& objectTypeId) const
{
    // A scan in load order over careers only; a hobby with that workplace is not found.
    for (const std::unique_ptr<Career>& career : m_Careers.m_InOrder) {
        if (career->GetWorkplaceObjectType() == objectTypeId)
            return career.get();
    }
    return nullptr;
}

} // namespace qf::app
