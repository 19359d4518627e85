// How a town-map building is built, earns and answers a tap: its
// construction life cycle kept in the save's building records, revenue
// collection, its icon and what a tap on it does.
#include "world/live/TownMapBuildingBehaviour.h"

#include "data/Triggers.h"
#include "definitions/BuildableLotData.h"
#include "data/HouseTemplateData.h"
#include "definitions/Action.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/ICompetitions.h"
#include "goals/IGoalKeeper.h"
#include "house/live/MeshCompactor.h"
#include "microedition/m3g/Node.h"
#include "notifications/IGameLayer.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/LogBuffer.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "social/ui/PartyBoatLayer.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UILayoutFactory.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/TownMapRevenue.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;

// The scene's state while the town-map introduction runs.
constexpr int32_t kBuildingSceneStateTownmapIntro = 151;
// The icon modes of the building states 0 to 4.
constexpr int kBuildingIconModeOfState[5] = { 1, 2, 3, 5, 6 };
// The town-mesh node each building state shows.
constexpr Model::BuildingNode kBuildingNodeOfState[5] = { Model::BUILDING_EMPTY, Model::BUILDING_CONSTRUCTION,
                                                  Model::BUILDING_CONSTRUCTION, Model::BUILDING_FINISHED,
                                                  Model::BUILDING_FINISHED };
// The goal type of a finished building.
constexpr GoalType kGoalTypeBuildBuilding = BuildBuilding;
// Longer build reasons keep their end, where the build number is.
constexpr size_t kBuildReasonLength = 20;

// Asked for anew by the methods below and held as a shared pointer, which keeps the save alive
// until the method that asked returns.
std::shared_ptr<SaveGame> BuildingSave()
{
    return SaveGame::GetCurrent();
}

IPlacedObjectScene* BuildingScene()
{
    return IPlacedObjectScene::GetCurrent();
}

IGoalKeeper* BuildingGoals()
{
    return IGoalKeeper::GetCurrent();
}

INotificationDirector* BuildingDirector()
{
    return INotificationDirector::GetCurrent();
}

HUDLayer* BuildingHud()
{
    IGameLayer* layer = IGameLayer::GetCurrent();
    return layer ? layer->GetHUDLayer() : nullptr;
}

TownMapIconLayer* BuildingTownIcons()
{
    IGameLayer* layer = IGameLayer::GetCurrent();
    return layer ? layer->GetTownMapIconLayer() : nullptr;
}

IconLayer* BuildingIconEffects()
{
    // The town map's floating values show on its own icon layer.
    return BuildingTownIcons();
}

// Goes from the building's type to its house id through the world, and from there to the record.
// Null without a save or a world, so callers check it.
std::shared_ptr<HouseRecord> BuildingHouseRecord(const MapObject& object)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    ZebWorld* world = object.GetZebWorld();
    if (!save || !world)
        return nullptr;
    return save->GetHouseRecord(world->GetHouseForObject(object.GetType()));
}

// False without a goal keeper. A true answer therefore also tells the caller that BuildingGoals()
// is not null.
bool BuildingForceSpendLPGoal()
{
    IGoalKeeper* goals = BuildingGoals();
    return goals && goals->IsForceSpendLPGoalActive();
}

} // namespace

// ---- States ---------------------------------------------------------------------

int TownMapBuildingBehaviour::RestoredBuildingState(int savedState)
{
    // State 2, built but not yet opened by a tap, has no saved value of its own: a saved
    // construction comes back as 1. The -1 tells RestoreState to leave the building alone.
    switch (savedState) {
    case SaveGame::kBuildingVacant:
        return 0;
    case SaveGame::kBuildingConstructing:
        return 1;
    case SaveGame::kBuildingReadyToAddZeb:
        return 3;
    case SaveGame::kBuildingUnlocked:
        return 4;
    default:
        return -1;
    }
}

const HouseCost* TownMapBuildingBehaviour::GetBoundedHouseCosts(int n)
{
    const BuildableLotData* lots = BuildableLotData::m_Instance;
    const int rows = lots ? lots->GetHouseCostRowCount() : 0;
    if (rows <= 0)
        return nullptr;
    // Clamps at both ends: with 5 rows a count of 7 reads row 4, and -1 reads row 0. Without data
    // or rows the result is null, which callers have to expect.
    if (n >= rows) {
        log::warn.GetStream() << "Town buildings: house count " << n << " is past the " << rows
                              << " house cost rows; the last row applies\n";
        n = rows - 1;
    } else if (n < 0) {
        log::warn.GetStream() << "Town buildings: house cost row " << n << " is below the first; the first applies\n";
        n = 0;
    }
    return lots->GetHouseCosts(n);
}

std::string TownMapBuildingBehaviour::GetBuildReasonText(const Symbol& templateId, int buildNumber)
{
    // A template name of 18 characters and build 12 make 18 + 4 = 22 characters, so the first 2
    // are cut and \":H12\" survives.
    std::string reason = std::string(templateId.c_str()) + ":H" + std::to_string(buildNumber);
    if (reason.size() > kBuildReasonLength)
        reason = reason.substr(reason.size() - kBuildReasonLength);
    return reason;
}

// Shows one of the three building nodes and hides the other two. The meshes are switched through
// the world's compactor and the remaining child nodes directly, so both have to be handled for a
// node to vanish. Without a compactor or a model nothing changes.
void TownMapBuildingBehaviour::SetMacromapMesh(Model::BuildingNode node)
{
    ZebWorld* world = m_Object.GetZebWorld();
    MeshCompactor* compactor = world ? world->GetMeshCompactor() : nullptr;
    if (!compactor || !m_Object.GetModel())
        return;
    for (int k = 0; k < 3; ++k) {
        const auto kind = Model::BuildingNode(k);
        const bool shown = kind == node;
        compactor->SetMeshVisibility(m_Object.GetModel()->GetMacromapSubmeshes(kind), shown);
        // Additives go off together with a hidden node, but showing a node does not switch them on
        // here.
        if (!shown)
            compactor->SetMeshVisibility(m_Object.GetModel()->GetMacromapAdditives(kind), false);
        for (::m3g::Node* child : m_Object.GetModel()->GetMacromapChildren(kind))
            if (child)
                child->SetRenderingEnable(shown);
    }
}

void TownMapBuildingBehaviour::SetModeOnTownmapIcon()
{
    // The range check protects the table of five modes, since the object's state number can lie
    // outside it.
    if (m_TownMapIcon && m_Object.GetStateNumber() >= 0 && m_Object.GetStateNumber() <= 4)
        m_TownMapIcon->SetMode(kBuildingIconModeOfState[m_Object.GetStateNumber()]);
}

// Does the work of entering a state and then stores it. The order matters: until SetStateNumber
// the object still reports the old state, which case 4 reads, and the icon afterwards takes its
// mode from the new one. The save's record of whether the building is vacant, under construction
// or active is not written here; callers such as StartConstruction and ResetBuilding do that.
void TownMapBuildingBehaviour::StateTransition(int state)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    const bool npcHouse = m_Object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE));
    ZebWorld* world = m_Object.GetZebWorld();
    auto prepareHouse = [&] {
        if (npcHouse && world)
            world->PrepareTownMapHouse(BuildingHouseRecord(m_Object), &m_Object);
    };
    // The alarm was set for the end of the construction; states 3 and 4 are past that wait.
    auto cancelAlarm = [&] {
        IPlacedObjectScene* scene = BuildingScene();
        if (save && scene)
            scene->CancelAlarm(save->GetBuildingAlarm(m_Object.GetType()));
    };
    switch (state) {
    case 0:
        prepareHouse();
        break;
    case 1:
    case 2:
        // StartConstruction has set the lot already, but a building restored from the save has
        // not. The result can still be null, a case that CompleteConstruction and the tap handle
        // by clearing the site.
        if (!m_BuildableLot && save)
            m_BuildableLot = save->GetBuildableLotData(m_Object.GetType());
        // No reward time runs during construction; ActivateBuilding sets one when the building
        // opens.
        if (state == 1 && save)
            save->SetBuildingRewardTimeMillis(m_Object.GetType(), -1);
        break;
    case 3:
        prepareHouse();
        if (save) {
            // An end time of 0 lies in the past, so ConstructionFinished answers true from here
            // on.
            save->GetBuildings().SetBuildingSublimationTime(m_Object.GetType(), 0);
            save->SetBuildingRewardTimeMillis(m_Object.GetType(), -1);
        }
        cancelAlarm();
        break;
    case 4:
        // State 3 has prepared the house already, so coming from there the work is not done twice.
        if (m_Object.GetStateNumber() != 3)
            prepareHouse();
        // A finished building needs no lot. ActivateBuilding still does after this transition and
        // takes its copy beforehand.
        m_BuildableLot = nullptr;
        if (save)
            save->GetBuildings().SetBuildingSublimationTime(m_Object.GetType(), 0);
        cancelAlarm();
        break;
    default:
        break;
    }
    if (state >= 0 && state <= 4)
        SetMacromapMesh(kBuildingNodeOfState[state]);
    // Has to follow the regular choice of mesh, which it overrides for whatever state was entered.
    if (Tweaks::ALL_BUILDINGS_CONSTRUCTION)
        SetMacromapMesh(Model::BUILDING_CONSTRUCTION);
    m_Object.SetStateNumber(state);
    // Reads the state number from the object, so it has to come after SetStateNumber.
    SetModeOnTownmapIcon();
    if (world)
        world->ApplyDayNightTint();
}

// ---- Binding to the town mesh -------------------------------------------------

void TownMapBuildingBehaviour::CreateIcon(Model& model)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    // The party boat's layout wins over the reward layout, even if the boat has a building reward.
    const char* layout = "_hud_construct_building_icon_townmap_root";
    if (m_Object.IsType(Symbol(OBJECT_MM_PARTYBOAT)))
        layout = "_hud_construct_building_icon_townmap_root_partyboat";
    else if (save && save->GetRevenue().HasBuildingReward(m_Object.GetType()))
        layout = "_hud_construct_building_icon_townmap_root_reward";
    m_TownMapIcon = UILayoutFactory::CreateLayoutOfType<TownMapIcon>(CString(layout));
    if (m_TownMapIcon) {
        m_TownMapIcon->Setup();
        m_TownMapIcon->SetMapObject(&m_Object);
        m_TownMapIcon->SetObjectType(m_Object.GetType());
        Point3 at = m_Object.GetMacroMapCenter();
        IPlacedObjectScene* scene = BuildingScene();
        // During the introduction the icon sits on the intro node below the player house locator.
        // If the model lacks either node, it stays at the building's centre.
        if (scene && scene->GetSceneState() == kBuildingSceneStateTownmapIntro) {
            ::m3g::Node* home = model.GetLocator(int32_t(Symbol("USERID_LOCATOR_PLAYER_HOUSE")));
            ::m3g::Node* intro = home ? home->FindNode(int32_t(Symbol("node_intro_icon"))) : nullptr;
            if (intro)
                at = Model::GetLocatorPos(intro, true);
        }
        m_TownMapIcon->SetWorldPosition(at);
    }
}

void TownMapBuildingBehaviour::RestoreState()
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!save)
        return;
    const int restored = RestoredBuildingState(save->GetBuildings().GetBuildingUnlockedState(m_Object.GetType()));
    // Goes through the normal transition, so mesh, house and alarm end up as after a live change.
    // An icon made by CreateIcon beforehand gets its mode here as well.
    if (restored >= 0)
        StateTransition(restored);
}

void TownMapBuildingBehaviour::InitializeTownMapIcon()
{
    // A disabled building may own an icon, but it is kept off the layer.
    if (m_Object.HasObjectFlag(MapObject::Disabled) || !m_TownMapIcon)
        return;
    if (TownMapIconLayer* icons = BuildingTownIcons())
        icons->AddTownMapIcon(m_TownMapIcon);
}

// ---- Construction -------------------------------------------------------------------

TimeValue TownMapBuildingBehaviour::TimeTilConstructed() const
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    const int64_t end = save ? save->GetBuildings().GetBuildingSublimationTime(m_Object.GetType()) : 0;
    // Limited to the seconds that still fit an int as milliseconds: INT32_MAX / 1000 = 2147483, a
    // little under 25 days. A longer wait is reported as that, and a wait already over gives a
    // negative time.
    const int64_t left = std::clamp<int64_t>(end - Time::Get().NowUTC(), INT32_MIN / 1000, INT32_MAX / 1000);
    return TimeValue(int(left), Denomination::kSeconds);
}

bool TownMapBuildingBehaviour::ConstructionFinished() const
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    const int64_t end = save ? save->GetBuildings().GetBuildingSublimationTime(m_Object.GetType()) : 0;
    // The second of the end time itself counts as finished, and so does a missing save, where the
    // end is 0.
    return Time::Get().NowUTC() >= end;
}

// Starts the build and records it in several places that must agree: the building's state, the
// save's building record, the alarm, the trigger for its end, the house record and the flag for a
// construction in progress. Without a lot or a save it returns before changing anything.
void TownMapBuildingBehaviour::StartConstruction(const BuildableLot* lot)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!lot || !save)
        return;
    // Set before the transition, which would otherwise ask the save for a lot although the new one
    // is recorded there only further down.
    m_BuildableLot = lot;
    StateTransition(1);

    const bool npcHouse = m_Object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE));
    // Stays -1 for a building that is not an NPC house, or when there are no house costs.
    int houseIndex = -1;
    if (npcHouse) {
        const HouseCost* costs = GetBoundedHouseCosts(save->GetHouseCount());
        houseIndex = costs ? costs->m_Index : -1;
    }
    save->GetBuildings().SetBuildingConstructing(m_Object.GetType(), lot->m_Index, TimeValue(lot->m_Time, Denomination::kSeconds),
                                                 houseIndex);

    const bool workplace = m_Object.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE));
    const bool business = m_Object.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)) || m_Object.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL));
    // The first match decides: a type that is both workplace and business gets the workplace
    // alarm, and whatever is neither workplace, business nor social building gets the house alarm.
    if (IPlacedObjectScene* scene = BuildingScene()) {
        if (workplace)
            scene->CreateWorkplaceAlarm(&m_Object, float(lot->m_Time));
        else if (business)
            scene->CreateBusinessAlarm(&m_Object, float(lot->m_Time));
        else
            scene->CreateHouseAlarm(&m_Object, float(lot->m_Time));
    }
    // Due when the build ends: started at 1000 with a lot time of 600 seconds, the trigger is set
    // for 1600.
    Triggers::Get().Add(Symbol((workplace || business) ? "EVENT_BUILDING_BUILT" : "EVENT_HOUSE_BUILT"), m_Object.GetType(),
                        Triggers::Type(0), Time::Get().NowUTC() + lot->m_Time, -1);

    const HouseTemplateData* templates = HouseTemplateData::m_Instance;
    const int templateIndex = templates ? templates->GetHouseIndexByTownObjectType(m_Object.GetType()) : -1;
    // An index of -1 means that no house template belongs to this type, and then no house record
    // is written.
    if (templateIndex >= 0) {
        serialization::Object clone = templates->CloneHouseObjectByIndex(templateIndex);
        if (clone.IsValid()) {
            ZebWorld* world = m_Object.GetZebWorld();
            Symbol houseId = world ? world->GetHouseForObject(m_Object.GetType()) : Symbol();
            // The world's answer comes first; the template's own house id stands in when there is
            // no world or it knows no house for the type.
            if (houseId == Symbol())
                houseId = templates->GetHouseIDFromIndex(templateIndex);
            if (houseId != Symbol())
                save->ModifyOrCreateHouseRecord(houseId, clone);
        }
    }
    // Houses and other buildings have separate flags in the save. CompleteConstruction picks the
    // flag to clear by the same House test, so the two must stay alike.
    if (m_Object.HasObjectFlag(MapObject::House))
        save->GetBuildings().SetHouseConstructionInProgress(true);
    else
        save->GetBuildings().SetBuildingConstructionInProgress(true);
}

// Clones the template before touching the save, so an unusable template changes and costs nothing.
// After that the house record is replaced, the price looked up and paid, the old house taken from
// the world and the construction started.
void TownMapBuildingBehaviour::StartNPCHouseConstruction(const Symbol& templateId, int templateIndex)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    const HouseTemplateData* templates = HouseTemplateData::m_Instance;
    if (!save || !templates)
        return;
    serialization::Object clone = templates->CloneHouseObjectByIndex(templateIndex);
    if (!clone.IsValid())
        return;
    // Fetched before the record is replaced; the shared pointer keeps the old house alive until
    // RemoveTownHouse below.
    const std::shared_ptr<HouseRecord> oldHouse = BuildingHouseRecord(m_Object);
    ZebWorld* world = m_Object.GetZebWorld();
    const Symbol houseId = world ? world->GetHouseForObject(m_Object.GetType()) : Symbol();
    save->GetHouses().ReplaceHouseRecord(houseId, clone, CString());

    const BuildableLotData* lots = BuildableLotData::m_Instance;
    const BuildableLot* lot = lots ? lots->GetCurrentNPCRequirements() : nullptr;
    int lifepoints = 0;
    int zebcoins = 0;
    // The price depends on how many houses the save already counts and on the template. If the row
    // or the template's entry is missing, both prices stay 0 and nothing is charged.
    if (const HouseCost* costs = GetBoundedHouseCosts(save->GetHouseCount())) {
        const auto found = costs->GetHouseCosts().find(templateId);
        if (found != costs->GetHouseCosts().end() && found->second) {
            lifepoints = found->second->m_LifestylePointCost;
            zebcoins = found->second->m_ZebcoinCost;
        }
    }

    // Raised at least once, and up to the town's count of other households'
    // houses when it lags; a counter that does not rise ends the climb.
    const int npcHouses = save->GetBuildings().GetTownmapNPCHouseCount();
    int buildNumber = save->IncrementCounter("house_build_count");
    // With a counter at 3 and 6 NPC houses, the first increment gives 4 and the loop goes on
    // through 5 to 6, where it stops.
    for (int previous = INT_MIN; buildNumber < npcHouses && buildNumber > previous;) {
        previous = buildNumber;
        buildNumber = save->IncrementCounter("house_build_count");
    }
    const std::string reason = GetBuildReasonText(templateId, buildNumber);
    const std::wstring reasonText(reason.begin(), reason.end());

    // The haunted house is free for as long as the save does not list this event as a disabled
    // tutorial.
    const bool freeHaunted = templateId == Symbol(HOUSE_HAUNTED) &&
                             !save->IsTutorialDisabled(Symbol("EVENT_FREE_HAUNTED_HOUSE"));
    if ((lifepoints != 0 || zebcoins != 0) && !freeHaunted) {
        IconLayer* effects = BuildingIconEffects();
        // One currency is charged, not both: a price of 5 lifestyle points and 100 zebcoins takes
        // the 5 points and leaves the coins.
        if (lifepoints >= 1) {
            save->AdjustLifestylePoints(-lifepoints, reasonText);
            if (effects)
                effects->AddLifeStylePointEffect(&m_Object, m_Object.GetPos(), -lifepoints, 0);
        } else {
            save->GetProgress().AdjustMoney(-zebcoins, reasonText);
            if (zebcoins >= 1 && effects)
                effects->AddMoneyEffect(&m_Object, m_Object.GetPos(), -zebcoins, 0);
        }
    }

    if (world && oldHouse)
        world->RemoveTownHouse(oldHouse);
    StartConstruction(lot);
    // ActivateBuilding reads this back to find the town value of the finished house.
    save->SetHouseTemplateUnderConstruction(templateId);

    if (BuildingForceSpendLPGoal()) {
        // Needs no null check, since the condition above is false without a goal keeper.
        const int reward = BuildingGoals()->GetStartBuildingLPReward();
        if (reward >= 1) {
            save->AdjustLifestylePointsNoTelemetry(reward);
            save->SetExistence(SaveGame::kAddZebTownmap);
            if (HUDLayer* hud = BuildingHud())
                hud->OnEvent(RefreshEvent(0));
        }
        // Outside the reward check: the icons are refreshed even if the goal gives no points.
        if (IconLayer* icons = BuildingTownIcons())
            icons->Refresh();
    }
}

// Ends the wait without opening the building. It goes to state 2, where the next tap calls
// CompleteConstruction.
void TownMapBuildingBehaviour::SkipConstructionTime()
{
    if (const std::shared_ptr<SaveGame> save = BuildingSave())
        save->GetBuildings().SetBuildingSublimationTime(m_Object.GetType(), 0);
    StateTransition(2);
}

// Closes the construction, opens the building through ActivateBuilding and then reports it to
// triggers, goals, watchers, icons and HUD. With quiet set, an NPC house skips its update time,
// the Zeb tokens and the step that brings in a resident; the rest, the sound included, happens
// either way.
void TownMapBuildingBehaviour::CompleteConstruction(bool quiet)
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!save)
        return;
    if (!m_BuildableLot) {
        // The lot is gone (the data changed): the site is cleared instead.
        ResetBuilding();
        save->GetBuildings().SetHouseConstructionInProgress(false);
        return;
    }
    save->GetBuildings().SetBuildingSublimationTime(m_Object.GetType(), 0);
    // Clears the flag that StartConstruction set, chosen by the same test.
    if (m_Object.HasObjectFlag(MapObject::House))
        save->GetBuildings().SetHouseConstructionInProgress(false);
    else
        save->GetBuildings().SetBuildingConstructionInProgress(false);
    ActivateBuilding();

    const ObjectType* type = m_Object.GetTypeDefinition();
    const Symbol buildTrigger = type ? type->GetExtraData<Symbol>("build_trigger_event", Symbol()) : Symbol();
    // Optional extra data of the type; the empty symbol means that no trigger is wanted.
    if (buildTrigger != Symbol())
        Triggers::Get().Add(buildTrigger, Symbol(), Triggers::Type(1), 0, -1);
    if (IGoalKeeper* goals = BuildingGoals())
        goals->CheckGoalComplete(type, kGoalTypeBuildBuilding);
    WatcherList& watchers = save->GetGoalList().GetWatcherList();
    const ObjectType* chain = type;
    // Reports the type and then its super types up to the root, so a watcher for a general type
    // counts this building too: a type with two ancestors makes three reports. Without a
    // definition the body runs once, with the object's own type.
    do {
        watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_CONSTRUCTBUILDING), chain ? chain->GetID() : m_Object.GetType(), 1);
        chain = chain ? chain->GetSuperType() : nullptr;
    } while (chain);

    if (TownMapIconLayer* icons = BuildingTownIcons())
        icons->SetCheckIntroLevel();
    if (HUDLayer* hud = BuildingHud())
        hud->OnEvent(RefreshEvent(1));

    if (!quiet && m_Object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE))) {
        if (const std::shared_ptr<HouseRecord> house = BuildingHouseRecord(m_Object))
            house->SetLastUpdateTime(Time::Get().NowUTC());
        save->RegisterToken(Symbol(OBJECT_ABSTRACT_ZEB), save->GetEmptyHouseCount(), Symbol(TOKEN_CONTEXT_FREE));
        save->AdjustTokenCount(Symbol(OBJECT_ABSTRACT_ZEB), 1);
        IPlacedObjectScene* scene = BuildingScene();
        // While the forced goal runs, a Zeb is created for the house at once; otherwise the
        // options dialog leaves the choice to the player.
        if (BuildingForceSpendLPGoal()) {
            if (scene)
                scene->CreateNewZeb(&m_Object, 0, 0);
        } else if (INotificationDirector* director = BuildingDirector()) {
            director->AddHouseOptionsDialog(&m_Object);
        }
    }
    m_Object.PlaySound(Symbol("SOUND_UI_BUILDBUILDING_CONSTRUCTIONCOMPLETE"));
}

void TownMapBuildingBehaviour::ActivateBuilding()
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    // Copied first, because StateTransition(4) sets m_BuildableLot to null and the lot's index and
    // town value are needed below.
    const BuildableLot* lot = m_BuildableLot;
    StateTransition(4);
    if (!save)
        return;
    // Passes the house index already in the save back in, so that the one recorded at the start of
    // the construction is kept.
    save->SetBuildingActive(m_Object.GetType(), lot ? lot->m_Index : 0, save->GetBuildingDataHouseIndex(m_Object.GetType()));
    save->GetBuildings().SetBuildingUpdateTime(m_Object.GetType(), Time::Get().NowUTC());
    // The interval comes in seconds and is stored in milliseconds: 3600 becomes 3600000.
    save->SetBuildingRewardTimeMillis(m_Object.GetType(), save->GetRevenue().GetBuildingRewardIntervalSecs(m_Object.GetType()) * 1000);
    save->GetRevenue().ResetBuildingRewards(m_Object.GetType());
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();

    int townValue = 0;
    if (m_Object.HasObjectFlag(MapObject::House)) {
        const Symbol underConstruction = save->GetHouseTemplateUnderConstruction();
        const HouseTemplateData* templates = HouseTemplateData::m_Instance;
        // StartNPCHouseConstruction priced the house by the count before the build. If the count
        // has since gone from 3 to 4, taking one off reads row 3 again.
        const HouseCost* costs = GetBoundedHouseCosts(save->GetHouseCount() - 1);
        // The maximum keeps a negative answer for the template from lowering the town's value.
        if (underConstruction != Symbol() && templates)
            townValue = std::max(0, templates->GetHouseTownValueByID(underConstruction,
                                                                     costs ? &costs->GetHouseCosts() : nullptr));
    } else if (lot) {
        townValue = lot->m_TownValue;
    }
    save->GetBuildings().AdjustTownmapValue(townValue);
}

// Returns the building to an empty site: the Zebs staying there are sent home, the house record is
// emptied, and then the state and the save's record go back to vacant. CompleteConstruction and
// the tap also come here when a site has lost its lot.
void TownMapBuildingBehaviour::ResetBuilding()
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (save) {
        ZebWorld* world = m_Object.GetZebWorld();
        const Symbol houseId = world ? world->GetHouseForObject(m_Object.GetType()) : Symbol();
        for (const Symbol& id : save->GetZebIds()) {
            const SaveGame::ZebRecordPointer zeb = save->GetZebRecord(id);
            // Picks the Zebs who are in this house now, wherever they live. The check for an empty
            // house id matters, or Zebs with an empty location would match a building without a
            // house.
            if (!zeb || houseId == Symbol() || zeb->GetMapLocation() != houseId)
                continue;
            zeb->SetMapLocation(zeb->GetHome());
            // Cleaners are not kept after the house is gone: they are marked dead, and the save is
            // told that a Zeb was deleted.
            if (zeb->IsPeeCleaner() || zeb->IsPoolCleaner()) {
                zeb->SetDead(true);
                save->SetZebWasDeleted(true);
            }
        }
        if (const std::shared_ptr<HouseRecord> house = save->GetHouseRecord(houseId))
            house->MakeEmptyHouse();
    }
    StateTransition(0);
    // The transition to 0 does not write this itself. Without it, RestoreState would bring the old
    // state back.
    if (save)
        save->SetBuildingVacant(m_Object.GetType());
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    if (TownMapIconLayer* icons = BuildingTownIcons())
        icons->SetCheckIntroLevel();
}

// ---- Revenue -------------------------------------------------------------------------

bool TownMapBuildingBehaviour::HasRevenueToBeCollected() const
{
    IPlacedObjectScene* scene = BuildingScene();
    const TownMapRevenue* revenue = scene ? scene->GetTownMapRevenue() : nullptr;
    // A building that is not in state 4 has nothing to collect, whatever the revenue object says.
    return m_Object.GetStateNumber() == 4 && revenue && revenue->HasRevenueToBeCollected(m_Object.GetType());
}

bool TownMapBuildingBehaviour::CanCollectRevenue() const
{
    // The party boat's tap opens its screen; its gift is never collected here.
    return !m_Object.IsType(Symbol(OBJECT_MM_PARTYBOAT)) && HasRevenueToBeCollected();
}

// Pays out what has built up and starts the next interval. It does not ask whether collecting is
// allowed, so the party boat is kept out by CanCollectRevenue and not here.
void TownMapBuildingBehaviour::CollectRevenue()
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!save)
        return;
    int money = 0, xp = 0, currency3 = 0;
    save->GetRevenue().GetBuildingRewards(m_Object.GetType(), money, xp, currency3);
    const Point3 centre = m_Object.GetMacroMapCenter();
    IconLayer* effects = BuildingIconEffects();
    const std::wstring reason(L"Collect Revenue");
    if (money > 0) {
        if (effects)
            effects->AddMoneyEffect(&m_Object, centre, money, 0);
        save->GetProgress().AdjustMoney(money, reason);
    }
    // With nothing to pay, the update and reward times are left alone and the running interval
    // goes on.
    if (money <= 0 && xp <= 0 && currency3 <= 0)
        return;
    IPlacedObjectScene* scene = BuildingScene();
    if (xp >= 1) {
        save->GetProgress().AdjustMetascoreXP(xp, reason);
        if (effects)
            effects->AddXPEffect(&m_Object, centre, xp, 1);
    }
    if (currency3 > 0) {
        save->GetProgress().AdjustCurrency3(currency3, reason);
        if (effects)
            effects->AddCurrency3Effect(&m_Object, centre, currency3, 2);
        if (scene)
            scene->WatchedConditionalEvent(Symbol(WATCHERTYPE_COLLECTREVENUE), Symbol("REVENUE_CURRENCY3"));
    }
    save->GetBuildings().SetBuildingUpdateTime(m_Object.GetType(), Time::Get().NowUTC());
    save->SetBuildingRewardTimeMillis(m_Object.GetType(), save->GetRevenue().GetBuildingRewardIntervalSecs(m_Object.GetType()) * 1000);
    // Has to come after the amounts were read at the top, or there would be nothing left to pay.
    save->GetRevenue().ResetBuildingRewards(m_Object.GetType());
    // Sent for each payout; one with the third currency has sent its own event above as well.
    if (scene)
        scene->WatchedConditionalEvent(Symbol(WATCHERTYPE_COLLECTREVENUE), Symbol("REVENUE_TOWNMAP"));
    SetModeOnTownmapIcon();
    if (scene)
        scene->SetCameraLookAt(nullptr);
}

// ---- Taps -------------------------------------------------------------------------------

bool TownMapBuildingBehaviour::HandleContextMenu(ZebObject* person)
{
    (void)person;
    if (!m_Object.HasObjectFlag(MapObject::MacroMap))
        return false;
    // A hidden icon or one in mode 4 swallows the tap. The building states do not set mode 4, as
    // it is missing from their table.
    if (m_TownMapIcon && (!m_TownMapIcon->ShouldRender() || m_TownMapIcon->GetMode() == 4))
        return true;
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!save)
        return false;
    const BuildableLotData* lots = BuildableLotData::m_Instance;
    if (lots) {
        // Played on a tap that gets this far, whether or not something opens afterwards.
        const Symbol visit = lots->GetDescription(m_Object.GetType()).m_VisitSound;
        if (visit != Symbol())
            m_Object.PlaySound(visit);
    }
    IPlacedObjectScene* scene = BuildingScene();
    INotificationDirector* director = BuildingDirector();
    const bool npcHouse = m_Object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE));

    if (save->IsBuildingUnlocked(m_Object.GetType())) {
        if (m_Object.IsType(Symbol(OBJECT_MM_PARTYBOAT))) {
            if (scene)
                scene->CompleteEvent(Symbol(GOAL_TUTE_VISIT_PARTYBOAT));
            PartyBoatLayer::ShowPartyBoatLayer("Map Icon");
            return true;
        }
        if (npcHouse) {
            ZebWorld* world = m_Object.GetZebWorld();
            const Symbol houseId = world ? world->GetHouseForObject(m_Object.GetType()) : Symbol();
            // A finished house with nobody in it asks for residents. If one of the three
            // conditions fails, the tap goes on to the type's actions.
            if (save->IsEmptyHouse(houseId) && m_Object.GetStateNumber() == 4 && save->GetOccupantsOfHouse(houseId).empty()) {
                if (BuildingForceSpendLPGoal()) {
                    if (scene)
                        scene->CreateNewZeb(&m_Object, 0, 0);
                } else if (director) {
                    director->AddHouseOptionsDialog(&m_Object);
                }
                return true;
            }
        }
        // The town map's tap does not consult the actions' conditions.
        const ObjectType* type = m_Object.GetTypeDefinition();
        if (type) {
            // The first action in the type's own order that is handled here decides, and the rest
            // are not looked at. Visit and shop are matched by exact id, work and the record
            // center by type, which also takes in actions derived from them.
            for (const Action* action : type->m_Actions) {
                if (!action)
                    continue;
                if (action->GetID() == Symbol(ACTION_VISIT)) {
                    m_Object.PlaySound(Symbol("SOUND_UI_MISC_HOUSEBUTTONPRESS"));
                    m_Object.PlaySound(Symbol("SOUND_UI_MAINHUD_GOTOHOUSE"));
                    if (scene)
                        scene->GotoMapForObject(&m_Object);
                    return true;
                }
                if (action->GetID() == Symbol(ACTION_SHOP) || action->GetID() == Symbol(ACTION_SHOP_CARS)) {
                    if (scene)
                        scene->OpenShop(&m_Object);
                    return true;
                }
                if (action->IsType(Symbol(ACTION_GOTOWORK))) {
                    if (HUDLayer* hud = BuildingHud())
                        hud->ShowCareerPanel();
                    return true;
                }
                if (action->IsType(Symbol(ACTION_GOTO_WORLD_RECORD_CENTER))) {
                    if (ICompetitions* competitions = ICompetitions::GetInstance())
                        competitions->ShowCompetitionDialog();
                    return true;
                }
            }
        }
        return false;
    }

    switch (m_Object.GetStateNumber()) {
    // Uses up the tap and does nothing; no dialog opens in this state.
    case 3:
        return true;
    case 2:
        // Not quiet, so a new NPC house goes straight on to its resident.
        CompleteConstruction(false);
        return true;
    case 1:
        // A site whose lot can no longer be found shows no progress; the tap clears it so that
        // something can be built there again.
        if (m_BuildableLot) {
            if (director)
                director->AddTownProgressDialog(&m_Object);
        } else {
            ResetBuilding();
            save->GetBuildings().SetHouseConstructionInProgress(false);
        }
        return true;
    default:
        break;
    }
    if (npcHouse) {
        const SaveGameBuildings::AddHouseRequirementEnum requirement =
            save->GetBuildings().GetAddNewHouseRequirement(m_Object.GetType());
        // A requirement of 0 means that nothing is missing, and the house is offered at a price of
        // 0 lifestyle points. Otherwise the message box names the requirement, and its button
        // leads to AddHouseForLP.
        if (requirement == 0) {
            if (director)
                director->AddHouseAddDialog(&m_Object, 0);
        } else if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
            // The button can be pressed long after this method has returned; the captured
            // reference keeps the object alive until then.
            qf::Ref<MapObject> self(&m_Object);
            boxes->ShowAddHouseError(requirement, [self](const UIButton*, uint32_t) { self->AddHouseForLP(); });
        }
    } else if (director) {
        // Each kind of building has its own permission in the save. Without it no dialog opens,
        // but the tap still counts as used.
        const bool canShow = (m_Object.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)) && save->GetBuildings().CanShowBuildWorkplace()) ||
                             (m_Object.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)) && save->GetBuildings().CanShowBuildBusiness()) ||
                             (m_Object.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL)) &&
                              save->GetBuildings().CanShowBuildSocialBuilding());
        if (canShow)
            director->AddConstructionRequirementsDialog(&m_Object);
    }
    return true;
}

// Offers the house for lifestyle points in place of the missing requirement. Nothing is deducted
// here: the price is handed on to the dialog.
void TownMapBuildingBehaviour::AddHouseForLP()
{
    const std::shared_ptr<SaveGame> save = BuildingSave();
    if (!save)
        return;
    const int price = save->GetBuildings().GetLifestylePointsRequiredToAddBuilding(m_Object.GetType());
    INotificationDirector* director = BuildingDirector();
    // Owning exactly the price is enough: at a price of 10, 10 points go on to the dialog and 9
    // lead to the purchase prompt.
    if (save->GetLifestylePoints() < price) {
        m_Object.PlaySound(Symbol("SOUND_UI_MISC_NOTENOUGHLPS"));
        // Captured by the prompt's callback, which runs after this method has returned and needs
        // the object alive.
        qf::Ref<MapObject> self(&m_Object);
        // The message boxes queue the prompt with the director.
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowBuyFail(CString("Add House For LP"), Symbol("STRING_ADD_HOUSE_TITLE"),
                               Symbol("STRING_MSG_BUY_THIS_FAIL"), [self] { self->HandleMacromapContextMenu(nullptr); },
                               Symbol("SOUND_UI_MAINHUD_GOTOMTX"), Symbol("SOUND_UI_GENERIC_CANCELITEM"));
        return;
    }
    if (director)
        director->AddHouseAddDialog(&m_Object, price);
}

} // namespace qf::app
