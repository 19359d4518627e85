// Reads the meal data and answers meal and plate-texture look-ups.
#include "data/MealFactory.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/Random.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Builds a table of meals from a database and picks random plate textures for actions. AddDatabase
// passes each meal record to AddMeal, which copies it into the table, while
// GetPlateTextureForAction goes back to the kept database on every call and also needs the shared
// ActionFactory. Meals therefore add up over several loads, but textures come only from the
// database loaded last.
MealFactory* MealFactory::m_Instance = nullptr;

MealFactory::MealFactory() = default;
MealFactory::~MealFactory() = default;

void MealFactory::AddDatabase(const CString& path)
{
    // Opened into a local first, so a failed load leaves the kept database in place.
    auto database = std::make_shared<serialization::Database>(path);
    if (!database->IsValid())
        return;
    m_Database = database;
    const serialization::Array meals = m_Database->GetRoot().GetArray("meals");
    const int count = meals.Size();
    for (int index = 0; index < count; ++index)
        AddMeal(meals.GetObject(index));
}

void MealFactory::AddMeal(const serialization::Object& record)
{
    const Symbol id = record.Get<Symbol>("object_id");
    // An existing meal is never overwritten, so pointers handed out by GetMeal stay valid while
    // the factory lives.
    if (id == Symbol() || m_Meals.count(id))
        return;
    auto meal = std::make_unique<Meal>();
    meal->m_Id = id;
    meal->m_AlarmString = record.Get<Symbol>("alarm_string");
    meal->m_SaleReward = record.Get<int>("sale_reward", 0);
    meal->m_PlateTexture = record.Get<CString>("plate_texture");
    meal->m_TimeToCook = record.Get<int>("time_to_cook", 0);
    meal->m_Quality = record.Get<int>("quality", 0);
    meal->m_CookXP = record.Get<int>("cook_xp", 0);
    meal->m_FireSusceptibility = record.Get<int>("fire_susceptibility", 0);
    m_Meals.emplace(id, std::move(meal));
}

const Meal* MealFactory::GetMeal(const Symbol& id) const
{
    const auto found = m_Meals.find(id);
    return found == m_Meals.end() ? nullptr : found->second.get();
}

CString MealFactory::GetPlateTextureForAction(const Symbol& actionId) const
{
    const Action* action = ActionFactory::m_Instance ? ActionFactory::m_Instance->GetAction(actionId) : nullptr;
    if (!action || !m_Database)
        return CString();
    const serialization::Array entries = m_Database->GetRoot().GetArray("actions");
    const int count = entries.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = entries.GetObject(index);
        // Entry order matters: an entry for a parent action placed before one for its child also
        // answers for the child.
        if (!action->IsType(entry.Get<Symbol>("actionid")))
            continue;
        const serialization::Array textures = entry.GetArray("textures");
        vnstl::vector<CString> names;
        const int textureCount = textures.Size();
        for (int texture = 0; texture < textureCount; ++texture)
            names.push_back(textures.Get<CString>(texture));
        // The first matching entry decides even when it has no textures; later entries are not
        // tried.
        if (names.empty())
            return CString();
        // The slot is used directly as an index, so this relies on GetInt excluding its upper
        // bound: three names need slots 0 to 2.
        const int slot = Random::GetInt(0, int(names.size()));
        return names[size_t(slot)];
    }
    return CString();
}

} // namespace qf::app
