// What a person earns and spends for the player: Zebcoins, lifestyle points
// and experience with their telemetry and floating values, and the rewards
// built on them (treasure, the cupcake, consumables, action costs, hobby
// levels and the celebration after an action).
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
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

void MoneyWatched(const Symbol& watcher)
{
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->WatchedEvent(watcher);
}

// The name a treasure's telemetry gives its finder.
std::wstring MoneyFinderName(const ZebObject& person, const MapObject* target)
{
    if (person.IsType(Symbol(OBJECT_ABSTRACT_CAT)))
        return L"Cat";
    if (person.IsType(Symbol(OBJECT_ABSTRACT_GHOST)))
        return L"Ghost";
    if (person.IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH)))
        return L"Fish";
    if (target) {
        const Symbol type = target->GetType();
        const std::string name = type.IsEmpty() ? std::string() : std::string(type.c_str());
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
    save->GetInventory().AdjustQuantity(type->GetID(), amount);
    const std::shared_ptr<ThumbnailRewardDialog> dialog =
        UILayoutFactory::CreateLayoutOfType<ThumbnailRewardDialog>(CString(kMoneyTreasurePrizeLayout));
    NotificationDirector* director = MoneyDirector();
    if (!dialog || !director)
        return;
    dialog->Setup(CString(kMoneyTreasurePrizePack), type->GetInventoryIconPath(), type->m_Description,
                  Symbol(kMoneyTreasurePrizeText));
    director->Add({"ThumbnailRewardDialog", NotificationDirector::kTypeDialog, kMoneyTreasurePrizeLayout, {}, {},
                   dialog});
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

// ---- The three currencies ----

void ZebObject::AdjustZebcoins(int amount, const std::wstring& reason)
{
    if (amount == 0)
        return;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        if (reason.empty())
            save->AdjustMoneyNoTelemetry(amount);
        else
            save->GetProgress().AdjustMoney(amount, reason);
    }
    if (m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddMoneyEffect(this, MoneyAbove(*this), amount, 0);
    }
}

void ZebObject::AdjustLifestylePoints(int amount, const std::wstring& reason)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        if (reason.empty())
            save->AdjustLifestylePointsNoTelemetry(amount);
        else
            save->AdjustLifestylePoints(amount, reason);
    }
    if (m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddLifeStylePointEffect(this, MoneyAbove(*this), amount, 0);
    }
}

void ZebObject::AdjustXP(int amount, const std::wstring* reason)
{
    if (amount <= 0)
        return;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        if (reason && IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
            save->GetProgress().AdjustMetascoreXP(amount, *reason);
        else
            save->AdjustMetascoreXPNoTelemetry(amount);
    }
    if (m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddXPEffect(this, MoneyAbove(*this), amount, 0);
    }
}

std::wstring ZebObject::GetActionReason() const
{
    const Symbol id = GetZebActionID();
    const std::string text = id.IsEmpty() ? std::string() : std::string(id.c_str());
    const size_t start = text.size() > kActionReasonLength ? text.size() - kActionReasonLength : 0;
    return MoneyWide(text.c_str() + start);
}

// ---- Treasure ----

void ZebObject::AwardTreasure()
{
    // The dig timer starts again from the find.
    m_RegularAutonomousActionTimer = 0;
    MoneyWatched(Symbol(WATCHERTYPE_FINDTREASURE));
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    MapObject* target = GetZebActionArg1();
    int kind = DigReward::kAwardNone;
    int amount = 0;
    Symbol awardType;
    if (!save->IsTutorialDisabled(Symbol(EVENT_DOG_TUTE_REWARD))) {
        kind = DigReward::kAwardLifepoints;
        amount = Tweaks::DOG_DIG_TUTE_LP_COUNT;
        save->DisableTutorial(Symbol(EVENT_DOG_TUTE_REWARD));
    } else if (DigReward* rewards = DigReward::m_Instance) {
        const IObjectType* type = IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && target ? target->GetObjectType()
                                                                                : GetObjectType();
        if (type)
            kind = rewards->CalculateReward(type, type->GetQuality(), amount, awardType);
    }
    if (amount <= 0 || kind == DigReward::kAwardNone)
        return;

    std::wstring reason = L"{1} Treasure:{0}";
    reason.replace(reason.find(L"{0}"), 3, std::to_wstring(amount));
    reason.replace(reason.find(L"{1}"), 3, MoneyFinderName(*this, target));
    switch (kind) {
    case DigReward::kAwardZebcoins:
        AdjustZebcoins(amount, reason);
        break;
    case DigReward::kAwardLifepoints:
        AdjustLifestylePoints(amount, reason);
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
            scene->WatchedConditionalEvent(Symbol(WATCHERTYPE_FINDTREASURE_LP), GetType());
        MoneyWatched(Symbol(WATCHERTYPE_FINDTREASURE_LP));
        break;
    case DigReward::kAwardXP:
        AdjustXP(amount, &reason);
        break;
    case DigReward::kAwardObject:
        MoneyAwardObject(awardType, amount);
        break;
    default:
        break;
    }
}

// ---- The cupcake ----

bool ZebObject::CanCupcake() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save && m_ZebRecord && save->GetLifestylePoints() >= Tweaks::CUPCAKE_LIFEPOINTS_COST &&
           !(m_ZebRecord->GetMotiveAverage() > float(Tweaks::CUPCAKE_MAX_MOOD));
}

bool ZebObject::Cupcake()
{
    if (!CanCupcake())
        return false;
    AdjustLifestylePoints(-Tweaks::CUPCAKE_LIFEPOINTS_COST, L"Cupcake");
    BuffKeeper& buffs = m_ZebRecord->GetBuffKeeper();
    for (const Buff* buff : buffs.GetBuffs())
        DeactivateBuffCustomEffects(buff->m_ID);
    buffs.ClearBuffs();
    if (GetZebActionID() == Symbol(ACTION_LEAVEAREA) && IsHousebound())
        FailZebPhase(false);
    m_ZebRecord->SetMotivesMax();
    if (m_Scene)
        m_Scene->CompleteEvent(Symbol(GOAL_USECUPCAKE), nullptr);
    MoneyWatched(Symbol(WATCHERTYPE_CUPCAKE));
    if (!IsBusy())
        QueueZebAction(Symbol(ACTION_PERSONALITY), nullptr, Tile::NotSet, Symbol(), -1);
    return true;
}

// ---- Consumables ----

void ZebObject::BuyConsumableConfirmed(bool confirmed)
{
    if (GetZebPhaseID() != Symbol(PHASE_USECONSUMABLE) || m_ZebState != Symbol(ZEB_STATE_WAIT))
        return;
    if (!confirmed) {
        FailZebPhase(false);
        return;
    }
    const ObjectType* type = MoneyObjectType(GetZebPhase().GetObjectType());
    if (!type) {
        FailZebPhase(false);
        return;
    }
    const CurrencyValue price = type->m_Price.GetCost(false);
    const int zebcoins = price.m_Zebcoins;
    const int lifestylePoints = price.m_LifestylePoints;
    const std::wstring reason = GetActionReason();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int money = save ? save->GetMoney() : 0;
    const int points = save ? save->GetLifestylePoints() : 0;
    // A purchase the player cannot pay for is refused: the person does not
    // use what was not paid for.
    bool paid = true;
    if (zebcoins >= 1 && money >= zebcoins) {
        AdjustZebcoins(-zebcoins, reason);
        MoneyBuyItemSound(*this);
    } else if (lifestylePoints >= 1 && points >= lifestylePoints) {
        AdjustLifestylePoints(-lifestylePoints, reason);
        MoneyBuyItemSound(*this);
    } else if (lifestylePoints != 0) {
        MoneyBuyFailBox(STRING_NOT_ENOUGH_LSP_TITLE, STRING_NOT_ENOUGH_LSP_STORE);
        paid = false;
    } else if (zebcoins != 0) {
        MoneyBuyFailBox(STRING_NOT_ENOUGH_ZEBCOINS_TITLE, STRING_NOT_ENOUGH_ZEBCOANS_BUY);
        paid = false;
    }
    if (paid)
        EndZebPhase(false);
    else
        FailZebPhase(false);
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

// ---- Costs ----

int ZebObject::GetZebcoanCostForAction(const Symbol& action) const
{
    const ActionData* data = GetCurrentActionData();
    const Symbol arg = data ? data->m_Arg4 : Symbol();
    int cost = 0;
    if (action == Symbol(ACTION_PROPOSEMARRIAGE) || action == Symbol(ACTION_PLANT)) {
        const ObjectType* type = MoneyObjectType(arg);
        cost = type ? type->m_Price.GetCost(false).m_Zebcoins : 0;
        if (action == Symbol(ACTION_PLANT))
            cost = MoneyTruncate(double(float(cost) * float(Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE)));
    } else if (action == Symbol(ACTION_MAKEMEAL)) {
        const MealFactory* meals = MealFactory::m_Instance;
        const Meal* meal = meals && !arg.IsEmpty() ? meals->GetMeal(arg) : nullptr;
        int lifestylePoints = 0;
        GetMealCost(meal, cost, lifestylePoints);
    } else if (action == Symbol(ACTION_CLUB_ORDERDRINK)) {
        const ActionFactory* factory = ActionFactory::GetInstance();
        const Action* definition = factory && !action.IsEmpty() ? factory->GetAction(action) : nullptr;
        const int index = definition ? definition->GetPhasePosition(Symbol(PHASE_CHECKMONEY)) : -1;
        return index < 0 ? 0 : definition->GetPhase(index).GetZebcoinPrice();
    } else {
        return 0;
    }
    if (m_ZebRecord)
        return MoneyTruncate(double(m_ZebRecord->PriceModifier(action, float(cost))));
    return cost;
}

void ZebObject::GetMealCost(const Meal* meal, int& money, int& lifestylePoints) const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!meal || (save && save->GetInventory().GetQuantity(meal->m_Id) > 0)) {
        money = 0;
        lifestylePoints = 0;
        return;
    }
    const ObjectType* type = MoneyObjectType(meal->m_Id);
    if (!type)
        return;
    const CurrencyValue price = type->m_Price.GetCost(false);
    money = MoneyTruncate(double(float(price.m_Zebcoins) * float(Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE)));
    lifestylePoints = price.m_LifestylePoints;
}

const char* ZebObject::GetMealIcon(const Symbol& meal)
{
    const ObjectType* type = MoneyObjectType(meal);
    return type ? type->GetInventoryIconPath().c_str() : "";
}

// ---- Hobbies ----

float ZebObject::GetSkillIncreaseFactor() const
{
    const Action* action = GetAction();
    if (!action)
        return 0.0f;
    const serialization::Object extra = action->FindExtraWithKey("skill_increase_factor");
    return extra.IsValid() ? extra.Get<float>("skill_increase_factor", 0.0f) : 0.0f;
}

bool ZebObject::IsHobbyTraining() const
{
    const Action* action = GetAction();
    const CareerFactory* careers = CareerFactory::GetInstance();
    return action && careers && !action->GetLearning().IsEmpty() && careers->GetHobby(action->GetLearning());
}

bool ZebObject::HasHobbyWaitIcon() const
{
    return GetCurrentActionData() && GetZebPhase().LookupExtra<bool>("show_hobby_ready_icon", false);
}

void ZebObject::HandleHobbySkillIncrease(const Symbol& hobby, float amount)
{
    if (amount == 0.0f || !m_ZebRecord || hobby.IsEmpty())
        return;
    const Hobby::NextState next = m_ZebRecord->GetCurrentHobby().GetNextState(hobby, amount, 1.0f);
    m_ZebRecord->SetCurrentHobby(next.m_Hobby);
    Hobby entry = m_ZebRecord->GetHobby(next.m_Hobby);
    const float gain = next.m_Progress - entry.GetProgress() + (next.m_LevelledUp ? 1.0f : 0.0f);
    entry.ApplyState(next);
    if (next.m_LevelledUp)
        OnHobbyLevelIncrease(entry);
    m_ZebRecord->SetSkillRateFactor(0.0f);
    if (GameLayer* layer = GameLayer::GetInstance())
        layer->SendEventToGameLayers(RefreshEvent(kMoneyRefreshHobby));
    if (gain > 0.0f && m_Active) {
        if (IconLayer* icons = MoneyIcons())
            icons->AddHobbySkillEffect(this, MoneyAbove(*this), gain, 0);
    }
}

void ZebObject::OnHobbyLevelIncrease(const Hobby& hobby)
{
    const Symbol id = hobby.GetID();
    if (NotificationDirector* director = MoneyDirector())
        director->AddCareerPromotionDialog(this, id);
    if (IGoalKeeper* keeper = IGoalKeeper::GetCurrent())
        keeper->CheckSpecialGoalTypeComplete(CareerOrHobbyLevel);
    const CareerFactory* careers = CareerFactory::GetInstance();
    const Career* career = careers && !id.IsEmpty() ? careers->GetHobby(id) : nullptr;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // A hobby the data no longer knows has no levels to reward.
    if (!career || !save)
        return;
    const std::wstring careerId = MoneyWide(career->GetID().c_str());
    const int level = hobby.GetCurrentLevel();
    save->GetTelemetry().LogCareerLevelUpTelemetry(careerId, level);
    const CareerLevel reached = career->GetLevel(level);
    const Symbol unlock = reached.GetUnlockEvent();
    if (unlock.IsEmpty())
        return;
    Triggers& triggers = Triggers::Get();
    if (!triggers.IsTriggered(unlock, Triggers::s_empty)) {
        triggers.AddPermanent(unlock);
        return;
    }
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

Symbol ZebObject::GetActionCompleteCelebration(bool cancelled, MapObject*& target)
{
    target = nullptr;
    const Action* action = GetAction();
    const ActionData* data = GetCurrentActionData();
    Symbol celebration;
    if (DoingSignificantAction() && !cancelled && !(action && action->HasFlag(Action::Extrinsic)))
        celebration = Symbol(ACTION_COMPLETE);
    if (!celebration.IsEmpty() && IsAdult() && data) {
        const auto has = [data](SymbolConstant event) {
            return std::find(data->m_Events.begin(), data->m_Events.end(), Symbol(event)) != data->m_Events.end();
        };
        if (has(EVENT_RELATIONSHIP_CHANGED) || has(BUFF_PLATINUM))
            celebration = Symbol(ACTION_PERSONALITY);
    }
    if (IsType(Symbol(OBJECT_INFANT)) || m_ShellAction || IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) ||
        IsInPool())
        celebration = Symbol();
    if (!cancelled && action) {
        const serialization::Object extra = action->FindExtraWithKey("celebrate_action");
        const Symbol own = extra.IsValid() ? extra.Get<Symbol>("celebrate_action", Symbol()) : Symbol();
        if (!own.IsEmpty()) {
            target = data ? data->m_Arg1.get() : nullptr;
            return own;
        }
    }
    return celebration;
}

void ZebObject::DisplayActionEffect(bool cancelled)
{
    if (!m_Active)
        return;
    IconLayer* icons = MoneyIcons();
    if (!icons)
        return;
    if (cancelled)
        icons->AddCancelActionEffect(this);
    else
        icons->AddQuickCompleteEffect(this);
}

void ZebObject::SpawnTransientEffect(const Symbol& type, const Symbol& locator)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene || type.IsEmpty())
        return;
    const float angle = GetFacingAngle();
    const int facing = Facing::RotationToFacing(Facing::ClosestRotationTo(int(std::lround(angle))));
    // An effect is never saved and claims no tiles.
    MapObject* effect = scene->CreateObject(type, GetPos(), facing, Symbol(), ObjectRecord(), false);
    if (!effect)
        return;
    effect->SetOverrideFacingAngle(angle);
    if (!locator.IsEmpty()) {
        if (Model* model = GetModel())
            effect->SetPos(model->GetLocatorPos(int32_t(int(locator)), true));
    }
}

} // namespace qf::app
