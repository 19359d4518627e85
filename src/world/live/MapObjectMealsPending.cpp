// The chance weight of timed mishaps, as far as meals need it: built with
// the context menu, which answers for every kind; the stove's meal answers
// here until then.
#include "world/live/MapObject.h"

#include "data/MealFactory.h"

namespace qf::app {

int MapObject::GetTimeEventSusceptibility()
{
    static const Symbol s_Stove("OBJECT_ABSTRACT_STOVE");
    if (!IsType(s_Stove) || MealFactory::m_Instance == nullptr)
        return 0;
    const Symbol meal = GetPersistentValue("meal_in_progress", Symbol());
    const Meal* definition = meal != Symbol() ? MealFactory::m_Instance->GetMeal(meal) : nullptr;
    return definition != nullptr ? definition->m_FireSusceptibility : 0;
}

} // namespace qf::app
