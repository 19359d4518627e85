// Town-map buildings over a new game with the small town's buildable lots: the
// states restored from the save, a workplace from construction through
// completion to collection, the party boat's tap, and the house cost table
// kept to its rows.
#include "world/live/MapObject.h"

#include "savegame/SaveGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "game/Time.h"
#include "microedition/m3g/Group.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "data/HouseTemplateData.h"
#include "social/ui/PartyBoatLayer.h"
#include "worldview/ui/TownMapIcon.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownMapRevenue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Each symbol serves both as the map object's type and as the key under which the save stores that
// building. The tests can therefore drive a MapObject and then look up its effect in the save by
// the same symbol.
const Symbol kBuildingSchool("OBJECT_MM_SCHOOL");
const Symbol kBuildingNPCHouse("OBJECT_MM_BRC_NPC_HOUSE_01");
const Symbol kBuildingBoat(OBJECT_MM_PARTYBOAT);

// The scene a building reaches: its revenue and what it asks for, recorded.
class BuildingScene : public IPlacedObjectScene {
public:
    // Registers this scene as the current one while it lives. It is a fixture member, so it is in
    // place before SetUp runs and is withdrawn after TearDown has finished.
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
    // The "event " prefix keeps completed events distinct from watched ones, which are logged as
    // type and subject, when a test compares the whole call list.
    void CompleteEvent(const Symbol& event) override { m_Calls.push_back(std::string("event ") + event.c_str()); }
    void WatchedConditionalEvent(const Symbol& type, const Symbol& subject) override
    {
        m_Calls.push_back(std::string(type.c_str()) + " " + subject.c_str());
    }

    // Drops the fraction of the seconds so that entries compare as plain text: 600.0f is logged as
    // "workplace alarm 600".
    void Record(const char* what, float seconds) { m_Calls.push_back(what + std::string(" ") + std::to_string(int(seconds))); }

    // Mutable because GetTownMapRevenue is const yet hands out a pointer through which the revenue
    // can be changed.
    mutable TownMapRevenue m_Revenue;
    std::vector<std::string> m_Calls;
};

class MapObjectBuildingsTest : public test::SaveGameTownTest {
protected:
    // The show handler captures this fixture and appends the context of each showing to
    // m_PartyBoat. TearDown has to clear it while the fixture still exists.
    void SetUp() override
    {
        test::SaveGameTownTest::SetUp();
        PartyBoatLayer::SetShowHandler([this](const std::string& context) { m_PartyBoat.push_back(context); });
    }

    void TearDown() override
    {
        PartyBoatLayer::SetShowHandler(nullptr);
        test::SaveGameTownTest::TearDown();
    }

    void AddTypes(test::ObjectsDatabaseBuilder& types) override
    {
        types.AddType("OBJECT_MM_PARTYBOAT", "OBJECT_ABSTRACT_TOWN_BUILDING");
    }

    // The small town's buildable lots.
    CString WriteLots() override
    {
        // The mount comes first because the path returned below lies under /town-small.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/town-small");
        return CString("/town-small/data/buildable_lots.sb");
    }

    // Makes a map object whose identifier and type are the same symbol, with the flags set last.
    // It binds no mesh and assigns no lot, so a test adds those itself when it needs them.
    qf::Ref<MapObject> Building(const Symbol& type, uint32_t flags)
    {
        qf::Ref<MapObject> object = new MapObject(type, type);
        object->SetType(type);
        object->SetObjectFlags(flags);
        return object;
    }

    // Moves the pinned clock on by whole seconds. Nothing is ticked by this: a test still has to
    // call UpdateGameTick on the building or Update on the revenue before the new time shows in
    // them.
    void Advance(int64_t seconds)
    {
        m_Now += seconds;
        Time::m_Time.SetFixedNowUTC(m_Now);
    }

    // Has to agree with the game clock before the first Advance, since the workplace test expects
    // a finish time of m_Now + 600 without having moved the clock.
    int64_t m_Now = kTownTestNow;
    BuildingScene m_Scene;
    std::vector<std::string> m_PartyBoat;
};

// Stored states are single bits, while the restored numbers are the ones GetStateNumber reports.
// Zero, a mix of bits such as 3, and a bit beyond the known four such as 16 all give -1.
TEST_F(MapObjectBuildingsTest, TheSavedStatesRestoreAsBuildingStates)
{
    struct Case {
        int m_Saved;
        int m_Restored;
    };
    // The fourth stored state shows the finished building, not yet active.
    const Case cases[] = { { 1, 0 }, { 2, 1 }, { 4, 4 }, { 8, 3 }, { 0, -1 }, { 3, -1 }, { 16, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(MapObject::RestoredBuildingState(c.m_Saved), c.m_Restored) << c.m_Saved;
}

// Follows one school through states 1, 2 and 4, checking the object and its save entry side by
// side. The steps depend on each other, as each one starts from the state the previous one left.
TEST_F(MapObjectBuildingsTest, AWorkplaceIsBuiltCompletedAndPaysItsRevenue)
{
    qf::Ref<MapObject> school = Building(kBuildingSchool, MapObject::MacroMap);
    const BuildableLot* lot = m_Lots.GetLotByIndex(kLotTypeWorkplace, 0);
    ASSERT_NE(lot, nullptr);
    // Read before construction starts, so the later comparison covers whatever the whole build
    // adds, not just its completion.
    const int townValue = m_Game->GetTownmapValue();

    school->StartConstruction(lot);
    EXPECT_EQ(school->GetStateNumber(), 1);
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingUnlockedState(kBuildingSchool), int(SaveGame::kBuildingConstructing));
    // The save keeps an absolute finish time in seconds, not a remaining duration. The time left
    // is worked out against the clock, which is why it equals the full 600 here.
    EXPECT_EQ(m_Game->GetBuildings().GetBuildingSublimationTime(kBuildingSchool), m_Now + 600);
    EXPECT_TRUE(m_Game->GetBuildings().IsBuildingConstructionInProgress());
    EXPECT_EQ(school->BuildingTimeTilConstructed().Get(Denomination::kSeconds), 600);
    EXPECT_FALSE(school->BuildingConstructionFinished());

    // A tap while it is being built, with its lot, asks for the progress
    // dialog and changes nothing.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 1);

    // Lands exactly on the finish time, so this also pins the boundary: a building with zero
    // seconds left counts as finished. The tick that follows moves the state from 1 to 2.
    Advance(600);
    school->UpdateGameTick(1000);
    EXPECT_EQ(school->GetStateNumber(), 2);
    EXPECT_TRUE(school->BuildingConstructionFinished());

    // The tap completes it.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    // Completion goes from 2 straight to 4, passing over 3, the state for a building that is built
    // but not active.
    EXPECT_EQ(school->GetStateNumber(), 4);
    EXPECT_TRUE(m_Game->IsBuildingUnlocked(kBuildingSchool));
    EXPECT_FALSE(m_Game->GetBuildings().IsBuildingConstructionInProgress());
    EXPECT_TRUE(school->BuildingConstructionFinished());
    EXPECT_EQ(m_Game->GetTownmapValue(), townValue + 7);
    // The object lets go of its lot on completion, so code that runs afterwards can't rely on
    // GetBuildableLot.
    EXPECT_EQ(school->GetBuildableLot(), nullptr);

    // Nothing to collect until the period has passed.
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    // The school's earning period is 120 seconds. The revenue notices that it has passed at the
    // next Update, not when the clock moves.
    Advance(120);
    m_Scene.m_Revenue.Update();
    ASSERT_TRUE(school->CanCollectRevenue());

    const int money = m_Game->GetMoney();
    school->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money + 30);
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    // Collecting starts a whole new period, held in milliseconds: 120 seconds times 1000 is
    // 120000.
    EXPECT_EQ(m_Scene.m_Revenue.Find(kBuildingSchool).timeLeft, 120000);
    // The full list in order, compared exactly: one alarm from starting construction and one
    // watched event from collecting. Any additional alarm or event fails the test.
    const std::vector<std::string> calls = { "workplace alarm 600", "WATCHERTYPE_COLLECTREVENUE REVENUE_TOWNMAP" };
    EXPECT_EQ(m_Scene.m_Calls, calls);
}

// CollectRevenue is called directly, without asking CanCollectRevenue first, so it has to cope by
// itself with a building that has nothing to pay.
TEST_F(MapObjectBuildingsTest, ACollectionWithNothingWaitingChangesNothing)
{
    // The salon has no lot in this data: it earns nothing.
    const Symbol salon("OBJECT_MM_SALON");
    qf::Ref<MapObject> building = Building(salon, MapObject::MacroMap);
    m_Game->SetBuildingActive(salon, 0, -1);
    // A recognisable value: if the collection restarted the salon's period, 5000 would no longer
    // be there at the end.
    m_Game->SetBuildingRewardTimeMillis(salon, 5000);
    building->BuildingStateTransition(4);
    const int money = m_Game->GetMoney();

    building->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    // Steps through the unlocked buildings until it stands on the salon. MoveNext is tested first,
    // so GetId is read only on a valid entry.
    SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
    while (walk.MoveNext() && walk.GetId() != salon) {
    }
    // Adding zero milliseconds leaves the stored time alone and returns it, which makes this call
    // a plain read.
    EXPECT_EQ(walk.UpdateRewardTimeMillis(0), 5000);
}

// The boat reports revenue waiting yet refuses collection, so a caller can't treat the two queries
// as the same question. Its tap opens the screen instead.
TEST_F(MapObjectBuildingsTest, AnActivePartyBoatOpensItsScreenAndNeverCollects)
{
    qf::Ref<MapObject> boat = Building(kBuildingBoat, MapObject::MacroMap);
    m_Game->SetBuildingActive(kBuildingBoat, -1, -1);
    m_Game->GetSocialGifts().ForceSocialGift();
    boat->BuildingStateTransition(4);
    m_Scene.m_Revenue.Update();
    EXPECT_TRUE(boat->HasRevenueToBeCollected());
    EXPECT_FALSE(boat->CanCollectRevenue());

    EXPECT_TRUE(boat->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(m_PartyBoat, std::vector<std::string> { "Map Icon" });
    // The exact list shows that the tap completes the visit goal and raises no collect-revenue
    // event.
    EXPECT_EQ(m_Scene.m_Calls, std::vector<std::string> { "event GOAL_TUTE_VISIT_PARTYBOAT" });
}

// The table has two rows, 0 and 1. Counts are clamped at both ends, so 2 and 40 read row 1 and -1
// reads row 0, and a lookup never returns null for these.
TEST_F(MapObjectBuildingsTest, TheHouseCostTableIsReadWithinItsRows)
{
    struct Case {
        int m_Count;
        int m_Row;
    };
    // Past the table the last row applies; below it the first.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 40, 1 }, { -1, 0 } };
    for (const Case& c : cases) {
        const HouseCost* costs = MapObject::GetBoundedHouseCosts(c.m_Count);
        ASSERT_NE(costs, nullptr) << c.m_Count;
        EXPECT_EQ(costs->m_Index, c.m_Row) << c.m_Count;
    }

    // A house built while the town has more houses than rows records the
    // last row as its house index.
    // The house count is the rows less the vacant house plots: with none
    // vacant it reaches the table's length.
    std::vector<Symbol> vacant;
    // The ids are gathered first and activated in a second loop, because activation changes the
    // very state this walk filters on.
    for (SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingVacant); walk.MoveNext();)
        if (SaveGameBuildings::IsHouseBuilding(walk.GetId()))
            vacant.push_back(walk.GetId());
    for (const Symbol& id : vacant)
        m_Game->SetBuildingActive(id, 0, 0);
    // The case needs this count: 2 is one past the last row index, so the index of 1 recorded
    // below can only come from clamping.
    ASSERT_EQ(m_Game->GetHouseCount(), 2);
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse, MapObject::MacroMap | MapObject::House);
    house->StartConstruction(m_Lots.GetLotByIndex(kLotTypeHouse, 0));
    EXPECT_EQ(m_Game->GetBuildingDataHouseIndex(kBuildingNPCHouse), 1);
    EXPECT_TRUE(m_Game->GetBuildings().IsHouseConstructionInProgress());
}

// The text is the template, ":H" and the number, cut from the front when it is too long so that
// the number survives. HOUSE_INTRO_MANSI:H1 is exactly 20 characters and stays whole;
// HOUSE_INTRO_MANSION:H12 has 23 and loses its leading "HOU".
TEST_F(MapObjectBuildingsTest, ABuildReasonKeepsItsLastTwentyCharacters)
{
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
        EXPECT_EQ(MapObject::GetBuildReasonText(Symbol(c.m_Template), c.m_Number), c.m_Reason) << c.m_Template;
}

// Runs three builds in a row on one save, so the counter carries over from case to case while the
// balances are compared as differences around each build.
TEST_F(MapObjectBuildingsTest, ANewHouseChargesOneCurrencyAndCountsItsBuild)
{
    HouseTemplateData* previous = HouseTemplateData::m_Instance;
    HouseTemplateData templates;
    templates.ApplyDatabaseUpdate(CString("/published/data/houses.sb"));
    HouseTemplateData::m_Instance = &templates;
    // Two other households' houses stand already; the counter lags behind.
    m_Game->SetBuildingActive(kBuildingNPCHouse, 0, 0);
    m_Game->SetBuildingActive(Symbol("OBJECT_HOUSE_BRC_LOT_HOUSE_1"), 0, 0);
    const int npcHouses = m_Game->GetBuildings().GetTownmapNPCHouseCount();
    ASSERT_GE(npcHouses, 2);
    // Starting from zero shows the counter being raised to the number of standing houses. With two
    // houses the first build leaves 2, not 1, and the following builds leave 3 and 4.
    m_Game->SetCounter("house_build_count", 0);
    m_Game->AdjustLifestylePointsNoTelemetry(100);
    m_Game->AdjustMoneyNoTelemetry(1000);

    // Expected changes for one build: the mansion takes 10 lifestyle points, the big lot takes 40
    // money, and the player home takes neither.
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
        // A fresh object for each case, so every build begins from an unbuilt house even though
        // the save entry behind the symbol is shared.
        qf::Ref<MapObject> house = Building(kBuildingNPCHouse, MapObject::MacroMap | MapObject::House);
        const int lifepoints = m_Game->GetLifestylePoints();
        const int money = m_Game->GetMoney();
        house->StartNPCHouseConstruction(Symbol(c.m_Template), index);
        EXPECT_EQ(m_Game->GetLifestylePoints() - lifepoints, c.m_Lifepoints) << c.m_Template;
        EXPECT_EQ(m_Game->GetMoney() - money, c.m_Zebcoins) << c.m_Template;
        EXPECT_EQ(house->GetStateNumber(), 1) << c.m_Template;
        EXPECT_EQ(m_Game->GetHouseTemplateUnderConstruction(), Symbol(c.m_Template)) << c.m_Template;
        // IncrementCounter returns the raised value, so subtracting one gives the count the build
        // left. The next line undoes that increment, otherwise the following case would start one
        // too high.
        EXPECT_EQ(m_Game->IncrementCounter("house_build_count") - 1, c.m_BuildCount) << c.m_Template;
        m_Game->SetCounter("house_build_count", c.m_BuildCount);
    }

    // A design index outside the templates changes nothing.
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse, MapObject::MacroMap | MapObject::House);
    const int lifepoints = m_Game->GetLifestylePoints();
    // The template name is valid here and only the index is out of range, so it is the index that
    // stops the build before anything is charged.
    house->StartNPCHouseConstruction(Symbol("HOUSE_INTRO_MANSION"), 999);
    EXPECT_EQ(m_Game->GetLifestylePoints(), lifepoints);
    EXPECT_EQ(house->GetStateNumber(), 0);
    HouseTemplateData::m_Instance = previous;
}

// Covers both directions between building and icon: a state change sets the icon's mode, and the
// icon's visibility and mode decide whether a tap reaches the building.
TEST_F(MapObjectBuildingsTest, TheIconShowsTheStateAndSwallowsTapsWhileHidden)
{
    // An icon that draws while asked to, as the icon work's will.
    class ShownIcon : public TownMapIcon {
    public:
        ShownIcon() : TownMapIcon(nullptr) {}
        bool ShouldRender() const override { return m_Shown; }
        bool m_Shown = true;
    };
    qf::Ref<MapObject> school = Building(kBuildingSchool, MapObject::MacroMap);
    auto icon = std::make_shared<ShownIcon>();
    school->SetTownMapIcon(icon);
    struct Case {
        int m_State;
        int m_Mode;
    };
    // Any other state keeps the mode it had.
    const Case cases[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 5 }, { 4, 6 }, { 7, 6 } };
    for (const Case& c : cases) {
        // No icon call is needed here, as the transition itself updates the attached icon. State 7
        // has no mode of its own, so the 6 set by state 4 stays.
        school->BuildingStateTransition(c.m_State);
        EXPECT_EQ(icon->GetMode(), c.m_Mode) << c.m_State;
    }

    // A building waiting for completion: an undrawn icon or one in its
    // outro animation swallows the tap.
    school->SetBuildableLot(m_Lots.GetLotByIndex(kLotTypeWorkplace, 0));
    // Returns the building from state 7 to waiting, which also puts the icon back in mode 3.
    school->BuildingStateTransition(2);
    icon->m_Shown = false;
    // A swallowed tap still returns true, so the result alone doesn't tell whether the building
    // acted. The unchanged state 2 does.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 2);
    icon->m_Shown = true;
    // Mode 4 is the outro animation. None of the building states above selects it, so it is set by
    // hand.
    icon->SetMode(4);
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 2);
    // With the icon drawn and back in its waiting mode, the same tap now gets through, completes
    // the building and moves the icon to mode 6.
    icon->SetMode(3);
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 4);
    EXPECT_EQ(icon->GetMode(), 6);
}

// State 3 handles the tap without advancing to 4, unlike state 2, and reports no event or alarm to
// the scene.
TEST_F(MapObjectBuildingsTest, ABuiltHouseOfTheFourthStateOnlyPlaysItsVisitSound)
{
    // Stored state 8 restores as built, not active: the tap does nothing more.
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse, MapObject::MacroMap | MapObject::House);
    house->BuildingStateTransition(MapObject::RestoredBuildingState(SaveGame::kBuildingReadyToAddZeb));
    EXPECT_EQ(house->GetStateNumber(), 3);
    EXPECT_TRUE(house->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(house->GetStateNumber(), 3);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
}

// InitMacromapObject reads the building's state from the save and its position from the mesh
// nodes, so the save entry is written before each object is bound.
TEST_F(MapObjectBuildingsTest, BindingToTheTownMeshPlacesTheBuildingAndRestoresItsStoredState)
{
    // The town: the building's node, turned a quarter, with its walk-to
    // point in front of it.
    midp::ReferenceCountedPointer<::m3g::Group> town(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> walkTo(new ::m3g::Group());
    node->SetTranslation(320.0f, 0.0f, 640.0f);
    walkTo->SetTranslation(0.0f, 0.0f, 64.0f);
    // The walk-to point hangs below the building's node, so its place in the town is the sum of
    // both translations: z is 640 + 64 = 704, and x stays 320.
    node->AddChild(walkTo.get());
    town->AddChild(node.get());

    struct Case {
        const char* m_Name;
        int m_Saved;
        bool m_WithNode;
        int m_State;
    };
    // The last case stores the same active state as the one before it but passes no node, so the
    // -1 comes from the missing node and not from the save.
    const Case cases[] = {
        { "vacant", SaveGame::kBuildingVacant, true, 0 },
        { "constructing", SaveGame::kBuildingConstructing, true, 1 },
        { "the fourth stored state", SaveGame::kBuildingReadyToAddZeb, true, 3 },
        { "active", SaveGame::kBuildingUnlocked, true, 4 },
        { "without its node nothing is restored", SaveGame::kBuildingUnlocked, false, -1 },
    };
    for (const Case& c : cases) {
        m_Game->SetBuildingState(kBuildingSchool, c.m_Saved, 0, 0, -1);
        qf::Ref<MapObject> school = Building(kBuildingSchool, MapObject::MacroMap);
        school->InitMacromapObject(town.get(), c.m_WithNode ? node.get() : nullptr, nullptr, nullptr,
                                   c.m_WithNode ? walkTo.get() : nullptr);
        EXPECT_EQ(school->GetStateNumber(), c.m_State) << c.m_Name;
        // Holds in the case without a node as well: the object still ends up with a model.
        ASSERT_NE(school->GetModel(), nullptr) << c.m_Name;
        if (c.m_WithNode) {
            EXPECT_FLOAT_EQ(school->GetPos().getX(), 320.0f) << c.m_Name;
            // The building's position is that of its walk-to point, not of its node, which lies at
            // z 640.
            EXPECT_FLOAT_EQ(school->GetPos().getZ(), 704.0f) << c.m_Name;
        }
    }
}

} // namespace
} // namespace qf::app
