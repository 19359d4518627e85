// Town-map buildings over a new game with the small town's buildable lots,
// building types, actions and house designs: the states restored from the
// save, a workplace from construction through completion to collection, the
// party boat's tap, the house cost table kept to its rows, the taps on active
// buildings, other households' houses and their demolition, the binding to
// the town mesh and the lake, and the home's icon during the town-map intro.
#include "RecordingNotificationDirector.h"
#include "world/live/MapObject.h"

#include "savegame/SaveGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/BuildableLotData.h"
#include "game/IGameApplication.h"
#include "goals/ICompetitions.h"
#include "goals/IGoalKeeper.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "RecordingSceneGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "game/Time.h"
#include "microedition/m3g/Group.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/VFS.h"
#include "data/HouseTemplateData.h"
#include "social/ui/PartyBoatLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownMapBuildingBehaviour.h"
#include "world/live/TownMapRevenue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Drives town-map buildings through MapObject against a new game's save and checks the outcome in
// the save, in the object's state number and in what the fakes recorded. A test makes a building
// with Building(), brings it to a state through StartConstruction, BuildingStateTransition or
// InitMacromapObject, then usually taps it with HandleMacromapContextMenu. Requests to the scene
// land in BuildingScene::m_Calls, while the director, HUD, icon layer, goals and competitions
// append to one shared m_Screens list, so the order between them can be compared. Time is fixed
// and moves through Advance, after which a test calls the tick or the revenue update itself.
const Symbol kBuildingSchool("OBJECT_MM_SCHOOL");
const Symbol kBuildingNPCHouse("OBJECT_MM_BRC_NPC_HOUSE_01");
const Symbol kBuildingBoat(OBJECT_MM_PARTYBOAT);

// The scene a building reaches: its revenue and what it asks for, recorded.
class BuildingScene : public IPlacedObjectScene {
public:
    // The scene makes itself the current one for as long as it lives. The destructor sets the
    // current scene to null instead of restoring an earlier one, so two of these must not overlap:
    // the first to go would leave the other unreachable.
    BuildingScene() { SetCurrent(this); }
    ~BuildingScene() { SetCurrent(nullptr); }

    bool IsTownMapView() const override { return true; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    TownMapRevenue* GetTownMapRevenue() const override { return &m_Revenue; }
    void CreateWorkplaceAlarm(MapObject*, float seconds) override { Record("workplace alarm", seconds); }
    void CreateBusinessAlarm(MapObject*, float seconds) override { Record("business alarm", seconds); }
    void CreateHouseAlarm(MapObject*, float seconds) override { Record("house alarm", seconds); }
    void CompleteEvent(const Symbol& event) override { m_Calls.push_back(std::string("event ") + event.c_str()); }
    void WatchedConditionalEvent(const Symbol& type, const Symbol& subject) override
    {
        m_Calls.push_back(std::string(type.c_str()) + " " + subject.c_str());
    }

    ZebWorld* GetZebWorld() const override { return m_World; }
    int32_t GetSceneState() const override { return m_State; }
    void GotoMapForObject(MapObject* object) override { m_Calls.push_back(std::string("go to ") + object->GetType().c_str()); }
    void OpenShop(MapObject* object) override { m_Calls.push_back(std::string("shop ") + object->GetType().c_str()); }
    void CreateNewZeb(MapObject* house, int, int) override
    {
        m_Calls.push_back(std::string("new zeb in ") + house->GetType().c_str());
    }

    // The seconds are cut to whole numbers, so 600.0f is recorded as "workplace alarm 600" and a
    // fraction such as 599.9 would read 599. Expected lists must use the truncated figure.
    void Record(const char* what, float seconds) { m_Calls.push_back(what + std::string(" ") + std::to_string(int(seconds))); }

    // Mutable because the const GetTownMapRevenue hands out a non-const pointer to it. Buildings
    // and tests work on this one object, so a test's Update() is what makes a building's revenue
    // collectable.
    mutable TownMapRevenue m_Revenue;
    std::vector<std::string> m_Calls;
    // Not owned. It stays null until the fixture's SetUp points it at the fixture's own world.
    ZebWorld* m_World = nullptr;
    // The scene state reported to buildings. It has to be set before a building is bound if the
    // binding is to see it, as the intro test does.
    int32_t m_State = 0;
};

// What the buildings ask of the screens above them: the director's dialogs,
// the HUD's career panel, the town-map icon layer, the goals and the
// competitions, in the order asked.
using ScreenCalls = std::vector<std::string>;

// Records the dialogs a building asks for and opens none, so a tap's effect can be read as plain
// text. A dialog request not overridden here goes to the recording base class and leaves no entry
// in the shared list.
class BuildingDirector final : public RecordingNotificationDirector {
public:
    explicit BuildingDirector(ScreenCalls& calls) : m_Calls(calls) {}
    void AddHouseOptionsDialog(IMapObject*) override { m_Calls.push_back("house options"); }
    void AddTownProgressDialog(IMapObject*) override { m_Calls.push_back("town progress"); }
    void AddHouseAddDialog(IMapObject*, int lifestylePoints) override
    {
        m_Calls.push_back("add house for " + std::to_string(lifestylePoints));
    }
    void AddConstructionRequirementsDialog(IMapObject*) override { m_Calls.push_back("construction requirements"); }
    // A reference to the fixture's list, not a copy, which is what puts the entries of several
    // fakes into one sequence. The list must outlive the director.
    ScreenCalls& m_Calls;
};

class BuildingApplication final : public IGameApplication {
public:
    // Like the game's application, it registers its director while it lives.
    explicit BuildingApplication(ScreenCalls& calls) : m_Director(std::make_shared<BuildingDirector>(calls))
    {
        // Registration happens in the constructor's body, when m_Director has already been made,
        // so whoever finds the application can also get its director.
        RegisterApplication(this);
        INotificationDirector::Register(m_Director.get());
    }
    ~BuildingApplication()
    {
        // The director is registered by raw pointer. The destructor's body runs before the members
        // are destroyed, so the pointer is withdrawn while m_Director still keeps the object
        // alive.
        INotificationDirector::Deregister(m_Director.get());
        DeregisterApplication(this);
    }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    // Held as the base type because GetNotificationDirector returns a reference to exactly this
    // kind of shared pointer. Were it declared as a pointer to BuildingDirector, the return would
    // convert it to a temporary and hand back a dangling reference.
    std::shared_ptr<NotificationDirector> m_Director;
};

class BuildingHud final : public HUDLayer {
public:
    explicit BuildingHud(ScreenCalls& calls) : m_Calls(calls) {}
    void ShowCareerPanel() override { m_Calls.push_back("career panel"); }
    ScreenCalls& m_Calls;
};

class BuildingTownIcons final : public TownMapIconLayer {
public:
    explicit BuildingTownIcons(ScreenCalls& calls) : m_Calls(calls) {}
    // Only the fact of the request is recorded. The icon itself is not kept, so this layer does
    // not extend its life; a test reaches it through the building.
    void AddTownMapIcon(const std::shared_ptr<TownMapIcon>&) override { m_Calls.push_back("icon added"); }
    void SetCheckIntroLevel() override { m_Calls.push_back("intro level"); }
    ScreenCalls& m_Calls;
};

// Answers the goal questions with fixed values, except for m_ForceSpend, which tests switch to
// choose between the two ways an empty house asks for its household.
class BuildingGoals final : public IGoalKeeper {
public:
    explicit BuildingGoals(ScreenCalls& calls) : m_Calls(calls) {}
    // The overload taking a Symbol records nothing, so goal checks made by id do not show up in
    // the expected lists. Only the overload taking an ObjectType does.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsForceSpendLPGoalActive() const override { return m_ForceSpend; }
    void CheckGoalComplete(const ObjectType* type, GoalType) override
    {
        // A null type is recorded as "?" instead of being dereferenced, so a wrong call shows up
        // as a failed comparison and not as a crash.
        m_Calls.push_back(std::string("goal built ") + (type ? type->GetID().c_str() : "?"));
    }
    ScreenCalls& m_Calls;
    bool m_ForceSpend = false;
};

class BuildingCompetitions final : public ICompetitions {
public:
    explicit BuildingCompetitions(ScreenCalls& calls) : m_Calls(calls) {}
    void ShowCompetitionDialog() override { m_Calls.push_back("competition dialog"); }
    void EndCompetition(bool) override {}
    int64_t GetTimeToCompetitionEnd() const override { return 0; }
    const Competition* GetCompetition(const Symbol&) const override { return nullptr; }
    void StartCompetition(const Symbol&, const Symbol&) override {}
    ScreenCalls& m_Calls;
};

class MapObjectBuildingsTest : public test::SaveGameTownTest {
protected:
    void SetUp() override
    {
        // TypesPath, which the base set-up relies on, replaces the global action factory. The
        // former pointer is therefore saved first; read afterwards, it could already be this
        // fixture's m_Actions, and tear-down would leave the global pointing into a destroyed
        // object.
        m_PreviousActions = ActionFactory::m_Instance;
        test::SaveGameTownTest::SetUp();
        // A fatal failure in the base set-up only returns from that function. This check stops
        // here as well, before the code below uses a save and a mount that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        m_PreviousTemplates = HouseTemplateData::m_Instance;
        // The path lies under the /town-small mount, which TypesPath makes, so the house designs
        // can be loaded only after the base set-up has run.
        m_Templates.ApplyDatabaseUpdate(CString("/town-small/data/houses.sb"));
        HouseTemplateData::m_Instance = &m_Templates;
        // The handler is shared by the whole process and captures this fixture. TearDown has to
        // clear it, or a later call would write to a destroyed m_PartyBoat.
        PartyBoatLayer::SetShowHandler([this](const std::string& context) { m_PartyBoat.push_back(context); });
        m_Engine.SetSceneGame(&m_SceneGame);
        m_SceneGame.SetGoalKeeper(&m_Goals);
        // The game layer takes ownership of the HUD and icon fakes, so tests hold no pointer to
        // them and read their calls from m_Screens.
        m_GameLayer.SetHUDLayer(std::make_unique<BuildingHud>(m_Screens));
        m_GameLayer.SetTownMapIconLayer(std::make_unique<BuildingTownIcons>(m_Screens));
        m_Scene.m_World = &m_World;
    }

    void TearDown() override
    {
        // The process-wide pointers are unhooked before the fixture's members are destroyed. The
        // order mirrors SetUp: the scene game, handler and templates go before the base tear-down,
        // and the action factory, saved first, is restored last.
        m_Engine.SetSceneGame(nullptr);
        PartyBoatLayer::SetShowHandler(nullptr);
        HouseTemplateData::m_Instance = m_PreviousTemplates;
        test::SaveGameTownTest::TearDown();
        ActionFactory::m_Instance = m_PreviousActions;
    }

    // The small town's content; its building types name its actions, so
    // those load first.
    CString TypesPath() override
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/town-small");
        m_Actions.ApplyDatabaseUpdate(CString("/town-small/data/actions.sb"));
        // The global must point at the filled factory before the returned path is loaded, since
        // the building types in that file refer to actions by name.
        ActionFactory::m_Instance = &m_Actions;
        return CString("/town-small/data/objects.sb");
    }

    CString WriteLots() override { return CString("/town-small/data/buildable_lots.sb"); }

    // A building of the small town's type, its flags the type's.
    qf::Ref<MapObject> Building(const Symbol& type)
    {
        // The same symbol serves as the object's id and its type, so the save's building record,
        // the lookup of the type and the names in the recorded calls agree.
        qf::Ref<MapObject> object = new MapObject(type, type);
        object->SetType(type);
        const ObjectType* definition = m_Objects->GetObjectType(type);
        EXPECT_NE(definition, nullptr) << type.c_str();
        // Setting the flags is what gives the object its building behaviour. For an unknown type
        // the flags become 0 and the object is no building; the checks are non-fatal because a
        // fatal assertion cannot be used in a function that returns a value, so the test goes on
        // and reports more failures.
        object->SetObjectFlags(definition ? definition->GetFlags() : 0u);
        EXPECT_TRUE(object->HasObjectFlag(MapObject::MacroMap)) << type.c_str();
        return object;
    }

    // Moves only the clock. Nothing reacts until the test calls UpdateGameTick on a building or
    // Update on the revenue. m_Now mirrors the fixed time, so expected end times can be written as
    // m_Now plus a duration.
    void Advance(int64_t seconds)
    {
        m_Now += seconds;
        Time::m_Time.SetFixedNowUTC(m_Now);
    }

    int64_t m_Now = kTownTestNow;
    ActionFactory* m_PreviousActions = nullptr;
    ActionFactory m_Actions;
    HouseTemplateData* m_PreviousTemplates = nullptr;
    HouseTemplateData m_Templates;
    BuildingScene m_Scene;
    std::vector<std::string> m_PartyBoat;
    // Declared before m_Application, m_Goals and m_Competitions, which keep references to it.
    // Members are built in this order and destroyed in reverse, so the list exists before its
    // users and outlives them.
    ScreenCalls m_Screens;
    BuildingApplication m_Application { m_Screens };
    GameLayer m_GameLayer;
    RecordingSceneGame m_SceneGame;
    BuildingGoals m_Goals { m_Screens };
    BuildingCompetitions m_Competitions { m_Screens };
    ZebWorld m_World;
};

TEST_F(MapObjectBuildingsTest, TheSavedStatesRestoreAsBuildingStates)
{
    // Each saved value that is accepted has a single bit set: 1, 2, 4 and 8. Zero, a combination
    // such as 3 and an unknown bit such as 16 give -1. No saved value in the table gives state 2,
    // which a building reaches on a tick once its construction time has run out.
    struct Case {
        int m_Saved;
        int m_Restored;
    };
    // The fourth stored state shows the finished building, not yet active.
    const Case cases[] = { { 1, 0 }, { 2, 1 }, { 4, 4 }, { 8, 3 }, { 0, -1 }, { 3, -1 }, { 16, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(TownMapBuildingBehaviour::RestoredBuildingState(c.m_Saved), c.m_Restored) << c.m_Saved;
}

// Without a house laid out for it, a building's house is the save's house
// record that names it: the new game's home stands for the household's house.
TEST_F(MapObjectBuildingsTest, TheWorldFindsABuildingsHouseInTheSave)
{
    // The two lookups are inverse to each other for the home. Each miss, whether of a lot without
    // a house, an unknown house or an empty symbol, gives an empty symbol back, so callers have to
    // test for that.
    EXPECT_EQ(m_World.GetHouseForObject(Symbol(OBJECT_MM_PLAYER_HOME)), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(m_World.GetHouseMacroObject(Symbol("HOUSE_PLAYER_HOME")), Symbol(OBJECT_MM_PLAYER_HOME));
    EXPECT_EQ(m_World.GetHouseForObject(Symbol("OBJECT_HOUSE_BRC_LOT_HOUSE_1")), Symbol()) << "a lot no house stands on";
    EXPECT_EQ(m_World.GetHouseMacroObject(Symbol("HOUSE_NONE")), Symbol());
    EXPECT_EQ(m_World.GetHouseForObject(Symbol()), Symbol());
}

// The type's MacroMap flag chooses the building's behaviour whenever the
// flags are set: the building keeps its lot while the flag stays; without
// the flag the object is no building, keeps no lot and starts no
// construction.
TEST_F(MapObjectBuildingsTest, TheMacroMapFlagChoosesTheBuildingsBehaviour)
{
    qf::Ref<MapObject> school = Building(kBuildingSchool);
    const BuildableLot* lot = m_Lots.GetLotByIndex(kLotTypeWorkplace, 0);
    ASSERT_NE(lot, nullptr);
    ASSERT_NE(school->GetBehaviour<TownMapBuildingBehaviour>(), nullptr);
    const int saved = m_Game->GetBuildings().GetBuildingUnlockedState(kBuildingSchool);
    school->SetBuildableLot(lot);
    // Setting an unrelated flag makes the object choose its behaviour again. The lot is kept
    // inside the behaviour, so finding it still there shows that the behaviour was not replaced by
    // a fresh one.
    school->SetFlag(MapObject::Selectable);
    EXPECT_EQ(school->GetBuildableLot(), lot) << "the same behaviour while the flag stays";

    // Removing the flag drops the behaviour and the lot with it. From here on the building calls
    // have no effect: the lot stays null, the state number reads 0, the saved state keeps the
    // value read above, and a tap returns false because nothing handled it.
    school->UnsetFlag(MapObject::MacroMap);
    EXPECT_EQ(school->GetBehaviour<TownMapBuildingBehaviour>(), nullptr);
    EXPECT_EQ(school->GetBuildableLot(), nullptr);
    school->SetBuildableLot(lot);
    school->StartConstruction(lot);
    EXPECT_EQ(school->GetBuildableLot(), nullptr);
    EXPECT_EQ(school->GetStateNumber(), 0);
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingUnlockedState(kBuildingSchool), saved);
    EXPECT_FALSE(school->HandleMacromapContextMenu(nullptr));
}

TEST_F(MapObjectBuildingsTest, AWorkplaceIsBuiltCompletedAndPaysItsRevenue)
{
    qf::Ref<MapObject> school = Building(kBuildingSchool);
    const BuildableLot* lot = m_Lots.GetLotByIndex(kLotTypeWorkplace, 0);
    ASSERT_NE(lot, nullptr);
    // The new game already has a town value, so the test compares the gain against this starting
    // figure.
    const int townValue = m_Game->GetTownmapValue();

    // Starting construction writes to both sides: the object goes to state 1, and the save gets
    // the constructing state and an end time of now plus 600 seconds. The remaining time is
    // derived from that end time. The scene is asked for a workplace alarm of the same length.
    school->StartConstruction(lot);
    EXPECT_EQ(school->GetStateNumber(), 1);
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingUnlockedState(kBuildingSchool), int(SaveGame::kBuildingConstructing));
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingSublimationTime(kBuildingSchool), m_Now + 600);
    EXPECT_TRUE(m_Game->GetBuildings().IsBuildingConstructionInProgress());
    EXPECT_EQ(school->BuildingTimeTilConstructed().Get(Denomination::kSeconds), 600);
    EXPECT_FALSE(school->BuildingConstructionFinished());

    // A tap while it is being built, with its lot, asks for the progress
    // dialog and changes nothing.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 1);

    // The clock is moved exactly to the end time, which counts as finished, and the tick then
    // takes the building from state 1 to 2. It waits there: unlocking in the save, the town value
    // and the revenue come only with the tap.
    Advance(600);
    school->UpdateGameTick(1000);
    EXPECT_EQ(school->GetStateNumber(), 2);
    EXPECT_TRUE(school->BuildingConstructionFinished());

    // The tap completes it.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    // Completion goes from 2 straight to 4, the active state, without stopping at 3. It also
    // raises the town value by 7 and releases the lot, which the building holds only until it is
    // complete.
    EXPECT_EQ(school->GetStateNumber(), 4);
    EXPECT_TRUE(m_Game->IsBuildingUnlocked(kBuildingSchool));
    EXPECT_FALSE(m_Game->GetBuildings().IsBuildingConstructionInProgress());
    EXPECT_TRUE(school->BuildingConstructionFinished());
    EXPECT_EQ(m_Game->GetTownmapValue(), townValue + 7);
    EXPECT_EQ(school->GetBuildableLot(), nullptr);

    // Nothing to collect until the period has passed.
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    // The period is 120 seconds and, as with construction, its exact end is enough. The revenue
    // has to be updated after the clock moves, because CanCollectRevenue reflects the last Update.
    Advance(120);
    m_Scene.m_Revenue.Update();
    ASSERT_TRUE(school->CanCollectRevenue());

    const int money = m_Game->GetMoney();
    school->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money + 30);
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    // After the collection a full period starts again, in milliseconds here: 120 seconds are
    // 120000.
    EXPECT_EQ(m_Scene.m_Revenue.Find(kBuildingSchool).timeLeft, 120000);
    // The list covers the whole life of the building, so it also shows that neither tap asked the
    // scene for anything: one alarm at the start of construction and one watched event at the
    // collection.
    const std::vector<std::string> calls = { "workplace alarm 600", "WATCHERTYPE_COLLECTREVENUE REVENUE_TOWNMAP" };
    EXPECT_EQ(m_Scene.m_Calls, calls);
}

TEST_F(MapObjectBuildingsTest, ACollectionWithNothingWaitingChangesNothing)
{
    // The salon has no lot in this data: it earns nothing.
    const Symbol salon("OBJECT_MM_SALON");
    qf::Ref<MapObject> building = Building(salon);
    // The save and the object are set separately: the save's record becomes active with a reward
    // time of 5000, and the object goes to state 4 without any construction. Both are needed for
    // the collection to get past the checks on the building's state and fail only for want of
    // revenue.
    m_Game->SetBuildingActive(salon, 0, -1);
    m_Game->SetBuildingRewardTimeMillis(salon, 5000);
    building->BuildingStateTransition(4);
    const int money = m_Game->GetMoney();

    building->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    // The walk serves as a reader. It stops at the salon among the unlocked buildings, and the
    // update by 0 returns the stored time unchanged. A value of 5000 shows that the refused
    // collection did not restart the period.
    SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
    while (walk.MoveNext() && walk.GetId() != salon) {
    }
    EXPECT_EQ(walk.UpdateRewardTimeMillis(0), 5000);
}

TEST_F(MapObjectBuildingsTest, AnActivePartyBoatOpensItsScreenAndNeverCollects)
{
    qf::Ref<MapObject> boat = Building(kBuildingBoat);
    m_Game->SetBuildingActive(kBuildingBoat, -1, -1);
    // The forced gift gives the boat something waiting. The two questions then differ:
    // HasRevenueToBeCollected is true, but CanCollectRevenue is false, so a tap falls through to
    // opening the boat's screen and no collect-revenue event is recorded.
    m_Game->GetSocialGifts().ForceSocialGift();
    boat->BuildingStateTransition(4);
    m_Scene.m_Revenue.Update();
    EXPECT_TRUE(boat->HasRevenueToBeCollected());
    EXPECT_FALSE(boat->CanCollectRevenue());

    EXPECT_TRUE(boat->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(m_PartyBoat, std::vector<std::string> { "Map Icon" });
    EXPECT_EQ(m_Scene.m_Calls, std::vector<std::string> { "event GOAL_TUTE_VISIT_PARTYBOAT" });
}

TEST_F(MapObjectBuildingsTest, TheHouseCostTableIsReadWithinItsRows)
{
    // The table has two rows, 0 and 1. A count of 2 or 40 is held to row 1 and -1 to row 0, so for
    // these counts the returned pointer is valid and callers need not check the range themselves.
    struct Case {
        int m_Count;
        int m_Row;
    };
    // Past the table the last row applies; below it the first.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 40, 1 }, { -1, 0 } };
    for (const Case& c : cases) {
        const HouseCost* costs = TownMapBuildingBehaviour::GetBoundedHouseCosts(c.m_Count);
        ASSERT_NE(costs, nullptr) << c.m_Count;
        EXPECT_EQ(costs->m_Index, c.m_Row) << c.m_Count;
    }

    // A house built while the town has more houses than rows records the
    // last row as its house index.
    // The house count is the rows less the vacant house plots: with none
    // vacant it reaches the table's length.
    std::vector<Symbol> vacant;
    // The ids are gathered first and changed afterwards. Activating a house inside the walk would
    // alter the set of vacant buildings that the iterator is going through.
    for (SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingVacant); walk.MoveNext();)
        if (SaveGameBuildings::IsHouseBuilding(walk.GetId()))
            vacant.push_back(walk.GetId());
    for (const Symbol& id : vacant)
        m_Game->SetBuildingActive(id, 0, 0);
    // A precondition for the check below: a count of 2 is one past the last row index. If the data
    // gave fewer houses, the recorded index 1 would prove nothing about the limit.
    ASSERT_EQ(m_Game->GetHouseCount(), 2);
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
    // With two houses counted, the construction records index 1 and not 2, which shows that it
    // uses the bounded row and not the raw count.
    house->StartConstruction(m_Lots.GetLotByIndex(kLotTypeHouse, 0));
    EXPECT_EQ(m_Game->GetBuildingDataHouseIndex(kBuildingNPCHouse), 1);
    EXPECT_TRUE(m_Game->GetBuildings().IsHouseConstructionInProgress());
}

TEST_F(MapObjectBuildingsTest, ABuildReasonKeepsItsLastTwentyCharacters)
{
    // The reason is the template's name, then ":H" and the number, cut from the front to 20
    // characters so that the number survives. A name of 17 characters with ":H1" makes exactly 20
    // and stays whole; 19 characters with ":H12" make 23, so the leading "HOU" is lost.
    struct Case {
        const char* m_Template;
        int m_Number;
        const char* m_Reason;
    };
    const Case cases[] = {
        { "HOUSE_A", 3, "HOUSE_A:H3" },
        { "HOUSE_INTRO_MANSI", 1, "HOUSE_INTRO_MANSI:H1" },
        { "HOUSE_INTRO_MANSION", 12, "SE_INTRO_MANSION:H12" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TownMapBuildingBehaviour::GetBuildReasonText(Symbol(c.m_Template), c.m_Number), c.m_Reason) << c.m_Template;
}

TEST_F(MapObjectBuildingsTest, ANewHouseChargesOneCurrencyAndCountsItsBuild)
{
    const HouseTemplateData& templates = m_Templates;
    // Two other households' houses stand already; the counter lags behind.
    m_Game->SetBuildingActive(kBuildingNPCHouse, 0, 0);
    m_Game->SetBuildingActive(Symbol("OBJECT_HOUSE_BRC_LOT_HOUSE_1"), 0, 0);
    // Counted from the save instead of being written as a constant, because the new game may hold
    // such houses already. The expected build counts below are relative to it.
    const int npcHouses = m_Game->GetBuildings().GetTownmapNPCHouseCount();
    ASSERT_GE(npcHouses, 2);
    // The counter is put behind the real number of houses on purpose. The first build must lift it
    // from 0 to npcHouses, and the next two add one each: with two houses standing, the counter
    // would read 2, 3 and 4.
    m_Game->SetCounter("house_build_count", 0);
    m_Game->AdjustLifestylePointsNoTelemetry(100);
    m_Game->AdjustMoneyNoTelemetry(1000);

    // Each design costs lifestyle points or coins, not both, and the last is free. The first takes
    // 10 points and leaves the coins alone; the second takes 40 coins and leaves the points alone.
    struct Case {
        const char* m_Template;
        int m_Lifepoints;
        int m_Zebcoins;
        int m_BuildCount;
    };
    const Case cases[] = {
        { "HOUSE_INTRO_MANSION", -10, 0, npcHouses },
        { "HOUSE_EMPTY_LOT_BIG", 0, -40, npcHouses + 1 },
        { "HOUSE_PLAYER_HOME", 0, 0, npcHouses + 2 },
    };
    for (const Case& c : cases) {
        const int index = templates.GetHouseIndexByID(Symbol(c.m_Template));
        ASSERT_GE(index, 0) << c.m_Template;
        qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
        // Balances carry over from one case to the next, so each case measures its own difference.
        // The amounts granted above are large enough that no build is refused for want of funds.
        const int lifepoints = m_Game->GetLifestylePoints();
        const int money = m_Game->GetMoney();
        house->StartNPCHouseConstruction(Symbol(c.m_Template), index);
        EXPECT_EQ(m_Game->GetLifestylePoints() - lifepoints, c.m_Lifepoints) << c.m_Template;
        EXPECT_EQ(m_Game->GetMoney() - money, c.m_Zebcoins) << c.m_Template;
        EXPECT_EQ(house->GetStateNumber(), 1) << c.m_Template;
        EXPECT_EQ(m_Game->GetHouseTemplateUnderConstruction(), Symbol(c.m_Template)) << c.m_Template;
        // The counter is read by raising it: the call returns the new value, and one less is what
        // the build left. The next line puts that value back, so the reading does not disturb the
        // following case.
        EXPECT_EQ(m_Game->IncrementCounter("house_build_count") - 1, c.m_BuildCount) << c.m_Template;
        m_Game->SetCounter("house_build_count", c.m_BuildCount);
    }

    // A design index outside the templates changes nothing.
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
    const int lifepoints = m_Game->GetLifestylePoints();
    // The name is a valid design, but the index decides. With 999 the call returns before the
    // charge and before the state changes, so the player does not pay for a house that is not
    // started.
    house->StartNPCHouseConstruction(Symbol("HOUSE_INTRO_MANSION"), 999);
    EXPECT_EQ(m_Game->GetLifestylePoints(), lifepoints);
    EXPECT_EQ(house->GetStateNumber(), 0);
}

TEST_F(MapObjectBuildingsTest, TheIconShowsTheStateAndSwallowsTapsWhileHidden)
{
    // An icon that draws while asked to, as the icon work's will.
    class ShownIcon : public TownMapIcon {
    public:
        ShownIcon() : TownMapIcon(nullptr) {}
        // Lets the test decide whether the icon counts as drawn, which a tap on the building asks
        // about before it acts.
        bool ShouldRender() const override { return m_Shown; }
        bool m_Shown = true;
    };
    qf::Ref<MapObject> school = Building(kBuildingSchool);
    auto icon = std::make_shared<ShownIcon>();
    school->SetTownMapIcon(icon);
    struct Case {
        int m_State;
        int m_Mode;
    };
    // Any other state keeps the mode it had.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 5 }, { 4, 6 }, { 7, 6 } };
    for (const Case& c : cases) {
        // The cases share one icon and depend on their order. The last row expects mode 6 for the
        // unknown state 7 only because state 4 left that mode behind. Mode 4 is not reached from
        // any state in the table.
        school->BuildingStateTransition(c.m_State);
        EXPECT_EQ(icon->GetMode(), c.m_Mode) << c.m_State;
    }

    // A building waiting for completion: an undrawn icon or one in its
    // outro animation swallows the tap.
    school->SetBuildableLot(m_Lots.GetLotByIndex(kLotTypeWorkplace, 0));
    school->BuildingStateTransition(2);
    // A swallowed tap still returns true, so it is treated as handled and goes no further, while
    // the building stays in state 2. The return value alone therefore does not show that anything
    // was completed.
    icon->m_Shown = false;
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 2);
    icon->m_Shown = true;
    // The mode is set on the icon directly, so the building remains in state 2 and only the icon
    // differs. Back in mode 3, the one that belongs to state 2, the same tap completes the
    // building and the icon follows to mode 6.
    icon->SetMode(4);
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 2);
    icon->SetMode(3);
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 4);
    EXPECT_EQ(icon->GetMode(), 6);
}

TEST_F(MapObjectBuildingsTest, ABuiltHouseOfTheFourthStateOnlyPlaysItsVisitSound)
{
    // Stored state 8 restores as built, not active: the tap does nothing more.
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
    // The state comes through the same conversion that a loaded save uses, so the test covers the
    // path from the stored value to the tap: 8 becomes state 3, which the tap handles without
    // leaving it.
    house->BuildingStateTransition(TownMapBuildingBehaviour::RestoredBuildingState(SaveGame::kBuildingReadyToAddZeb));
    EXPECT_EQ(house->GetStateNumber(), 3);
    EXPECT_TRUE(house->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(house->GetStateNumber(), 3);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
}

TEST_F(MapObjectBuildingsTest, BindingToTheTownMeshPlacesTheBuildingAndRestoresItsStoredState)
{
    // The town: the building's node, turned a quarter, with its walk-to
    // point in front of it.
    midp::ReferenceCountedPointer<::m3g::Group> town(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> walkTo(new ::m3g::Group());
    // Positions add up along the tree: the walk-to point is a child of the node, so its place in
    // the town is (320, 0, 640) plus (0, 0, 64), that is (320, 0, 704). The building is expected
    // there and not at the node's own origin.
    node->SetTranslation(320.0f, 0.0f, 640.0f);
    walkTo->SetTranslation(0.0f, 0.0f, 64.0f);
    node->AddChild(walkTo.get());
    town->AddChild(node.get());

    struct Case {
        const char* m_Name;
        int m_Saved;
        bool m_WithNode;
        int m_State;
    };
    const Case cases[] = {
        { "vacant", SaveGame::kBuildingVacant, true, 0 },
        { "constructing", SaveGame::kBuildingConstructing, true, 1 },
        { "the fourth stored state", SaveGame::kBuildingReadyToAddZeb, true, 3 },
        { "active", SaveGame::kBuildingUnlocked, true, 4 },
        { "without its node nothing is restored", SaveGame::kBuildingUnlocked, false, -1 },
    };
    for (const Case& c : cases) {
        // The saved state is written before the building is made and bound, because the binding
        // reads it from the save. A fresh object is used for each case, so no state carries over.
        m_Game->SetBuildingState(kBuildingSchool, c.m_Saved, 0, 0, -1);
        qf::Ref<MapObject> school = Building(kBuildingSchool);
        school->InitMacromapObject(town.get(), c.m_WithNode ? node.get() : nullptr, nullptr, nullptr,
                                   c.m_WithNode ? walkTo.get() : nullptr);
        // Without its node the building ends in state -1, even though the save says it is active.
        // This differs from the 0 of a building that was never bound. A model exists in either
        // case, but the position is checked only where there is a node to take it from.
        EXPECT_EQ(school->GetStateNumber(), c.m_State) << c.m_Name;
        ASSERT_NE(school->GetModel(), nullptr) << c.m_Name;
        if (c.m_WithNode) {
            EXPECT_FLOAT_EQ(school->GetPos().getX(), 320.0f) << c.m_Name;
            EXPECT_FLOAT_EQ(school->GetPos().getZ(), 704.0f) << c.m_Name;
        }
    }
}


TEST_F(MapObjectBuildingsTest, AnActiveBuildingsTapTakesTheFirstMatchingActionOfItsType)
{
    const Symbol houseId("HOUSE_NPC_TEST");
    // Ties the house id to the building, so that a tap on the building can find whose house it is.
    m_World.AddTownHouse({ houseId, kBuildingNPCHouse, nullptr, nullptr });
    // Each case expects one entry in one list and nothing in the other. Comparing both lists also
    // shows that a tap stops at its first match and does not run a second action.
    struct Case {
        const char* m_Type;
        bool m_ForceSpend;
        std::vector<std::string> m_Scene;
        ScreenCalls m_Screens;
    };
    // The actions' conditions are not consulted; the school's action is a
    // kind of going to work, the community centre's the record centre. The
    // other household's house has nobody yet, so it asks for its household.
    const Case cases[] = {
        { "OBJECT_MM_PLAYER_HOME", false, { "go to OBJECT_MM_PLAYER_HOME" }, {} },
        { "OBJECT_MM_SALON", false, { "shop OBJECT_MM_SALON" }, {} },
        { "OBJECT_MM_SCHOOL", false, {}, { "career panel" } },
        { "OBJECT_MM_COMMUNITYCENTER", false, {}, { "competition dialog" } },
        { "OBJECT_MM_BRC_NPC_HOUSE_01", false, {}, { "house options" } },
        { "OBJECT_MM_BRC_NPC_HOUSE_01", true, { "new zeb in OBJECT_MM_BRC_NPC_HOUSE_01" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Type) + (c.m_ForceSpend ? " while a goal makes the player spend" : ""));
        // The recorders belong to the fixture and would otherwise keep the previous case's calls.
        // The goal switch is also set each time, since it decides between the dialog and the
        // scene's new zeb for the same house.
        m_Scene.m_Calls.clear();
        m_Screens.clear();
        m_Goals.m_ForceSpend = c.m_ForceSpend;
        qf::Ref<MapObject> building = Building(Symbol(c.m_Type));
        m_Game->SetBuildingActive(Symbol(c.m_Type), 0, -1);
        building->BuildingStateTransition(4);
        EXPECT_TRUE(building->HandleMacromapContextMenu(nullptr));
        EXPECT_EQ(m_Scene.m_Calls, c.m_Scene);
        EXPECT_EQ(m_Screens, c.m_Screens);
    }
}

TEST_F(MapObjectBuildingsTest, AnotherHouseholdsCompletedHouseAsksForItsHousehold)
{
    const Symbol houseId("HOUSE_NPC_TEST");
    m_World.AddTownHouse({ houseId, kBuildingNPCHouse, nullptr, nullptr });
    const std::string type = kBuildingNPCHouse.c_str();
    // The build goal and the intro level are reported whether the completion is quiet or not, and
    // before any request for the household. The quiet flag holds back only the token and that
    // request; the goal switch changes who is asked, not whether the token is given.
    struct Case {
        const char* m_Name;
        bool m_Quiet;
        bool m_ForceSpend;
        bool m_Token;
        std::vector<std::string> m_Scene;
        ScreenCalls m_Screens;
    };
    const Case cases[] = {
        { "quiet: no token, nothing asked", true, false, false, {}, { "goal built " + type, "intro level" } },
        { "the house options dialog", false, false, true, {}, { "goal built " + type, "intro level", "house options" } },
        { "a goal makes the player spend: the first member at once", false, true, true, { "new zeb in " + type },
          { "goal built " + type, "intro level" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Scene.m_Calls.clear();
        m_Screens.clear();
        m_Goals.m_ForceSpend = c.m_ForceSpend;
        const Symbol zeb(OBJECT_ABSTRACT_ZEB);
        // The token may not be registered before it is first given, so its count is read only if
        // it is, and 0 stands in otherwise. Tokens carry over between cases, which is why the test
        // expects one more than before and not a fixed number.
        const bool registered = m_Game->TokenRegistered(zeb);
        const int tokens = registered ? m_Game->GetTokenCount(zeb, Symbol(TOKEN_CONTEXT_FREE)) : 0;
        qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
        house->SetBuildableLot(m_Lots.GetLotByIndex(kLotTypeHouse, 0));
        // The house is put straight into the state that waits for completion, with its lot, so
        // CompleteConstruction can be called without running the clock.
        house->BuildingStateTransition(2);
        house->CompleteConstruction(c.m_Quiet);
        EXPECT_EQ(house->GetStateNumber(), 4);
        EXPECT_TRUE(m_Game->IsBuildingUnlocked(kBuildingNPCHouse));
        EXPECT_EQ(m_Game->TokenRegistered(zeb), registered || c.m_Token);
        if (c.m_Token) {
            EXPECT_EQ(m_Game->GetTokenCount(zeb, Symbol(TOKEN_CONTEXT_FREE)), tokens + 1);
        }
        EXPECT_EQ(m_Scene.m_Calls, c.m_Scene);
        EXPECT_EQ(m_Screens, c.m_Screens);
        // Gives the plot back in the save, so the next case starts with a house that is not yet
        // unlocked and its unlocked check means something.
        m_Game->SetBuildingVacant(kBuildingNPCHouse);
    }
}

TEST_F(MapObjectBuildingsTest, TheFirstHauntedHouseIsFreeUntilItsTutorialFlagIsDisabled)
{
    const int index = m_Templates.GetHouseIndexByID(Symbol(HOUSE_HAUNTED));
    ASSERT_GE(index, 0);
    m_Game->AdjustMoneyNoTelemetry(1000);
    struct Case {
        bool m_FlagDisabled;
        int m_Zebcoins;
    };
    // Both house cost rows price it at 60 Zebcoins.
    const Case cases[] = { { false, 0 }, { true, -60 } };
    for (const Case& c : cases) {
        if (c.m_FlagDisabled)
            m_Game->DisableTutorial(Symbol("EVENT_FREE_HAUNTED_HOUSE"));
        qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
        const int money = m_Game->GetMoney();
        house->StartNPCHouseConstruction(Symbol(HOUSE_HAUNTED), index);
        EXPECT_EQ(house->GetStateNumber(), 1) << c.m_FlagDisabled;
        EXPECT_EQ(m_Game->GetMoney() - money, c.m_Zebcoins) << c.m_FlagDisabled;
    }
}

TEST_F(MapObjectBuildingsTest, DemolitionSendsEveryoneThereHomeAndRemovesTheCleaners)
{
    const Symbol houseId("HOUSE_NPC_TEST");
    const Symbol elsewhere("HOUSE_ELSEWHERE");
    m_World.AddTownHouse({ houseId, kBuildingNPCHouse, nullptr, nullptr });
    // Three rules are covered. A zeb located at the demolished house goes to its own home; one
    // with a cleaner's age is also marked dead; one located elsewhere is left where it is, even
    // though it has the same home.
    struct Case {
        const char* m_Id;
        Symbol m_Age;
        Symbol m_Location;
        Symbol m_LocationAfter;
        bool m_Dead;
    };
    const Symbol home("HOUSE_PLAYER");
    const Case cases[] = {
        { "ZEB_VISITOR", Symbol("adult"), houseId, home, false },
        { "ZEB_PEE_CLEANER", MAZDescription::AgePeeCleaner, houseId, home, true },
        { "ZEB_POOL_CLEANER", MAZDescription::AgePoolCleaner, houseId, home, true },
        { "ZEB_AWAY", Symbol("adult"), elsewhere, elsewhere, false },
    };
    for (const Case& c : cases) {
        SaveGame::ZebRecordPointer zeb = m_Game->CreateZebRecord(Symbol(c.m_Id), Symbol("OBJECT_ZEB"));
        ASSERT_NE(zeb, nullptr) << c.m_Id;
        // The age sits two levels down in the record, under event_extra and maz_description.
        // Without it the cleaners would look like ordinary visitors and stay alive.
        zeb->GetZebObject().GetOrCreateObject("event_extra").GetOrCreateObject("maz_description").Set("age", c.m_Age);
        zeb->SetHome(home);
        zeb->SetMapLocation(c.m_Location);
    }
    m_Game->SetBuildingActive(kBuildingNPCHouse, 0, 0);
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse);
    house->BuildingStateTransition(4);

    // Demolition resets the object and the save together and tells the icon layer to check the
    // intro level again. The people are found by comparing their map location with the house id
    // that the world gives for this building, hence the AddTownHouse call above.
    house->ResetBuilding();
    EXPECT_EQ(house->GetStateNumber(), 0);
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingUnlockedState(kBuildingNPCHouse), int(SaveGame::kBuildingVacant));
    EXPECT_TRUE(m_Game->GetZebWasDeleted());
    EXPECT_EQ(m_Screens, ScreenCalls { "intro level" });
    for (const Case& c : cases) {
        // The records are fetched again from the save after the demolition. A dead cleaner's
        // record is still there, with its location changed, so removal here means a mark on the
        // record and not its deletion.
        SaveGame::ZebRecordPointer zeb = m_Game->GetZebRecord(Symbol(c.m_Id));
        ASSERT_NE(zeb, nullptr) << c.m_Id;
        EXPECT_EQ(zeb->GetMapLocation(), c.m_LocationAfter) << c.m_Id;
        EXPECT_EQ(zeb->IsDead(), c.m_Dead) << c.m_Id;
    }
}

TEST_F(MapObjectBuildingsTest, ABuildingAndALakeStandAtTheMiddleOfTheirBounds)
{
    // The three bounds locators: x and z from the middle of the first two,
    // the height from the third.
    const struct {
        const char* m_UserId;
        float m_X, m_Y, m_Z;
    } bounds[] = {
        { "USERID_NODE_HOTSPOT_BOUNDING_TL", 300.0f, 0.0f, 200.0f },
        { "USERID_NODE_HOTSPOT_BOUNDING_BR", 100.0f, 0.0f, 260.0f },
        { "USERID_NODE_HOTSPOT_BOUNDING_HEIGHT", 0.0f, 40.0f, 0.0f },
    };
    // The locators are found by user id, which is the symbol's value as a 32-bit number, so the id
    // is set explicitly. The first has the larger x and the smaller z: (300 + 100) / 2 is 200 and
    // (200 + 260) / 2 is 230, whichever corner is larger.
    auto withBounds = [&bounds](::m3g::Group* node) {
        for (const auto& b : bounds) {
            ::m3g::Group* locator = test::AddGroup(node, b.m_UserId);
            locator->SetUserID(int32_t(Symbol(b.m_UserId)));
            locator->SetTranslation(b.m_X, b.m_Y, b.m_Z);
        }
    };
    midp::ReferenceCountedPointer<::m3g::Group> town(new ::m3g::Group());
    ::m3g::Group* node = test::AddGroup(town.get(), "building");
    withBounds(node);
    qf::Ref<MapObject> school = Building(kBuildingSchool);
    // No walk-to point is given here. The centre is worked out from the bounds alone and does not
    // need one.
    school->InitMacromapObject(town.get(), node, nullptr, nullptr, nullptr);
    const Vectormath::Aos::Point3 centre = school->GetMacroMapCenter();
    EXPECT_FLOAT_EQ(centre.getX(), 200.0f);
    EXPECT_FLOAT_EQ(centre.getY(), 40.0f);
    EXPECT_FLOAT_EQ(centre.getZ(), 230.0f);

    // A lake is placed at its centre.
    midp::ReferenceCountedPointer<::m3g::Group> lake(new ::m3g::Group());
    // The mesh lies well away from the bounds: the middle of its two points is (128, 0, 64). A
    // lake placed by its mesh would therefore fail the checks below, which expect the centre taken
    // from the locators.
    test::AddMesh(lake.get(), "water", { 64.0f, 0.0f, 32.0f, 192.0f, 0.0f, 96.0f }, { test::MakeAppearance() });
    withBounds(lake.get());
    qf::Ref<MapObject> water = new MapObject();
    water->InitLakeObject(lake.get());
    EXPECT_FLOAT_EQ(water->GetPos().getX(), 200.0f);
    EXPECT_FLOAT_EQ(water->GetPos().getY(), 40.0f);
    EXPECT_FLOAT_EQ(water->GetPos().getZ(), 230.0f);
}

TEST_F(MapObjectBuildingsTest, DuringTheTownMapIntroTheHomesIconSitsOnItsIntroNode)
{
    // The icon's layout with a widget class, so that its root is made as
    // the icon; once for the process (the cache keeps what it loaded). It
    // is written in this test's own folder: the shared layout test folder
    // is mounted once per process, and this fixture's tear-down clears the
    // mounts.
    static const bool s_Layouts = [this] {
        // The lambda runs only for the first fixture in the process and is not stored, so the
        // captured fixture is used only while it lives. The file is written under m_Root but
        // loaded as /tmp/..., the path that the mounted file system sees.
        scene2d_new::layouts::LayoutTestLayouts db;
        db.AddLayout("_hud_construct_building_icon_townmap_root").Set("widget_class", "TownMapIcon");
        // The new game's home pays its revenue: its icon is the reward one.
        db.AddLayout("_hud_construct_building_icon_townmap_root_reward").Set("widget_class", "TownMapIcon");
        EXPECT_TRUE(zt::WriteFile(m_Root + "/tmp/town_icon_layouts.sb",
                                  scene2d_new::layouts::LayoutTestImage(db.GetDatabase())));
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(CString("/tmp/town_icon_layouts.sb"), false);
        return true;
    }();
    (void)s_Layouts;
    struct Case {
        const char* m_Name;
        int32_t m_SceneState;
        bool m_IntroNode;
        float m_X, m_Y, m_Z;
    };
    // The bounds put the centre at (200, 40, 230); the intro node stands at
    // (16, 8, 48) under the home's locator.
    const Case cases[] = {
        { "outside the intro: the centre", 0, true, 200.0f, 40.0f, 230.0f },
        { "in the intro: the intro node", 151, true, 16.0f, 8.0f, 48.0f },
        { "in the intro without the node: the centre", 151, false, 200.0f, 40.0f, 230.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        midp::ReferenceCountedPointer<::m3g::Group> town(new ::m3g::Group());
        ::m3g::Group* node = test::AddGroup(town.get(), "home");
        const struct {
            const char* m_UserId;
            float m_X, m_Y, m_Z;
        } locators[] = {
            { "USERID_NODE_HOTSPOT_BOUNDING_TL", 300.0f, 0.0f, 200.0f },
            { "USERID_NODE_HOTSPOT_BOUNDING_BR", 100.0f, 0.0f, 260.0f },
            { "USERID_NODE_HOTSPOT_BOUNDING_HEIGHT", 0.0f, 40.0f, 0.0f },
            { "USERID_LOCATOR_PLAYER_HOUSE", 0.0f, 0.0f, 0.0f },
        };
        for (const auto& l : locators) {
            ::m3g::Group* locator = test::AddGroup(node, l.m_UserId);
            locator->SetUserID(int32_t(Symbol(l.m_UserId)));
            locator->SetTranslation(l.m_X, l.m_Y, l.m_Z);
            // The node and the house locator both stand at the origin, so the intro node's own
            // translation is also its place in the town. Leaving it out in the third case shows
            // that the icon falls back to the centre, even during the intro.
            if (c.m_IntroNode && std::string(l.m_UserId) == "USERID_LOCATOR_PLAYER_HOUSE") {
                ::m3g::Group* intro = test::AddGroup(locator, "node_intro_icon");
                intro->SetUserID(int32_t(Symbol("node_intro_icon")));
                intro->SetTranslation(16.0f, 8.0f, 48.0f);
            }
        }
        // Set before the binding, because the icon is made and placed while the building is bound.
        // A state set afterwards would not reach the position checked here.
        m_Scene.m_State = c.m_SceneState;
        qf::Ref<MapObject> home = Building(Symbol(OBJECT_MM_PLAYER_HOME));
        home->InitMacromapObject(town.get(), node, nullptr, nullptr, nullptr);
        const std::shared_ptr<TownMapIcon>& icon = home->GetTownMapIcon();
        ASSERT_NE(icon, nullptr);
        // The icon points back to its building and carries the building's type, which is what
        // links a tap on the icon to the right object.
        EXPECT_EQ(icon->GetMapObject(), home.get());
        EXPECT_EQ(icon->GetObjectType(), Symbol(OBJECT_MM_PLAYER_HOME));
        EXPECT_FLOAT_EQ(icon->GetWorldPosition().getX(), c.m_X);
        EXPECT_FLOAT_EQ(icon->GetWorldPosition().getY(), c.m_Y);
        EXPECT_FLOAT_EQ(icon->GetWorldPosition().getZ(), c.m_Z);
    }
}

} // namespace
} // namespace qf::app
