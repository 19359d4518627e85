// Meals cooked on an object (kept in its save and shown ready; a stove's
// sale and fire decision are the stove's behaviour), and fire and its
// putting out, which any object may catch.
#include "world/live/MapObject.h"

#include "microedition/m3g/Node.h"
#include "notifications/IMessageBoxes.h"
#include "people/IZebObject.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGamePurchases.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/StoveBehaviour.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

namespace qf::app {

namespace {

// Tracks a meal and a fire on a placed object through its persistent values, with the icon layer,
// smoke and flames showing that state. SetMealPersistence records a meal as it is put on,
// SetMealCooked marks it ready, and ResetMealPersistence clears it all. The fire risk is read back
// from "meal_in_progress", so that value has to be stored before the risk is asked for. Selling
// and the kept fire decision go to StoveBehaviour where the object has one. A fire lives both in
// "burning" and in m_OnFire, and StartFire and PutOutFire change the two together with the scene's
// list.
struct MealSymbols {
    Symbol FxSmoke { "FX_SMOKE" };
    Symbol FxFire { "FX_FIRE" };
    Symbol UserIdFlame { "USERID_NODE_FLAME" };
    Symbol SoundOvenOnFire { "SOUND_OBJECTS_OVENONFIRE" };
    Symbol SoundSelect { "SOUND_UI_GENERIC_SELECTITEM" };
    Symbol TutorialMealFire { "TUTORIAL_MEAL_FIRE" };
    Symbol ConsumableRefund { "CONSUMABLE_REFUND" };
    Symbol RiskTitle { "STRING_FIRST_RISKREWARD_BAKED_GOOD_TITLE" };
    Symbol RiskText { "STRING_FIRST_RISKREWARD_BAKED_GOOD" };
    Symbol GoneTitle { "STRING_CONSUMABLES_GONE_TITLE" };
    Symbol GoneText { "STRING_CONSUMABLES_GONE" };
};

const MealSymbols& MealNames()
{
    static const MealSymbols names;
    return names;
}

} // namespace

void MapObject::SetMealPersistence(const Symbol& meal, bool platinum)
{
    const MealSymbols& n = MealNames();
    SetPersistentValue("meal_in_progress", meal);
    SetPersistentValue("was_platinum", platinum);
    // Must come after the meal is stored: the risk looked up in here is that of
    // "meal_in_progress".
    ExplainFirstRiskOrRefund(n.TutorialMealFire, n.RiskTitle, n.RiskText);
}

void MapObject::ExplainFirstRiskOrRefund(const Symbol& riskTutorial, const Symbol& riskTitle, const Symbol& riskText)
{
    const MealSymbols& n = MealNames();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save == nullptr)
        return;
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    // A meal with risk 0, or a risk already explained, falls through to the refund check, so one
    // call does at most one of the two.
    if (GetTimeEventSusceptibility() >= 1 && !save->IsTutorialDisabled(riskTutorial)) {
        if (boxes != nullptr)
            boxes->ShowMessage(riskTitle, riskText, n.SoundSelect);
        // The flag is set even when no message box could be shown, so the explanation is not tried
        // again.
        save->DisableTutorial(riskTutorial);
    } else if (!save->IsTutorialDisabled(n.ConsumableRefund)) {
        // RefundConsumables stands before the null test on purpose: the refund is made even where
        // no box can report it.
        if (save->GetPurchases().RefundConsumables() && boxes != nullptr)
            boxes->ShowMessage(n.GoneTitle, n.GoneText, n.SoundSelect);
        save->DisableTutorial(n.ConsumableRefund);
    }
}

void MapObject::SetMealCooked(const Symbol& meal)
{
    const MealSymbols& n = MealNames();
    SetPersistentValue("meal_made", meal);
    // Stored again so that a meal cooked without SetMealPersistence, as after a reset, still has
    // its risk for the smoke test below.
    SetPersistentValue("meal_in_progress", meal);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (IconLayer* icons = scene != nullptr ? scene->GetIconLayer() : nullptr)
        icons->AddMealReadyEffect(this, IZebObject::GetMealIcon(meal));
    // Without the HasFX test a second call for the same meal would add a second smoke.
    if (GetTimeEventSusceptibility() > 0 && m_Model != nullptr && !HasFX(n.FxSmoke))
        AddParticleFXOnNode(::m3g::m3g_cast<::m3g::Group>(m_Model->GetNode()), n.FxSmoke, CString("smoke_oven.bin"),
                            6.0f);
}

void MapObject::ResetMealPersistence()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (IconLayer* icons = scene != nullptr ? scene->GetIconLayer() : nullptr)
        icons->RemoveMapObjectEffect(this);
    // The empty symbol means no meal, which brings the susceptibility back to 0.
    SetPersistentValue("meal_made", Symbol());
    SetPersistentValue("meal_in_progress", Symbol());
    SetPersistentValue("was_platinum", false);
    SetPersistentValue("gardening_bonus", false);
    RemoveFX(MealNames().FxSmoke);
    // A fire decided for this meal must not carry over to the next one.
    if (StoveBehaviour* stove = GetBehaviour<StoveBehaviour>())
        stove->ForgetFire();
}

void MapObject::SellMealFromStove()
{
    // Only a stove sells; any other object's meal is forgotten.
    if (StoveBehaviour* stove = GetBehaviour<StoveBehaviour>())
        stove->SellMeal();
    else
        ResetMealPersistence();
}

bool MapObject::StoveCanStartFire()
{
    // PYROMANIAC lets even a meal with susceptibility 0 burn.
    return GetTimeEventSusceptibility() > 0 || Tweaks::PYROMANIAC;
}

bool MapObject::StoveWillStartFire()
{
    if (StoveBehaviour* stove = GetBehaviour<StoveBehaviour>())
        return stove->WillStartFire();
    return StoveBehaviour::DecideFire(*this);
}

void MapObject::StartFire()
{
    const MealSymbols& n = MealNames();
    // Keeps a second call from adding the flames, and the object to the scene's list, twice.
    if (m_OnFire)
        return;
    PlaySound(n.SoundOvenOnFire);
    AddParticleFXOnUserID(n.UserIdFlame, n.FxFire, CString("fire_oven.bin"), 3.0f);
    SetPersistentValue("burning", true);
    m_OnFire = true;
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->AddBurningObject(*this);
}

void MapObject::PutOutFire()
{
    // An object without a save record burns only in memory.
    if (!GetPersistentValue("burning", false) && !m_OnFire)
        return;
    StopSound();
    RemoveFX(MealNames().FxFire);
    SetPersistentValue("burning", false);
    m_OnFire = false;
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->RemoveBurningObject(*this);
}

} // namespace qf::app
