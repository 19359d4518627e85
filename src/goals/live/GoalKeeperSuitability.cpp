// The goal keeper's machinery around the goals' life cycle: whether a
// waiting goal may be offered now, the object triggers build mode calls,
// the watchers' starting values and their repair, the use-object prompts of
// tutorial goals, the price a better object must reach and the reports of
// completed achievements.
#include "goals/live/GoalKeeper.h"
#include "goals/live/GoalKeeperLookups.h"

#include "definitions/BuildableLotData.h"
#include "game/ISceneGame.h"
#include "network/OnlineManager.h"
#include "notifications/IHelpManager.h"
#include "people/IZebObject.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "people/live/ZebObject.h"
#include "world/live/MapObject.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"
#include "qf/Format.h"

#include <algorithm>

namespace qf::app {

using goalkeeper::FindObjectType;
using goalkeeper::IsSet;
using goalkeeper::ZebcoinCost;

namespace {

// The Zebcoins a purchase spends: nothing for a price that asks for any
// other currency too.
int MoneySpent(const ObjectType& type)
{
    // The price's own amounts: outside the construction-coins event the
    // amount charged drops the third currency, and such a type still asks
    // for it.
    const CurrencyValue& price = type.m_Price.GetCurrentPrice();
    // The sofa of the tests asks for 200 Zebcoins and 5 of the third currency, so it counts as 0
    // spent, even where the charge itself would be 200.
    if (price.m_LifestylePoints > 0 || price.m_Currency3 > 0)
        return 0;
    return type.m_Price.GetCost(true).m_Zebcoins;
}

// Without lot data the count is 0, which makes the lot rules refuse: a town with one Zeb then
// fails the house rule, since 1 - 1 >= 0.
int LotCount(LotType type)
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    return lots ? lots->GetLotCount(type) : 0;
}

// The end of a text that telemetry keeps.
std::wstring TelemetryText(const char* text, std::size_t keep)
{
    // A null text becomes an empty one, because building a std::string from a null pointer is
    // undefined.
    std::string narrow = text ? text : "";
    // The front is cut, not the end: of a 35-character id with keep at 20, the first 15 characters
    // go. Ids that share a long prefix stay distinct this way.
    if (narrow.size() > keep)
        narrow.erase(0, narrow.size() - keep);
    // Each char is widened by itself without decoding, which leaves ASCII ids and digits
    // unchanged.
    return std::wstring(narrow.begin(), narrow.end());
}

} // namespace

// ---- Suitability ----

bool GoalKeeper::GoalSuitable(const Symbol& id) const
{
    const SaveGame* save = m_SaveGame.get();
    // This comes before every refusal, so a tutorial goal already marked complete is suitable even
    // if it is disabled or has no definition.
    if (save && save->GetGoals().GetGoalList().IsTuteGoalAlreadyCompleted(id))
        return true;
    const GoalFactory* factory = GoalFactory::GetInstance();
    const Goal* goal = factory ? factory->GetGoal(id) : nullptr;
    // Past this line both goal and save are non-null, and the rules below dereference them without
    // asking again.
    if (!goal || goal->HasFlags(GoalFactory::Disabled) || !save)
        return false;

    // Both helpers capture save by reference and call through it unchecked, so they must stay
    // below the null test above.
    auto unlocked = [&](SymbolConstant building) { return save->IsBuildingUnlocked(Symbol(building)); };
    auto hasZebOf = [&](SymbolConstant type) { return save->GetZebCountByType(Symbol(type)) > 0; };

    if (goal->HasFlags(GoalFactory::ParkRequired) && !unlocked(OBJECT_MM_LAKE))
        return false;
    if (goal->HasFlags(GoalFactory::PetStoreRequired) && !unlocked(OBJECT_MM_PETSTORE))
        return false;
    // One Zeb is left out of the count. With 2 house lots, 2 Zebs pass (1 >= 2 is false) and 3
    // Zebs are refused (2 >= 2).
    if (goal->m_GoalType == BuyHouseQuality && save->GetTownmapZebCount() - 1 >= LotCount(kLotTypeHouse))
        return false;
    const std::pair<int32_t, SymbolConstant> zebFlags[] = {
        { GoalFactory::HasDog, OBJECT_ABSTRACT_DOG }, { GoalFactory::HasCat, OBJECT_ABSTRACT_CAT },
        { GoalFactory::HasInfant, OBJECT_INFANT },    { GoalFactory::HasToddler, OBJECT_TODDLER },
        { GoalFactory::HasTween, OBJECT_TWEEN },
    };
    // The flags add up: a goal with both HasDog and HasCat needs at least one of each.
    for (const auto& [flag, type] : zebFlags)
        if (goal->HasFlags(flag) && !hasZebOf(type))
            return false;
    if (goal->HasFlags(GoalFactory::MultiZeb) && save->GetTownmapZebCount() < 2)
        return false;
    if (goal->HasFlags(GoalFactory::Employed) && !ZebHasJob())
        return false;
    if (goal->m_GoalType == BetterObject && !save->GetHouses().SomeoneOwnsObject(goal->m_FocusObject, true))
        return false;
    // For these three goal types the focus object is something the player must be able to get, so
    // a locked type would make the goal impossible to finish.
    if ((goal->m_GoalType == Bake || goal->m_GoalType == GrowSeed || goal->m_GoalType == BuyObject) &&
        !ObjectTypeIsUnlocked(FindObjectType(goal->m_FocusObject)))
        return false;
    // The goal asks for a building to be put up, so it is refused once the lot of that building is
    // no longer empty.
    if (goal->m_GoalType == BuildBuilding && !save->GetBuildings().IsBuildingEmptyLot(goal->m_FocusObject))
        return false;
    // An empty symbol means the goal asks for no particular kind of Zeb, and the rule is skipped.
    const Symbol required = goal->GetZebSpecificType();
    if (IsSet(required) && save->GetZebCountByType(required) < 1)
        return false;
    // A level equal to the unlock level is enough: a goal with unlock level 5 is refused at level
    // 4 and passes at 5.
    if (goal->m_UnlockLevel > save->GetMetascoreLevel())
        return false;
    if (goal->m_Extra.IsValid()) {
        if (goal->m_GoalType == MaxMotive &&
            !CanStartMaxMotiveGoal(goal->m_Extra.Get<Symbol>("focus_symbol", Symbol())))
            return false;
        // A skill goal is refused for having extra data at all, whatever it holds. One without
        // extra data skips this block and goes on to the later rules.
        if (goal->m_GoalType == GainSkill)
            return false;
    }
    const std::pair<int32_t, SymbolConstant> buildingFlags[] = {
        { GoalFactory::CaryardRequired, OBJECT_MM_CARYARD },
        { GoalFactory::HobbyShopRequired, OBJECT_MM_HOBBYSHOP },
        { GoalFactory::SupermarketRequired, OBJECT_MM_SUPERMARKET },
        { GoalFactory::CommunityCenterRequired, OBJECT_MM_RECRUITMENT_AGENCY },
        { GoalFactory::SwimmingCenterRequired, OBJECT_MM_SWIMMINGCENTER },
        { GoalFactory::SchoolRequired, OBJECT_MM_SCHOOL },
        { GoalFactory::CompetitionCenterRequired, OBJECT_MM_WORLDRECORDCENTER },
    };
    for (const auto& [flag, building] : buildingFlags)
        if (goal->HasFlags(flag) && !unlocked(building))
            return false;
    if (goal->HasFlags(GoalFactory::Unemployed) && !ZebIsUnemployed())
        return false;
    // A construction goal must fit the town's lots in total, free or taken. A one-time goal
    // compares its target count alone; a repeatable one adds what already stands. With a target of
    // 1 and 2 businesses built, the repeatable goal needs 3 business lots and the one-time goal
    // needs 1.
    if (goal->m_Watcher.m_WatcherType == Symbol(WATCHERTYPE_CONSTRUCTBUILDING)) {
        const SaveGameBuildings& buildings = save->GetBuildings();
        const bool repeatable = goal->HasFlags(GoalFactory::Repeatable);
        int needed = goal->m_Watcher.m_Count;
        const Symbol kind = goal->m_Watcher.m_Conditional;
        if (kind == Symbol(OBJECT_ABSTRACT_BUSINESS)) {
            needed += repeatable ? buildings.GetTownmapBusinessCount() : 0;
            if (needed > LotCount(kLotTypeBusiness))
                return false;
        } else if (kind == Symbol(OBJECT_ABSTRACT_TOWN_BUILDING)) {
            // This kind covers businesses and social buildings together, so both the built count
            // and the lot count are sums over the two. Workplaces are not part of it.
            needed += repeatable ? buildings.GetTownmapBusinessCount() + buildings.GetTownmapSocialBuildingCount() : 0;
            if (needed > LotCount(kLotTypeBusiness) + LotCount(kLotTypeSocial))
                return false;
        } else if (kind == Symbol(OBJECT_ABSTRACT_WORKPLACE)) {
            needed += repeatable ? buildings.GetTownmapWorkplaceCount() : 0;
            if (needed > LotCount(kLotTypeWorkplace))
                return false;
        } else {
            // No lot count belongs to any other kind, so there is nothing to measure the target
            // against and the goal is refused.
            return false;
        }
    }
    // The three goals named from here on have a last rule of their own. Each returns its result
    // directly, so a general rule added below them would not reach these goals.
    if (id == Symbol(GOAL_TUTE_POOL_VISIT_COSTUMESHOP))
        return unlocked(OBJECT_MM_COSTUMESTORE);
    if (id == Symbol(GOAL_PLATINUMMOOD))
        return CanStartPlatinumMoodGoal();
    // This is the same bound as for BuyHouseQuality, written the other way round: the goal passes
    // while the Zebs less one are fewer than the house lots.
    if (id == Symbol(GOAL_ADDZEBTOTOWN))
        return save->GetTownmapZebCount() - 1 < LotCount(kLotTypeHouse);
    return true;
}

// ---- Object triggers ----

void GoalKeeper::BuyObjectTriggers(const ObjectType* type)
{
    if (!type)
        return;
    // The bought type is handled here by its id, and its super types follow in the loop below, so
    // a goal that names an abstract type is met by any type beneath it.
    CheckGoalComplete(type->GetID(), BuyObject);
    CheckBetterObjectGoalComplete(type);
    SaveGame* save = m_SaveGame.get();
    // Without a save there are no watchers, but the goal checks are still called; each use of the
    // pointer below is therefore guarded.
    WatcherList* watchers = save ? &save->GetGoalList().GetWatcherList() : nullptr;
    const Symbol bought(WATCHERTYPE_BUYOBJECT);
    const Symbol spent(WATCHERTYPE_MONEYSPENT);
    if (watchers)
        watchers->RegisterConditionalChange(bought, type->GetID(), 1);
    const int price = MoneySpent(*type);
    // The walk starts at the super type, so the bought type gets no money-spent entry under its
    // own id. An armchair at 300 whose super types are chair and seat adds 300 to each of those
    // and 0 to the armchair.
    for (const ObjectType* super = type->GetSuperType(); super; super = super->GetSuperType()) {
        if (watchers)
            watchers->RegisterConditionalChange(bought, super->GetID(), 1);
        CheckGoalComplete(super, BuyObject);
        if (watchers && price >= 1)
            watchers->RegisterConditionalChange(spent, super->GetID(), price);
    }
    if (watchers && price > 0) {
        const BuyCategory categories = type->m_BuyCategory;
        // A mask may hold several categories; one shared bit is enough.
        auto has = [&](BuyCategory mask) { return (categories & mask).GetBits() != 0; };
        // The first group that applies takes the whole price, so it is not counted under two
        // groups. A bench at 80 that is both outdoor furniture and electronics adds 80 to OUTDOOR
        // and OUTDOOR_FURNITURE and nothing to ELECTRONICS.
        if (has(BuyCategory::OutdoorMask)) {
            watchers->RegisterConditionalChange(spent, Symbol(OUTDOOR), price);
            if (has(BuyCategory::OutdoorFurniture))
                watchers->RegisterConditionalChange(spent, Symbol(OUTDOOR_FURNITURE), price);
            if (has(BuyCategory::OutdoorGarden))
                watchers->RegisterConditionalChange(spent, Symbol(GARDEN), price);
        } else if (has(BuyCategory::IndoorFurnitureMask)) {
            watchers->RegisterConditionalChange(spent, Symbol(INDOOR_FURNITURE), price);
        } else if (has(BuyCategory::Electronics)) {
            watchers->RegisterConditionalChange(spent, Symbol(ELECTRONICS), price);
        }
    }
    // The tutorial flag in the save makes this happen once: the first stake sets it, and later
    // stakes find it set and skip the block.
    if (save && type->IsType(Symbol(OBJECT_GARDEN_STAKE)) && !save->IsTutorialDisabled(Symbol(STRING_TAP_TO_GARDEN_HELP))) {
        // The flag is set before the help manager is looked up, so the tutorial ends even when
        // there is none.
        save->DisableTutorial(Symbol(STRING_TAP_TO_GARDEN_HELP));
        if (IHelpManager* help = IHelpManager::GetCurrent())
            help->RemoveGameGuideEffect(Symbol(GUIDE_HOUSE_TO_BUILDMODE));
    }
    // The reload comes last so that the prompts match the goals still active after the checks
    // above. A null type returned early and leaves the prompts alone.
    ReloadGoalUseObjectPrompt();
}

// The walk includes the type itself and then its super types; for null the loop does not run.
void GoalKeeper::PlaceObjectTriggers(const ObjectType* type)
{
    for (const ObjectType* current = type; current; current = current->GetSuperType())
        CheckGoalComplete(current, PlaceObject);
}

// Unlike buying and placing, selling hands over the type itself without walking its super types
// here.
void GoalKeeper::SellObjectTriggers(const ObjectType* type)
{
    if (!type)
        return;
    CheckGoalComplete(type, SellObject);
    CheckStarRatingGoalComplete(type, SellObjectStarRating);
}

// An unknown or empty id turns into a null pointer, which the pointer overload ignores.
void GoalKeeper::BuyObjectTriggers(const Symbol& objectType)
{
    BuyObjectTriggers(FindObjectType(objectType));
}

void GoalKeeper::PlaceObjectTriggers(const Symbol& objectType)
{
    PlaceObjectTriggers(FindObjectType(objectType));
}

void GoalKeeper::SellObjectTriggers(const Symbol& objectType)
{
    SellObjectTriggers(FindObjectType(objectType));
}

// ---- Watchers ----

int GoalKeeper::GetWatcherSetupValue(const Watcher& watcher) const
{
    // The value is where a new watcher starts counting: what the town already holds, not zero, for
    // the types that describe a state.
    const SaveGame* save = m_SaveGame.get();
    if (!save)
        return 0;
    const Symbol& type = watcher.m_WatcherType;
    const Symbol& kind = watcher.m_Conditional;
    if (type == Symbol(WATCHERTYPE_ZEBSHAVECAREERX))
        return save->GetZebCountCareer(kind);
    if (type == Symbol(WATCHERTYPE_CONSTRUCTBUILDING)) {
        // These are the counts GoalSuitable adds for repeatable construction goals; the two must
        // stay in step, or a goal could be offered that does not fit the lots.
        const SaveGameBuildings& buildings = save->GetBuildings();
        if (kind == Symbol(OBJECT_ABSTRACT_BUSINESS))
            return buildings.GetTownmapBusinessCount();
        if (kind == Symbol(OBJECT_ABSTRACT_WORKPLACE))
            return buildings.GetTownmapWorkplaceCount();
        if (kind == Symbol(OBJECT_ABSTRACT_TOWN_BUILDING))
            return buildings.GetTownmapBusinessCount() + buildings.GetTownmapSocialBuildingCount();
        return 0;
    }
    if (type == Symbol(WATCHERTYPE_XZEBSDOINGACTION))
        return GetZebCountDoingAction(kind);
    if (type == Symbol(WATCHERTYPE_RELATIONSHIP))
        return GetZebCountRelationships(kind);
    if (type == Symbol(WATCHERTYPE_ZEBSOFTYPE)) {
        // A toddler also counts towards the infant watcher. If 3 Zebs count as
        // OBJECT_ABSTRACT_CHILD and 1 of them as OBJECT_INFANT, the infant watcher starts at 3 and
        // the toddler watcher at 2.
        if (kind == Symbol(OBJECT_INFANT))
            return save->GetZebCountByType(Symbol(OBJECT_ABSTRACT_CHILD));
        if (kind == Symbol(OBJECT_TODDLER))
            return save->GetZebCountByType(Symbol(OBJECT_ABSTRACT_CHILD)) - save->GetZebCountByType(Symbol(OBJECT_INFANT));
        return save->GetZebCountByType(kind);
    }
    if (type == Symbol(WATCHERTYPE_ZEBSHAVECAREERXHIGHEST))
        return ZebCountWithCareerHighestLevel(kind);
    if (type == Symbol(WATCHERTYPE_REACHEDCAREERXHIGHEST))
        return ZebCountReachedCareerHighestLevel(kind);
    // Other watcher types, such as objects bought or money spent, count events from now on and
    // start at 0.
    return 0;
}

void GoalKeeper::RepairMissingWatchers()
{
    SaveGame* save = m_SaveGame.get();
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (!save)
        return;
    GoalList& goals = save->GetGoalList();
    WatcherList& watchers = goals.GetWatcherList();
    // A watcher without a goal can never be met nor removed by its goal.
    watchers.RemoveWatcher(Symbol());
    // The factory is tested after the removal above, which needs no goal definitions.
    if (!factory)
        return;
    auto repair = [&](const Symbol& id) {
        const Goal* goal = IsSet(id) ? factory->GetGoal(id) : nullptr;
        if (!goal)
            return;
        const Watcher& watcher = goal->m_Watcher;
        // An existing watcher is left as it is, count included. That keeps progress and makes a
        // second repair add nothing.
        if (!IsSet(watcher.m_GoalID) || !IsSet(watcher.m_WatcherType) || watchers.HasWatcher(watcher.m_GoalID))
            return;
        // The definition is shared, so the starting count goes into a copy.
        Watcher added = watcher;
        added.m_CurrentCount = GetWatcherSetupValue(watcher);
        watchers.AddWatcher(added);
    };
    goals.GetMainGoalList().ForEach(repair);
    goals.GetParallelGoalList().ForEach(repair);
    GoalIdList achievements;
    goals.GetAchievementGoalList().GetActiveAchievementList(achievements);
    for (const Symbol& id : achievements)
        repair(id);
}

// ---- Active goals by type ----

bool GoalKeeper::ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& out) const
{
    SaveGame* save = m_SaveGame.get();
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (save && factory) {
        GoalList& goals = save->GetGoalList();
        // GoalTypeNone stands for every type here. Ids without a definition are passed over, so
        // the result holds no null pointers.
        auto add = [&](const Symbol& id) {
            const Goal* goal = IsSet(id) ? factory->GetGoal(id) : nullptr;
            if (goal && (type == GoalTypeNone || goal->m_GoalType == type))
                out.push_back(goal);
        };
        goals.GetMainGoalList().ForEach(add);
        goals.GetParallelGoalList().ForEach(add);
        GoalIdList achievements;
        goals.GetAchievementGoalList().GetActiveAchievementList(achievements);
        for (const Symbol& id : achievements)
            add(id);
    }
    // The vector is appended to and not cleared, so the result speaks for this call only if the
    // caller passes an empty one.
    return !out.empty();
}

// This looks at the main list alone, and GoalTypeNone is no wildcard here: the type must match
// exactly.
bool GoalKeeper::ActiveTutorialGoalsWithType(GoalType type, std::vector<const Goal*>& out) const
{
    SaveGame* save = m_SaveGame.get();
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (save && factory) {
        save->GetGoalList().GetMainGoalList().ForEach([&](const Symbol& id) {
            const Goal* goal = IsSet(id) ? factory->GetGoal(id) : nullptr;
            if (goal && goal->HasFlags(GoalFactory::Tutorial) && goal->m_GoalType == type)
                out.push_back(goal);
        });
    }
    return !out.empty();
}

bool GoalKeeper::HasGoalWithFocusObject(GoalType type, const ObjectType* objectType) const
{
    if (!objectType)
        return false;
    std::vector<const Goal*> goals;
    ActiveGoalsWithType(type, goals);
    return std::any_of(goals.begin(), goals.end(), [&](const Goal* goal) {
        // The bought or sold type may be more special than the focus: an armchair matches a goal
        // for chairs, but a chair does not match one for armchairs. Goals without a focus object
        // are left out.
        return IsSet(goal->m_FocusObject) && objectType->IsType(goal->m_FocusObject);
    });
}

bool GoalKeeper::HasGoalWithFocusObject(GoalType type, const Symbol& objectType) const
{
    return HasGoalWithFocusObject(type, FindObjectType(objectType));
}

// ---- Use-object prompts ----

void GoalKeeper::CheckGoalUseObjectPrompt(const Goal& goal)
{
    if (!goal.HasFlags(GoalFactory::Tutorial))
        return;
    // The goal's own focus action wins; the one in the extra data is a fallback for goals that
    // have none.
    Symbol action = goal.m_FocusAction;
    if (!IsSet(action))
        action = goal.m_Extra.Get<Symbol>("help_focus_action", Symbol());
    // A prompt is pointless while a Zeb already does the action.
    if (!IsSet(action) || ZebIsDoingAction(action))
        return;
    IPlacedObjectScene* scene = PlacedScene();
    IconLayer* icons = scene ? scene->GetIconLayer() : nullptr;
    if (!scene)
        return;
    MapObject* object = nullptr;
    const Symbol objectType = goal.m_Extra.Get<Symbol>("focus_action_object", Symbol());
    if (IsSet(objectType))
        object = scene->FindRandomObjectByType(objectType);
    // The closest object that offers the action is used if no type is named or none of that type
    // was found. Without a player Zeb the distance is taken from the origin.
    if (!object) {
        const MapObject* player = scene->GetPlayerZebObject();
        object = scene->FindClosestObjectWithAction(player ? player->GetPos() : Vectormath::Aos::Point3(0.0f), action);
    }
    // An occupied object gets no prompt, and no other object is looked for in its place.
    if (icons && object && object->GetOccupants().empty())
        icons->AddObjectActionEffect(object, action);
}

// The old prompts are removed before the save is even looked at, so none outlives its goal and
// none is added twice.
void GoalKeeper::ReloadGoalUseObjectPrompt()
{
    IPlacedObjectScene* scene = PlacedScene();
    if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
        icons->RemoveAllObjectActionEffects();
    std::vector<const Goal*> tutorials;
    SaveGame* save = m_SaveGame.get();
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (!save || !factory)
        return;
    save->GetGoalList().GetMainGoalList().ForEach([&](const Symbol& id) {
        const Goal* goal = IsSet(id) ? factory->GetGoal(id) : nullptr;
        if (goal && goal->HasFlags(GoalFactory::Tutorial))
            tutorials.push_back(goal);
    });
    // The prompts are made after the walk over the list has ended, from pointers to the factory's
    // definitions.
    for (const Goal* goal : tutorials)
        CheckGoalUseObjectPrompt(*goal);
}

// ---- The price of a better object ----

int GoalKeeper::GetHigherPrice(const Symbol& type) const
{
    const SaveGame* save = m_SaveGame.get();
    // The highest price owned is both the bar to beat and the answer when nothing qualifies.
    const int highest = save ? save->GetHouses().GetHighestPricedObject(type) : 0;
    const ObjectFactory* types = ObjectFactory::GetInstance();
    const ObjectType* parent = FindObjectType(type);
    if (!types || !parent)
        return highest;
    // Direct sub types count, not those further down: an armchair below chair is no candidate when
    // the type asked for is seat.
    vnstl::vector<const ObjectType*> children =
        types->FindObjectTypes([&](const ObjectType* candidate) { return candidate->GetSuperType() == parent; });
    // With the cheapest first, the first child that passes below is the smallest step up.
    std::stable_sort(children.begin(), children.end(),
                     [](const ObjectType* a, const ObjectType* b) { return ZebcoinCost(*a) < ZebcoinCost(*b); });
    const int level = save ? save->GetMetascoreLevel() : 0;
    // The unlock level must be strictly below the player's, so at level 10 a type unlocked at 9
    // counts and one unlocked at 10 does not.
    for (const ObjectType* child : children)
        if (child->m_UnlockedAtLevel < level && ZebcoinCost(*child) > highest)
            return ZebcoinCost(*child);
    return highest;
}

// ---- Achievements reported ----

// The report runs when the online queue gets to it; nothing here waits.
void GoalKeeper::TrySyncAchievement(const Symbol& goal)
{
    // The symbol is captured by value, since the action may run long after the caller's reference
    // is gone.
    BackgroundActionQueue::TryBackgroundAction([goal] {
        OnlineManager::GetInstance().SyncAchievement(goal, NoOpOnlineActionCallback(), OnlineAction_Background);
    });
}

void GoalKeeper::TrySyncAchievements()
{
    BackgroundActionQueue::TryBackgroundAction([] {
        OnlineManager::GetInstance().SyncAchievements(NoOpOnlineActionCallback(), OnlineAction_Background);
    });
}

// Telemetry is logged at once, while the sync is merely queued and runs later.
void GoalKeeper::AchievementCompleted(const Symbol& achievement)
{
    LogAchievementCompleteTelemetry(achievement);
    TrySyncAchievement(achievement);
}

void GoalKeeper::LogAchievementCompleteTelemetry(const Symbol& goal) const
{
    const SaveGame* save = m_SaveGame.get();
    const int level = save ? save->GetMetascoreLevel() : 0;
    // The level is padded to three digits, so 7 is logged as 007.
    const CString formatted = Format("{0:d3}", level);
    zorb::LogTelemetry(1872, 15, TelemetryText(goal.c_str(), 20), 21, TelemetryText(formatted.c_str(), 20));
}

} // namespace qf::app
