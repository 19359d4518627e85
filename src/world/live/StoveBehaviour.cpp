// How a stove sells the meal cooked on it, or burns.
#include "world/live/StoveBehaviour.h"

#include "data/MealFactory.h"
#include "game/Random.h"
#include "savegame/Inventory.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameProgress.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldview/ui/IconLayer.h"

#include <string>

namespace qf::app {

namespace {

// Settles what a finished meal brings: money, experience and perhaps a birthday cake for the
// inventory, or a fire. WillStartFire rolls the fire decision and keeps it in m_FireNext, and the
// next SellMeal with a known meal uses it up, so the roll has to come before the sale. The meal's
// id comes from the object's persistent values and its prices from MealFactory.
struct StoveSymbols {
    Symbol BirthdayCake { "OBJECT_MEAL_BIRTHDAYCAKE" };
    Symbol BirthdayCakeBaked { "OBJECT_MEAL_BIRTHDAYCAKE_BAKED" };
};

const StoveSymbols& StoveNames()
{
    static const StoveSymbols s_Names;
    return s_Names;
}

// Null without a factory or for the empty symbol, so SellMeal can treat both like a meal that has
// no definition.
const Meal* FindMeal(const Symbol& id)
{
    const MealFactory* meals = MealFactory::m_Instance;
    return meals != nullptr && id != Symbol() ? meals->GetMeal(id) : nullptr;
}

// The money and experience reason: the meal's name, shortened to its last
// 14 characters from 15 on.
std::wstring SaleReason(const Symbol& meal)
{
    const std::string name = meal.c_str();
    // A name of 20 characters is cut from index 20 - 14 = 6; one of 14 is kept whole.
    const std::string tail = name.size() >= 15 ? name.substr(name.size() - 14) : name;
    return L"Sell:" + std::wstring(tail.begin(), tail.end());
}

} // namespace

bool StoveBehaviour::DecideFire(const MapObject& object)
{
    return Tweaks::PYROMANIAC || Random::GetPercent() < object.GetTimeEventSusceptibility();
}

bool StoveBehaviour::WillStartFire()
{
    m_FireNext = DecideFire(m_Object);
    return m_FireNext;
}

void StoveBehaviour::SellMeal()
{
    const StoveSymbols& n = StoveNames();
    const Symbol meal = m_Object.GetPersistentValue("meal_made", Symbol());
    const Meal* definition = FindMeal(meal);
    if (definition == nullptr) {
        m_Object.ResetMealPersistence();
        return;
    }
    const bool fire = m_FireNext;
    // Cleared before it is acted on, so that one decision serves one sale.
    m_FireNext = false;
    if (fire) {
        m_Object.StartFire();
        m_Object.ResetMealPersistence();
        return;
    }
    float xp = float(definition->m_CookXP);
    float reward = float(definition->m_SaleReward);
    if (m_Object.GetPersistentValue("was_platinum", false)) {
        // Used up here, or the next meal would get the bonus too.
        m_Object.SetPersistentValue("was_platinum", false);
        xp *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        reward *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
    }
    MapObject::Point3 boxMin;
    MapObject::Point3 boxMax;
    m_Object.GetWorldBoundingBox(boxMin, boxMax);
    const MapObject::Point3 centre = m_Object.GetFootprint().GetCenterInWorldSpace();
    const MapObject::Point3 position(centre.getX(), boxMax.getY(), centre.getZ());
    const std::wstring reason = SaleReason(meal);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    IconLayer* icons = scene != nullptr ? scene->GetIconLayer() : nullptr;
    // Payments drop the fraction: a reward of 7 with a modifier of 1.5 makes 10.5 and pays 10. A
    // missing scene loses the floating value but not the money.
    if (reward > 0.0f) {
        if (save != nullptr)
            save->GetProgress().AdjustMoney(int(reward), reason);
        if (icons != nullptr)
            icons->AddMoneyEffect(&m_Object, position, int(reward), 0);
    }
    if (xp > 0.0f) {
        if (save != nullptr)
            save->GetProgress().AdjustMetascoreXP(int(xp), reason);
        if (icons != nullptr)
            icons->AddXPEffect(&m_Object, position, int(xp), 0);
    }
    if (meal == n.BirthdayCake && save != nullptr)
        save->GetInventory().AdjustQuantity(n.BirthdayCakeBaked, 1);
    m_Object.ResetMealPersistence();
}

} // namespace qf::app
