// Town-map buildings over a new game with buildable lots written here: the
// states restored from the save, a workplace from construction through
// completion to collection, the party boat's tap, and the house cost table
// kept to its rows.
#include "world/live/MapObject.h"

#include "savegame/SaveGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "game/Time.h"
#include "social/ui/PartyBoatLayer.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownMapRevenue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

const Symbol kBuildingSchool("OBJECT_MM_SCHOOL");
const Symbol kBuildingNPCHouse("OBJECT_MM_BRC_NPC_HOUSE_01");
const Symbol kBuildingBoat(OBJECT_MM_PARTYBOAT);

// The scene a building reaches: its revenue and what it asks for, recorded.
class BuildingScene : public IPlacedObjectScene {
public:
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

    void Record(const char* what, float seconds) { m_Calls.push_back(what + std::string(" ") + std::to_string(int(seconds))); }

    mutable TownMapRevenue m_Revenue;
    std::vector<std::string> m_Calls;
};

class MapObjectBuildingsTest : public test::SaveGameTownTest {
protected:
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

    CString WriteLots() override
    {
        serialization::Database lots;
        serialization::Object root = lots.GetRoot();
        serialization::Object school = test::ActionDatabaseBuilder::AddElement(root, "workplaces");
        school.Set("buildingid", kBuildingSchool);
        school.Set<int32_t>("time", 600);
        school.Set<int32_t>("town_value", 7);
        school.Set<int32_t>("revenue_zebcoins", 30);
        school.Set<int32_t>("revenue_time_secs", 120);
        school.Set<int32_t>("revenue_xp", 3);
        school.Set<int32_t>("revenue_currency3", 0);
        serialization::Object house = test::ActionDatabaseBuilder::AddElement(root, "zebs");
        house.Set<int32_t>("time", 300);
        // Two house cost rows; the new game's town already has more houses.
        for (int row = 0; row < 2; ++row) {
            serialization::Object costs = test::ActionDatabaseBuilder::AddElement(root, "houses");
            serialization::Object cost = test::ActionDatabaseBuilder::AddElement(costs, "house_costs");
            cost.Set("houseid", Symbol("HOUSE_TEST"));
            cost.Set<int32_t>("cost_lifepoints", 10 + row);
            cost.Set<int32_t>("townvalue", 100 + row);
        }
        EXPECT_TRUE(zt::WriteFile(m_Root + "/tmp/building_lots.sb", test::DatabaseImage(lots)));
        return CString("/tmp/building_lots.sb");
    }

    qf::Ref<MapObject> Building(const Symbol& type, uint32_t flags)
    {
        qf::Ref<MapObject> object = new MapObject(type, type);
        object->SetType(type);
        object->SetObjectFlags(flags);
        return object;
    }

    void Advance(int64_t seconds)
    {
        m_Now += seconds;
        Time::m_Time.SetFixedNowUTC(m_Now);
    }

    int64_t m_Now = kTownTestNow;
    BuildingScene m_Scene;
    std::vector<std::string> m_PartyBoat;
};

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

TEST_F(MapObjectBuildingsTest, AWorkplaceIsBuiltCompletedAndPaysItsRevenue)
{
    qf::Ref<MapObject> school = Building(kBuildingSchool, MapObject::MacroMap);
    const BuildableLot* lot = m_Lots.GetLotByIndex(kLotTypeWorkplace, 0);
    ASSERT_NE(lot, nullptr);
    const int townValue = m_Game->GetTownmapValue();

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

    Advance(600);
    school->UpdateGameTick(1000);
    EXPECT_EQ(school->GetStateNumber(), 2);
    EXPECT_TRUE(school->BuildingConstructionFinished());

    // The tap completes it.
    EXPECT_TRUE(school->HandleMacromapContextMenu(nullptr));
    EXPECT_EQ(school->GetStateNumber(), 4);
    EXPECT_TRUE(m_Game->IsBuildingUnlocked(kBuildingSchool));
    EXPECT_FALSE(m_Game->GetBuildings().IsBuildingConstructionInProgress());
    EXPECT_TRUE(school->BuildingConstructionFinished());
    EXPECT_EQ(m_Game->GetTownmapValue(), townValue + 7);
    EXPECT_EQ(school->GetBuildableLot(), nullptr);

    // Nothing to collect until the period has passed.
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    Advance(120);
    m_Scene.m_Revenue.Update();
    ASSERT_TRUE(school->CanCollectRevenue());

    const int money = m_Game->GetMoney();
    school->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money + 30);
    m_Scene.m_Revenue.Update();
    EXPECT_FALSE(school->CanCollectRevenue());
    EXPECT_EQ(m_Scene.m_Revenue.Find(kBuildingSchool).timeLeft, 120000);
    const std::vector<std::string> calls = { "workplace alarm 600", "WATCHERTYPE_COLLECTREVENUE REVENUE_TOWNMAP" };
    EXPECT_EQ(m_Scene.m_Calls, calls);
}

TEST_F(MapObjectBuildingsTest, ACollectionWithNothingWaitingChangesNothing)
{
    // The salon has no lot in this data: it earns nothing.
    const Symbol salon("OBJECT_MM_SALON");
    qf::Ref<MapObject> building = Building(salon, MapObject::MacroMap);
    m_Game->SetBuildingActive(salon, 0, -1);
    m_Game->SetBuildingRewardTimeMillis(salon, 5000);
    building->BuildingStateTransition(4);
    const int money = m_Game->GetMoney();

    building->CollectRevenue();
    EXPECT_EQ(m_Game->GetMoney(), money);
    EXPECT_TRUE(m_Scene.m_Calls.empty());
    SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
    while (walk.MoveNext() && walk.GetId() != salon) {
    }
    EXPECT_EQ(walk.UpdateRewardTimeMillis(0), 5000);
}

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
    EXPECT_EQ(m_Scene.m_Calls, std::vector<std::string> { "event GOAL_TUTE_VISIT_PARTYBOAT" });
}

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
    for (SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingVacant); walk.MoveNext();)
        if (SaveGameBuildings::IsHouseBuilding(walk.GetId()))
            vacant.push_back(walk.GetId());
    for (const Symbol& id : vacant)
        m_Game->SetBuildingActive(id, 0, 0);
    ASSERT_EQ(m_Game->GetHouseCount(), 2);
    qf::Ref<MapObject> house = Building(kBuildingNPCHouse, MapObject::MacroMap | MapObject::House);
    house->StartConstruction(m_Lots.GetLotByIndex(kLotTypeHouse, 0));
    EXPECT_EQ(m_Game->GetBuildingDataHouseIndex(kBuildingNPCHouse), 1);
    EXPECT_TRUE(m_Game->GetBuildings().IsHouseConstructionInProgress());
}

} // namespace
} // namespace qf::app
