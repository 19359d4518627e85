// The meals that can be cooked, keyed by the meal's object type, and the
// plate textures that go with eating actions. Read once from the shipped
// meal data; the first definition of a meal wins.
#pragma once

#include "data/Meal.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class MealFactory {
public:
    MealFactory();
    ~MealFactory();
    MealFactory(const MealFactory&) = delete;
    MealFactory& operator=(const MealFactory&) = delete;

    // Loads the database at `path`; when it loads it becomes the kept meal
    // database and its "meals" are added in file order, else nothing changes.
    void AddDatabase(const CString& path);
    // Adds one meal record unless its identifier is empty or already present.
    void AddMeal(const serialization::Object& record);

    // The meal of `id`, or null.
    const Meal* GetMeal(const Symbol& id) const;
    // A random texture of the first "actions" entry that the action is (the
    // action or an ancestor); empty when the action is unknown, no entry
    // matches, the entry has no textures or no meal database loaded.
    CString GetPlateTextureForAction(const Symbol& action) const;

    // The game's meal table; null until the start-up creates it.
    static MealFactory* m_Instance;

private:
    vnstl::hash_map<Symbol, std::unique_ptr<Meal>> m_Meals;
    // Kept open: the plate textures are read from it on every request.
    std::shared_ptr<serialization::Database> m_Database;
};

} // namespace qf::app
