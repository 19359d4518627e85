// What a person earns and spends for the player: Zebcoins, lifestyle points
// and experience with their telemetry and floating values, and the rewards
// built on them (treasure, the cupcake, consumables, action costs, hobby
// levels and the celebration after an action).
#include "people/live/ZebMoney.h"

#include "people/live/ZebObject.h"

#include "data/DigReward.h"
#include "data/Meal.h"
#include "data/MealFactory.h"
#include "data/Triggers.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Hobby.h"
#include "goals/IGoalKeeper.h"
#include "goals/ui/ThumbnailRewardDialog.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "savegame/Buff.h"
#include "savegame/BuffKeeper.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace qf::app {

namespace {

// The refresh event the game layers take when a hobby's progress changes.
constexpr uint8_t kMoneyRefreshHobby = 2;
// The dialog of an object found as treasure.
constexpr const char* kMoneyTreasurePrizeLayout = "_parallel_goals_prize_unlocked";
constexpr const char* kMoneyTreasurePrizePack = "published/texturepacks_thumbnails/unlocks_mystery_box_prizes.m3g";
constexpr const char* kMoneyTreasurePrizeText = "STRING_MYSTERY_BOX_REWARD";
// A finder named by its target shows at most this many of the type's last
// characters.
constexpr size_t kMoneyFinderNameLength = 4;

// Null while no game layer exists. Callers test for it and then leave out the floating value only;
// the amounts themselves are changed regardless.
IconLayer* MoneyIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

// Where a floating value rises: over the person's head.
ZebObject::Point3 MoneyAbove(const ZebObject& person)
{
    const ZebObject::Point3 position = person.GetPos();
    return ZebObject::Point3(position.getX(), position.getY() + person.GetWorldBBHeight(), position.getZ());
}

// Null for an empty id, an unknown type or a missing factory, so callers need a single check for
// all three.
const ObjectType* MoneyObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetObjectType(id) : nullptr;
}

NotificationDirector* MoneyDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// Widens byte by byte and does not decode multi-byte text. The step through unsigned char keeps
// bytes above 127 positive: 0xE9 becomes 233 instead of a sign-extended value. Null gives an empty
// string.
std::wstring MoneyWide(const char* text)
{
    std::wstring wide;
    for (const char* at = text; at && *at; ++at)
        wide.push_back(wchar_t(static_cast<unsigned char>(*at)));
    return wide;
}

// A price times a tuning factor, truncated; a result outside the integers
// (a damaged tuning value) is held to them.
int MoneyTruncate(double value)
{
    // NaN has to go first: clamp would let it through, and converting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, since converting an out-of-range value to int is undefined.
    // 7.9 gives 7, -7.9 gives -7, and 3e10 gives INT_MAX.
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

void MoneyWatched(const ZebObject& person, const Symbol& watcher)
{
    if (IPlacedObjectScene* scene = person.GetPlacedObjectScene())
        scene->WatchedEvent(watcher);
}

// The name a treasure's telemetry gives its finder.
std::wstring MoneyFinderName(const ZebObject& person, const MapObject* target)
{
    // The person's own kind is asked before the target, so a cat that has a target is still
    // reported as a cat. Only a person of none of these kinds is named after its target, and one
    // without a target is the dog.
    if (person.IsType(Symbol(OBJECT_ABSTRACT_CAT)))
        return L"Cat";
    if (person.IsType(Symbol(OBJECT_ABSTRACT_GHOST)))
        return L"Ghost";
    if (person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH)))
        return L"Fish";
    if (target) {
        const Symbol type = target->GetType();
        const std::string name = type.IsEmpty() ? std::string() : std::string(type.c_str());
        // With a limit of 4, a type name of 10 characters is read from position 6; a name of 4 or
        // fewer is taken whole, because the subtraction would wrap below zero.
        const size_t start = name.size() > kMoneyFinderNameLength ? name.size() - kMoneyFinderNameLength : 0;
        return MoneyWide(name.c_str() + start);
    }
    return L"Dog";
}

// The found object joins the inventory and a dialog shows it.
void MoneyAwardObject(const Symbol& awardType, int amount)
{
    const ObjectType* type = MoneyObjectType(awardType);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!type || !save)
        return;
    // The inventory changes before the dialog is built, so a missing layout or notification
    // director costs the player the dialog but not the object.
    save->GetInventory().AdjustQuantity(type->GetID(), amount);
    const std::shared_ptr<ThumbnailRewardDialog> dialog =
        UILayoutFactory::CreateLayoutOfType<ThumbnailRewardDialog>(CString(kMoneyTreasurePrizeLayout));
    NotificationDirector* director = MoneyDirector();
    if (!dialog || !director)
        return;
    dialog->Setup(CString(kMoneyTreasurePrizePack), type->GetInventoryIconPath(), type->m_Description,
                  Symbol(kMoneyTreasurePrizeText));
    director->AddNotification(dialog);
}

void MoneyBuyItemSound(const ZebObject& person)
{
    sound::GameSoundManager::GetInstance().PlaySound(Symbol(SOUND_UI_GENERIC_BUYITEM), person.GetPos());
}

void MoneyBuyFailBox(SymbolConstant title, SymbolConstant text)
{
    MessageBox::CreateBuyFailMTX(CString("Action"), Symbol(title), Symbol(text), Symbol(SOUND_UI_MAINHUD_GOTOMTX),
                                 Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

} // namespace

// Keeps a reference only, so the person must outlive this helper.
ZebMoney::ZebMoney(ZebObject& person) : m_Person(person) {}

// ---- The three currencies ----

void ZebMoney::AdjustZebcoins(int amount, const std::wstring& reason)
{
    // Positive amounts earn and negative ones spend. Nothing here checks the balance: callers that
    // spend, such as BuyConsumableConfirmed, compare it first.
    if (amount == 0)
        return;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // An empty reason selects the route without telemetry. GetActionReason returns an empty
        // string when the person has no action, so such a change goes unlogged.
        if (reason.empty())
            save->AdjustMoneyNoTelemetry(amount);
        else
            save->GetProgress().AdjustMoney(amount, reason);
    }
    // Only an active person shows the floating value; the save above is changed either way.
    if (m_Person.m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddMoneyEffect(&m_Person, MoneyAbove(m_Person), amount, 0);
    }
}

void ZebMoney::AdjustLifestylePoints(int amount, const std::wstring& reason)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // The same choice as for Zebcoins: the reason decides whether the change is logged.
        if (reason.empty())
            save->AdjustLifestylePointsNoTelemetry(amount);
        else
            save->AdjustLifestylePoints(amount, reason);
    }
    if (m_Person.m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddLifeStylePointEffect(&m_Person, MoneyAbove(m_Person), amount, 0);
    }
}

void ZebMoney::AdjustXP(int amount, const std::wstring* reason)
{
    // Experience is only ever added here; zero and negative amounts are dropped without an effect.
    if (amount <= 0)
        return;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // The change is logged only with a reason and only for a person of the Zeb type. What a
        // pet or another actor earns still counts for the player, but without telemetry.
        if (reason && m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
            save->GetProgress().AdjustMetascoreXP(amount, *reason);
        else
            save->AdjustMetascoreXPNoTelemetry(amount);
    }
    if (m_Person.m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddXPEffect(&m_Person, MoneyAbove(m_Person), amount, 0);
    }
}

// Telemetry gets the tail of the action's name: the last kActionReasonLength characters, or the
// whole name when it is no longer than that. No action gives an empty string.
std::wstring ZebMoney::GetActionReason() const
{
    const Symbol id = m_Person.GetZebActionID();
    const std::string text = id.IsEmpty() ? std::string() : std::string(id.c_str());
    const size_t start = text.size() > kActionReasonLength ? text.size() - kActionReasonLength : 0;
    return MoneyWide(text.c_str() + start);
}

// ---- Treasure ----

void ZebMoney::AwardTreasure()
{
    // The dig timer starts again from the find.
    m_Person.m_RegularAutonomousActionTimer = 0;
    // Reported before the reward is worked out, so the find counts for watchers even when nothing
    // is awarded.
    MoneyWatched(m_Person, Symbol(WATCHERTYPE_FINDTREASURE));
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    MapObject* target = m_Person.GetZebActionArg1();
    int kind = DigReward::kAwardNone;
    int amount = 0;
    Symbol awardType;
    // The first find is a fixed amount of lifestyle points instead of a draw. Disabling the
    // tutorial in the same step makes this happen once per save; later finds go to DigReward.
    if (!save->IsTutorialDisabled(Symbol(EVENT_DOG_TUTE_REWARD))) {
        kind = DigReward::kAwardLifepoints;
        amount = Tweaks::DOG_DIG_TUTE_LP_COUNT;
        save->DisableTutorial(Symbol(EVENT_DOG_TUTE_REWARD));
    } else if (DigReward* rewards = DigReward::m_Instance) {
        // When a Zeb finds the treasure at a target, the target's type decides the reward. Any
        // other finder, or a Zeb without a target, is judged by its own type.
        const IObjectType* type = m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && target ? target->GetObjectType()
                                                                                : m_Person.GetObjectType();
        // CalculateReward returns the kind and fills amount and awardType through its references.
        // Without a type the kind stays kAwardNone and the check below ends the award.
        if (type)
            kind = rewards->CalculateReward(type, type->GetQuality(), amount, awardType);
    }
    if (amount <= 0 || kind == DigReward::kAwardNone)
        return;

    std::wstring reason = L"{1} Treasure:{0}";
    // The amount goes in before the name, so nothing in the name can be mistaken for its
    // placeholder. Both placeholders are in the literal above, so find always succeeds. A cat
    // finding 25 gives "Cat Treasure:25".
    reason.replace(reason.find(L"{0}"), 3, std::to_wstring(amount));
    reason.replace(reason.find(L"{1}"), 3, MoneyFinderName(m_Person, target));
    switch (kind) {
    case DigReward::kAwardZebcoins:
        AdjustZebcoins(amount, reason);
        break;
    case DigReward::kAwardLifepoints:
        AdjustLifestylePoints(amount, reason);
        // Watchers hear of this find twice: once with the finder's type as a condition, once
        // without. This comes on top of the general find event sent at the start.
        if (IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene())
            scene->WatchedConditionalEvent(Symbol(WATCHERTYPE_FINDTREASURE_LP), m_Person.GetType());
        MoneyWatched(m_Person, Symbol(WATCHERTYPE_FINDTREASURE_LP));
        break;
    case DigReward::kAwardXP:
        m_Person.AdjustXP(amount, &reason);
        break;
    case DigReward::kAwardObject:
        MoneyAwardObject(awardType, amount);
        break;
    default:
        break;
    }
}

// ---- The cupcake ----

bool ZebMoney::CanCupcake() const
{
    // Needs a save, a record and enough lifestyle points. A balance equal to the cost suffices,
    // and a mood exactly at CUPCAKE_MAX_MOOD still allows it; only a higher one refuses.
    ZebRecord* const record = m_Person.GetZebRecord();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save && record && save->GetLifestylePoints() >= Tweaks::CUPCAKE_LIFEPOINTS_COST &&
           !(record->GetMotiveAverage() > float(Tweaks::CUPCAKE_MAX_MOOD));
}

bool ZebMoney::Cupcake()
{
    ZebRecord* const record = m_Person.GetZebRecord();
    ISceneGame* const scene = m_Person.GetScene();
    // This check also proves that the record exists, which is why it is used below without a test
    // of its own. Nothing has been changed yet when it refuses.
    if (!CanCupcake())
        return false;
    AdjustLifestylePoints(-Tweaks::CUPCAKE_LIFEPOINTS_COST, L"Cupcake");
    BuffKeeper& buffs = record->GetBuffKeeper();
    // The custom effects are switched off while the list still names the buffs; after ClearBuffs
    // there would be no ids left to go by.
    for (const Buff* buff : buffs.GetBuffs())
        m_Person.DeactivateBuffCustomEffects(buff->m_ID);
    buffs.ClearBuffs();
    if (m_Person.GetZebActionID() == Symbol(ACTION_LEAVEAREA) && m_Person.IsHousebound())
        m_Person.FailZebPhase(false);
    record->SetMotivesMax();
    // The scene is optional: without one the cupcake still works and only the goal event is left
    // out.
    if (scene)
        scene->CompleteEvent(Symbol(GOAL_USECUPCAKE), nullptr);
    MoneyWatched(m_Person, Symbol(WATCHERTYPE_CUPCAKE));
    // The reaction is queued only for an idle person; a busy one carries on with what it is doing.
    if (!m_Person.IsBusy())
        m_Person.QueueZebAction(Symbol(ACTION_PERSONALITY), nullptr, Tile::NotSet, Symbol(), -1);
    return true;
}

// ---- Consumables ----

void ZebMoney::BuyConsumableConfirmed(bool confirmed)
{
    // The answer comes from a dialog, and the person may have moved on by then. Unless it is still
    // waiting in the consumable phase, the answer is dropped and nothing is charged.
    if (m_Person.GetZebPhaseID() != Symbol(PHASE_USECONSUMABLE) || m_Person.m_ZebState != Symbol(ZEB_STATE_WAIT))
        return;
    if (!confirmed) {
        m_Person.FailZebPhase(false);
        return;
    }
    const ObjectType* type = MoneyObjectType(m_Person.GetZebPhase().GetObjectType());
    // Without a known type there is no price to charge, so the phase fails and the item is not
    // given away.
    if (!type) {
        m_Person.FailZebPhase(false);
        return;
    }
    const CurrencyValue price = type->m_Price.GetCost(false);
    const int zebcoins = price.m_Zebcoins;
    const int lifestylePoints = price.m_LifestylePoints;
    const std::wstring reason = GetActionReason();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save both balances count as 0, so anything with a price is refused.
    const int money = save ? save->GetMoney() : 0;
    const int points = save ? save->GetLifestylePoints() : 0;
    // A purchase the player cannot pay for is refused: the person does not
    // use what was not paid for.
    bool paid = true;
    // Zebcoins are tried first, then lifestyle points, and only one of them is charged. At a price
    // of 100 coins and 5 points, a player with 60 coins and 8 points pays 5 points.
    if (zebcoins >= 1 && money >= zebcoins) {
        AdjustZebcoins(-zebcoins, reason);
        MoneyBuyItemSound(m_Person);
    } else if (lifestylePoints >= 1 && points >= lifestylePoints) {
        AdjustLifestylePoints(-lifestylePoints, reason);
        MoneyBuyItemSound(m_Person);
    } else if (lifestylePoints != 0) {
        // Neither currency sufficed. An item that has a points price shows the points message,
        // even if it has a coin price too; the coin message is left for items priced in coins
        // alone. An item with both prices at 0 reaches neither branch, stays paid and is free.
        MoneyBuyFailBox(STRING_NOT_ENOUGH_LSP_TITLE, STRING_NOT_ENOUGH_LSP_STORE);
        paid = false;
    } else if (zebcoins != 0) {
        MoneyBuyFailBox(STRING_NOT_ENOUGH_ZEBCOINS_TITLE, STRING_NOT_ENOUGH_ZEBCOANS_BUY);
        paid = false;
    }
    // The phase ends or fails only after the payment is settled, since GetActionReason and the
    // phase's object type depend on the action still being current.
    if (paid)
        m_Person.EndZebPhase(false);
    else
        m_Person.FailZebPhase(false);
    // Asked for after both outcomes, once the balance and the phase have been changed.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

// ---- Costs ----

int ZebMoney::GetZebcoanCostForAction(const Symbol& action) const
{
    ZebRecord* const record = m_Person.GetZebRecord();
    const ActionData* data = m_Person.GetCurrentActionData();
    // What m_Arg4 holds depends on the action: an object type's id for a proposal or planting, a
    // meal's id for cooking. Without action data it is empty and these costs come out as 0.
    const Symbol arg = data ? data->m_Arg4 : Symbol();
    int cost = 0;
    if (action == Symbol(ACTION_PROPOSEMARRIAGE) || action == Symbol(ACTION_PLANT)) {
        const ObjectType* type = MoneyObjectType(arg);
        cost = type ? type->m_Price.GetCost(false).m_Zebcoins : 0;
        // Planting from home adds the ingredient fee, and the fraction is dropped. With a factor
        // of 1.5, a price of 15 becomes 22.5 and then 22.
        if (action == Symbol(ACTION_PLANT))
            cost = MoneyTruncate(double(float(cost) * float(Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE)));
    } else if (action == Symbol(ACTION_MAKEMEAL)) {
        const MealFactory* meals = MealFactory::m_Instance;
        const Meal* meal = meals && !arg.IsEmpty() ? meals->GetMeal(arg) : nullptr;
        int lifestylePoints = 0;
        // Fills cost with the fee already included, so it must not be applied again here. It
        // leaves cost at the 0 set above if the meal has no object type. The price in lifestyle
        // points is not part of this method's answer.
        GetMealCost(meal, cost, lifestylePoints);
    } else if (action == Symbol(ACTION_CLUB_ORDERDRINK)) {
        const ActionFactory* factory = ActionFactory::GetInstance();
        const Action* definition = factory && !action.IsEmpty() ? factory->GetAction(action) : nullptr;
        const int index = definition ? definition->GetPhasePosition(Symbol(PHASE_CHECKMONEY)) : -1;
        // The drink's price stands in the action's money-checking phase and is returned as it is,
        // without the person's price modifier. A missing definition also gives index -1, so this
        // test guards the pointer as well.
        return index < 0 ? 0 : definition->GetPhase(index).GetZebcoinPrice();
    } else {
        return 0;
    }
    // The person's modifier is applied last, to a cost already truncated once, and the result is
    // truncated again. A modifier that halves 22.5, held as 22, gives 11.
    if (record)
        return MoneyTruncate(double(record->PriceModifier(action, float(cost))));
    return cost;
}

// Both results come back through the references. Zero for both means there is nothing to pay,
// either because no meal was given or because the inventory already holds one.
void ZebMoney::GetMealCost(const Meal* meal, int& money, int& lifestylePoints) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!meal || (save && save->GetInventory().GetQuantity(meal->m_Id) > 0)) {
        money = 0;
        lifestylePoints = 0;
        return;
    }
    const ObjectType* type = MoneyObjectType(meal->m_Id);
    // The references are left untouched here, so callers must set them to a sensible value
    // beforehand, as GetZebcoanCostForAction does with 0.
    if (!type)
        return;
    const CurrencyValue price = type->m_Price.GetCost(false);
    // The fee raises the Zebcoin price only; the price in lifestyle points is passed on unchanged.
    money = MoneyTruncate(double(float(price.m_Zebcoins) * float(Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE)));
    lifestylePoints = price.m_LifestylePoints;
}

const char* ZebMoney::GetMealIcon(const Symbol& meal)
{
    // An unknown or empty meal gives an empty path, not null, so the result can be used as a
    // string without a test.
    const ObjectType* type = MoneyObjectType(meal);
    return type ? type->GetInventoryIconPath().c_str() : "";
}

// ---- Hobbies ----

float ZebMoney::GetSkillIncreaseFactor() const
{
    const Action* action = m_Person.GetAction();
    if (!action)
        return 0.0f;
    // An action that does not name the factor yields 0, the same as having no action at all.
    const serialization::Object extra = action->FindExtraWithKey("skill_increase_factor");
    return extra.IsValid() ? extra.Get<float>("skill_increase_factor", 0.0f) : 0.0f;
}

bool ZebMoney::IsHobbyTraining() const
{
    const Action* action = m_Person.GetAction();
    const CareerFactory* careers = CareerFactory::GetInstance();
    // Learning alone is not enough: the subject must be one the career data knows as a hobby, so
    // learning something else does not count as hobby training.
    return action && careers && !action->GetLearning().IsEmpty() && careers->GetHobby(action->GetLearning());
}

bool ZebMoney::HasHobbyWaitIcon() const
{
    // The action data is tested first, so the phase is looked at only while an action is current.
    return m_Person.GetCurrentActionData() && m_Person.GetZebPhase().LookupExtra<bool>("show_hobby_ready_icon", false);
}

void ZebMoney::HandleHobbySkillIncrease(const Symbol& hobby, float amount)
{
    ZebRecord* const record = m_Person.GetZebRecord();
    if (amount == 0.0f || !record || hobby.IsEmpty())
        return;
    // The next state names its own hobby, and everything below uses that name instead of the
    // parameter.
    const Hobby::NextState next = record->GetCurrentHobby().GetNextState(hobby, amount, 1.0f);
    record->SetCurrentHobby(next.m_Hobby);
    Hobby entry = record->GetHobby(next.m_Hobby);
    // Measured before ApplyState, while entry still holds the old progress. A level-up starts the
    // progress again, so a whole level is added back: from 0.9 to 0.1 with a level gained is 0.1 -
    // 0.9 + 1 = 0.2.
    const float gain = next.m_Progress - entry.GetProgress() + (next.m_LevelledUp ? 1.0f : 0.0f);
    entry.ApplyState(next);
    // Called after ApplyState, because it reads the level reached from this entry.
    if (next.m_LevelledUp)
        OnHobbyLevelIncrease(entry);
    record->SetSkillRateFactor(0.0f);
    if (GameLayer* layer = GameLayer::GetInstance())
        layer->SendEventToGameLayers(RefreshEvent(kMoneyRefreshHobby));
    // A loss of progress still refreshes the game layers above but raises no floating value.
    if (gain > 0.0f && m_Person.m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddHobbySkillEffect(&m_Person, MoneyAbove(m_Person), gain, 0);
    }
}

void ZebMoney::OnHobbyLevelIncrease(const Hobby& hobby)
{
    const Symbol id = hobby.GetID();
    // The dialog and the goal check come before the career lookup, so they happen even for a hobby
    // the data does not know.
    if (NotificationDirector* director = MoneyDirector())
        director->AddCareerPromotionDialog(&m_Person, id);
    if (IGoalKeeper* keeper = IGoalKeeper::GetCurrent())
        keeper->CheckSpecialGoalTypeComplete(CareerOrHobbyLevel);
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* career = careers && !id.IsEmpty() ? careers->GetHobby(id) : nullptr;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // A hobby the data no longer knows has no levels to reward.
    if (!career || !save)
        return;
    // Serves twice: as the name in the level-up telemetry and as the reason logged with the
    // fallback rewards below.
    const std::wstring careerId = MoneyWide(career->GetID().c_str());
    const int level = hobby.GetCurrentLevel();
    save->GetTelemetry().LogCareerLevelUpTelemetry(careerId, level);
    const CareerLevel reached = career->GetLevel(level);
    const Symbol unlock = reached.GetUnlockEvent();
    // A level without an unlock event gives nothing more; its fallback rewards are not looked at.
    if (unlock.IsEmpty())
        return;
    Triggers& triggers = Triggers::Get();
    // The first time, the reward is the unlock itself, recorded permanently. The fallbacks below
    // are paid only when the event had already been triggered, in place of an unlock that would
    // change nothing.
    if (!triggers.IsTriggered(unlock, Triggers::s_empty)) {
        triggers.AddPermanent(unlock);
        return;
    }
    // Each fallback is tested on its own, so a level can pay several of them. They go straight to
    // the save and not through this class's Adjust methods, so no values float over the person.
    if (reached.GetUnlockXPFallback() >= 1)
        save->GetProgress().AdjustMetascoreXP(reached.GetUnlockXPFallback(), careerId);
    if (reached.GetUnlockTVFallback() > 0)
        save->GetBuildings().AdjustTownmapValue(reached.GetUnlockTVFallback());
    if (reached.GetUnlockLPFallback() > 0)
        save->AdjustLifestylePoints(reached.GetUnlockLPFallback(), careerId);
    if (reached.GetUnlockZebcoinsFallback() > 0)
        save->GetProgress().AdjustMoney(reached.GetUnlockZebcoinsFallback(), careerId);
}

// ---- Celebration and small effects ----

Symbol ZebMoney::GetActionCompleteCelebration(bool cancelled, MapObject*& target)
{
    // Cleared first, so the caller never reads an old target. It is set only when the action names
    // its own celebration.
    target = nullptr;
    const Action* action = m_Person.GetAction();
    const ActionData* data = m_Person.GetCurrentActionData();
    Symbol celebration;
    // The general celebration needs a significant action that was not cancelled and is not marked
    // Extrinsic. The steps below may replace it or take it away.
    if (m_Person.DoingSignificantAction() && !cancelled && !(action && action->HasFlag(Action::Extrinsic)))
        celebration = Symbol(ACTION_COMPLETE);
    if (!celebration.IsEmpty() && m_Person.IsAdult() && data) {
        const auto has = [data](SymbolConstant event) {
            return std::find(data->m_Events.begin(), data->m_Events.end(), Symbol(event)) != data->m_Events.end();
        };
        // An adult reacts more personally if the action changed a relationship or brought the
        // platinum buff. Both are looked for in the events gathered by the action, and this only
        // replaces a celebration already granted above.
        if (has(EVENT_RELATIONSHIP_CHANGED) || has(BUFF_PLATINUM))
            celebration = Symbol(ACTION_PERSONALITY);
    }
    // These people get no general celebration, whatever was chosen so far. The order matters: the
    // action's own celebration is read after this and is not held back by it.
    if (m_Person.IsType(Symbol(OBJECT_INFANT)) || m_Person.GetShellAction() ||
        m_Person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) || m_Person.IsInPool())
        celebration = Symbol();
    if (!cancelled && action) {
        const serialization::Object extra = action->FindExtraWithKey("celebrate_action");
        const Symbol own = extra.IsValid() ? extra.Get<Symbol>("celebrate_action", Symbol()) : Symbol();
        if (!own.IsEmpty()) {
            // Only this celebration is aimed at something: the object or person the action was
            // directed at, or null without action data.
            target = data ? data->m_Arg1.get() : nullptr;
            return own;
        }
    }
    return celebration;
}

void ZebMoney::DisplayActionEffect(bool cancelled)
{
    if (!m_Person.m_Active)
        return;
    // The person's icons are optional here as elsewhere; an inactive person has already been
    // turned away and shows neither effect.
    IconLayer* icons = MoneyIcons();
    if (!icons)
        return;
    if (cancelled)
        icons->AddCancelActionEffect(&m_Person);
    else
        icons->AddQuickCompleteEffect(&m_Person);
}

void ZebMoney::SpawnTransientEffect(const Symbol& type, const Symbol& locator)
{
    IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene();
    if (!scene || type.IsEmpty())
        return;
    const float angle = m_Person.GetFacingAngle();
    // The object is created with the nearest facing the grid knows, because CreateObject takes a
    // facing and not an angle. The exact angle is put back below, so an effect for 100.4 is not
    // left turned to the nearest grid step.
    const int facing = Facing::RotationToFacing(Facing::ClosestRotationTo(int(std::lround(angle))));
    // An effect is never saved and claims no tiles.
    MapObject* effect = scene->CreateObject(type, m_Person.GetPos(), facing, Symbol(), ObjectRecord(), false);
    if (!effect)
        return;
    effect->SetOverrideFacingAngle(angle);
    // The effect starts at the person's position and moves to the locator only if one is named and
    // the person has a model; otherwise it stays where it was created.
    if (!locator.IsEmpty()) {
        if (Model* model = m_Person.GetModel())
            effect->SetPos(model->GetLocatorPos(int32_t(int(locator)), true));
    }
}

// ---- The person's money operations ----

void ZebObject::AdjustZebcoins(int amount, const std::wstring& reason) { m_Money->AdjustZebcoins(amount, reason); }
// These operations hold no logic of their own: the person passes each call to its ZebMoney, which
// reads and changes the person in turn. A change of behaviour belongs there.
void ZebObject::AdjustLifestylePoints(int amount, const std::wstring& reason)
{
    m_Money->AdjustLifestylePoints(amount, reason);
}
void ZebObject::AdjustXP(int amount, const std::wstring* reason) { m_Money->AdjustXP(amount, reason); }
void ZebObject::AwardTreasure() { m_Money->AwardTreasure(); }
bool ZebObject::CanCupcake() const { return m_Money->CanCupcake(); }
bool ZebObject::Cupcake() { return m_Money->Cupcake(); }
void ZebObject::BuyConsumableConfirmed(bool confirmed) { m_Money->BuyConsumableConfirmed(confirmed); }
int ZebObject::GetZebcoanCostForAction(const Symbol& action) const { return m_Money->GetZebcoanCostForAction(action); }
void ZebObject::GetMealCost(const Meal* meal, int& money, int& lifestylePoints) const
{
    m_Money->GetMealCost(meal, money, lifestylePoints);
}
// Goes to the class and not to m_Money, since a meal's icon does not depend on a person.
const char* ZebObject::GetMealIcon(const Symbol& meal) { return ZebMoney::GetMealIcon(meal); }
float ZebObject::GetSkillIncreaseFactor() const { return m_Money->GetSkillIncreaseFactor(); }
bool ZebObject::IsHobbyTraining() const { return m_Money->IsHobbyTraining(); }
bool ZebObject::HasHobbyWaitIcon() const { return m_Money->HasHobbyWaitIcon(); }
void ZebObject::HandleHobbySkillIncrease(const Symbol& hobby, float amount)
{
    m_Money->HandleHobbySkillIncrease(hobby, amount);
}
// The target reference is passed straight through, so it is always written, with null when there
// is nothing to aim at.
Symbol ZebObject::GetActionCompleteCelebration(bool cancelled, MapObject*& target)
{
    return m_Money->GetActionCompleteCelebration(cancelled, target);
}
void ZebObject::DisplayActionEffect(bool cancelled) { m_Money->DisplayActionEffect(cancelled); }
void ZebObject::SpawnTransientEffect(const Symbol& type, const Symbol& locator)
{
    m_Money->SpawnTransientEffect(type, locator);
}

} // namespace qf::app
