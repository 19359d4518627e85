// Garden stakes and plant monsters over the garden fixture (a four-slot and a
// one-slot stake, a risky fruit bush, a flower, a seed without a growth
// style) and the published seed table: growth through the states with the
// fruits staggered by their share of the spawning phase, harvest rewards and
// their sale reason, which harvests can turn into a monster, the monster's
// targets, and plant states kept through the real save file.
#include "world/live/PlantBehaviour.h"

#include "world/live/MapObject.h"
#include "world/live/PlantMonsterBehaviour.h"

#include "TestAppEngine.h"
#include "data/SeedFactory.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "microedition/m3g/Node.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGameProgress.h"
#include "savegame/SaveGameTestSupport.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;
constexpr int64_t kGardenNow = 1700000000;
// The stake stands on tile (2, 3).
const Point3 kStakePosition(80.0f, 0.0f, 112.0f);

const char* const kStake = "OBJECT_GARDEN_STAKE";
const char* const kOneSlotStake = "OBJECT_GARDEN_STAKE_ONE_SLOT";
const char* const kFruitBush = "OBJECT_SEED_FRUIT_BUSH";
const char* const kFlower = "OBJECT_SEED_FLOWERS1";
const char* const kNoStyle = "OBJECT_SEED_NO_STYLE";

// A person of the lot: a placed object that answers as a person.
class Person : public MapObject, public test::FakeZebObject {};

// The icon layer, recording what the plants show and remove.
class GardenIcons final : public IconLayer {
public:
    void AddFruitReadyEffect(MapObject*, int slot) override { m_Calls.push_back("fruit " + std::to_string(slot)); }
    void RemoveFruitEffects(MapObject*) override { m_Calls.push_back("remove fruit"); }
    void AddMoneyEffect(const MapObject*, const Point3& position, int amount, int index) override
    {
        m_Calls.push_back("money " + std::to_string(amount) + " @" + std::to_string(index));
        m_LastHeight = position.getY();
    }
    void AddXPEffect(const MapObject*, const Point3&, int amount, int index) override
    {
        m_Calls.push_back("xp " + std::to_string(amount) + " @" + std::to_string(index));
    }
    std::vector<std::string> m_Calls;
    float m_LastHeight = 0.0f;
};

// The scene as the plants reach it: its world, icons, objects by tile and
// type, the objects it creates for a record, its people and goal events.
class GardenScene final : public IPlacedObjectScene, public ISceneGame {
public:
    GardenScene() { IPlacedObjectScene::SetCurrent(this); }
    ~GardenScene() { IPlacedObjectScene::SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    IconLayer* GetIconLayer() const override { return m_Icons; }
    ISceneGame* GetSceneGame() override { return this; }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    void CompleteEvent(const Symbol& event) override { m_Events.push_back(event.c_str()); }
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects) {
            if (object->IsType(type) && object->GetTilePosition() == tile && !object->IsFlaggedForDestroy())
                return object.get();
        }
        return nullptr;
    }
    // ISceneGame
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool) override
    {
        qf::Ref<MapObject> object = new MapObject();
        object->SetRecord(record);
        object->Init(type, TileToWorld(tile), facing, id);
        m_Objects.push_back(object);
        return object.get();
    }

    ZebWorld* m_World = nullptr;
    IconLayer* m_Icons = nullptr;
    std::vector<IZebObject*> m_People;
    std::vector<std::string> m_Events;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

// The published content with the garden fixture over it, the garden's
// object types, the published seed table, a lot world and the scene; the
// save game is the starter household's new-game template.
class PlantBehaviourTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        AnimData3D::ClearCache();
        VFS* vfs = VFS::GetVFS();
        vfs->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/garden", "/published");
        vfs->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/savegames", "/saves");
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/published/data/objects.sb")));
        ASSERT_NE(m_Factory->GetObjectType(Symbol(kStake)), nullptr);
        m_SeedsBefore = SeedFactory::m_Instance;
        m_Seeds.AddDatabase(CString("/published/data/seeds.sb"));
        SeedFactory::m_Instance = &m_Seeds;
        Time::Get().SetFixedNowUTC(kGardenNow);
        m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        m_Scene.m_World = &m_World;
        m_Scene.m_Icons = &m_Icons;
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/saves/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_PlatinumBefore = Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        m_AlwaysSpawnBefore = Tweaks::PLANT_MONSTER_ALWAYS_SPAWN;
        m_DistanceBefore = Tweaks::PLANT_MONSTER_HARASS_DISTANCE;
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = 2.0f;
        Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = false;
        Tweaks::PLANT_MONSTER_HARASS_DISTANCE = 4.0f;
    }
    void TearDown() override
    {
        Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER = m_PlatinumBefore;
        Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = m_AlwaysSpawnBefore;
        Tweaks::PLANT_MONSTER_HARASS_DISTANCE = m_DistanceBefore;
        m_Scene.m_Objects.clear();
        m_Engine.SetSaveGame(nullptr);
        m_Save = nullptr;
        SeedFactory::m_Instance = m_SeedsBefore;
        Time::Get().ClearFixedNowUTC();
        AnimData3D::ClearCache();
        test::SaveGameTest::TearDown();
    }

    // A stake of the type on tile (2, 3), kept in the scene's list, with a
    // record of a database of the test's own unless one is given.
    MapObject* CreateStake(const char* type, const ObjectRecord* record = nullptr)
    {
        qf::Ref<MapObject> stake = new MapObject();
        stake->SetRecord(record != nullptr ? *record : ObjectRecord(m_Database.CreateObject()));
        stake->Init(Symbol(type), kStakePosition, 0, Symbol("stake_1"));
        m_Scene.m_Objects.push_back(stake);
        return stake.get();
    }
    // Planted as the people's planting action does it.
    MapObject* Plant(const char* type, const char* seed, IZebObject* planter = nullptr)
    {
        MapObject* stake = CreateStake(type);
        stake->SetPlantPersistence(Symbol(seed), planter);
        stake->PlantSeed(Symbol(seed), planter);
        return stake;
    }
    MapObject* Monster() const
    {
        return m_Scene.GetObjectAtByType(Symbol("OBJECT_PLANT_MONSTER"), Tile(2, 3, 0), false);
    }
    static std::vector<size_t> FruitCounts(const MapObject& stake)
    {
        std::vector<size_t> counts;
        const PlantBehaviour& plants = *stake.GetPlantBehaviour();
        for (const PlantBehaviour::ModelPointer& plant : plants.GetPlantModels()) {
            size_t count = 0;
            const auto found = plants.GetFruits().find(plant.get());
            if (found != plants.GetFruits().end()) {
                for (const PlantBehaviour::ModelPointer& fruit : found->second)
                    count += fruit ? 1 : 0;
            }
            counts.push_back(count);
        }
        return counts;
    }
    static int AnimTime(const Model& model) { return model.GetAnimPlayer()->GetAnimTime(); }

    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application { &m_Cache };
    std::unique_ptr<ObjectFactory> m_Factory;
    SeedFactory m_Seeds;
    SeedFactory* m_SeedsBefore = nullptr;
    serialization::Database m_Database;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    ZebWorld m_World;
    GardenIcons m_Icons;
    GardenScene m_Scene;
    float m_PlatinumBefore = 0.0f;
    bool m_AlwaysSpawnBefore = false;
    float m_DistanceBefore = 0.0f;
};

// The fruit bush (100 s: foliage to 50 s, fruits over the next 20 s at 60 %
// and 80 % of it, ripe at 100 s), the flower (foliage takes all 60 s, no
// fruits) and a seed whose style the table lacks, stepped through time.
TEST_F(PlantBehaviourTest, PlantsGrowThroughTheStatesWithStaggeredFruits)
{
    struct Step {
        int m_Dt;
        int m_State;
        size_t m_FruitsPerPlant;
        int m_Age;
    };
    struct Case {
        const char* m_What;
        const char* m_Stake;
        const char* m_Seed;
        size_t m_Plants;
        std::vector<Step> m_Steps;
    };
    const Case cases[] = {
        { "fruit bush", kStake, kFruitBush, 4,
          { { 0, 2, 0, 0 },
            { 49999, 2, 0, 49999 },
            { 1, 3, 0, 50000 },
            // 12 s into the 20 s phase: the first fruit only (60 %).
            { 12000, 3, 1, 62000 },
            { 3999, 3, 1, 65999 },
            { 1, 3, 2, 66000 },
            { 4000, 4, 2, 70000 },
            { 29999, 4, 2, 99999 },
            { 1, 1, 2, 100000 },
            { 5000, 1, 2, 100000 } } },
        { "flower", kStake, kFlower, 4, { { 59999, 2, 0, 59999 }, { 1, 1, 0, 60000 } } },
        { "one slot", kOneSlotStake, kFruitBush, 1, { { 62000, 3, 1, 62000 } } },
        // Stored, but no plant grows and the stake stays empty.
        { "no growth style", kStake, kNoStyle, 0, { { 0, 0, 0, 0 }, { 20000, 0, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        MapObject* stake = Plant(c.m_Stake, c.m_Seed);
        EXPECT_EQ(stake->GetPlantBehaviour()->GetSeed(), Symbol(c.m_Seed));
        EXPECT_EQ(stake->GetPersistentValue("plant_seed", Symbol()), Symbol(c.m_Seed));
        ASSERT_EQ(stake->GetPlantBehaviour()->GetPlantModels().size(), c.m_Plants);
        int elapsed = 0;
        for (const Step& step : c.m_Steps) {
            elapsed += step.m_Dt;
            SCOPED_TRACE(elapsed);
            stake->GetPlantBehaviour()->Update(step.m_Dt);
            EXPECT_EQ(stake->GetStateNumber(), step.m_State);
            EXPECT_EQ(stake->GetPlantBehaviour()->GetAge(), step.m_Age);
            EXPECT_EQ(FruitCounts(*stake), std::vector<size_t>(c.m_Plants, step.m_FruitsPerPlant));
        }
        m_Scene.m_Objects.clear();
    }
}

// The growth animation follows the foliage share of the maturity time and
// the fruits' ripening the time after the spawning phase.
TEST_F(PlantBehaviourTest, PlantAndFruitAnimationsFollowTheAge)
{
    MapObject* stake = Plant(kStake, kFruitBush);
    ASSERT_EQ(stake->GetPlantBehaviour()->GetPlantModels().size(), 4u);
    const Model& plant = *stake->GetPlantBehaviour()->GetPlantModels()[0];
    const int growDuration = plant.GetAnimPlayer()->GetAnimDuration();
    ASSERT_GT(growDuration, 0);
    stake->GetPlantBehaviour()->Update(25000);
    EXPECT_EQ(AnimTime(plant), growDuration / 2);
    stake->GetPlantBehaviour()->Update(41000); // 66 s: both fruits hang, nothing ripe yet
    EXPECT_EQ(AnimTime(plant), growDuration);
    const auto& fruits = stake->GetPlantBehaviour()->GetFruits().at(stake->GetPlantBehaviour()->GetPlantModels()[0].get());
    ASSERT_EQ(fruits.size(), 2u);
    const int fruitDuration = fruits[0]->GetAnimPlayer()->GetAnimDuration();
    EXPECT_EQ(AnimTime(*fruits[0]), 0);
    stake->GetPlantBehaviour()->Update(19000); // 85 s: half way through the 30 s of ripening
    EXPECT_EQ(AnimTime(*fruits[1]), fruitDuration / 2);
    stake->GetPlantBehaviour()->Update(15000);
    EXPECT_EQ(AnimTime(*fruits[1]), fruitDuration);
}

// Rewards of one harvested plant (40 Zebcoins, 10 XP) under the platinum
// modifier (2 here) and the gardening bonus (1.25), truncated; the sale
// reason is "Sell:" and the seed's name, its last 14 characters from 15 on.
TEST_F(PlantBehaviourTest, HarvestRewardsAndTheSaleReason)
{
    struct Case {
        const char* m_Seed;
        bool m_Platinum;
        bool m_Gardening;
        int m_Money;
        int m_XP;
        const wchar_t* m_Reason;
    };
    const Case cases[] = {
        { kFruitBush, false, false, 40, 10, L"Sell:EED_FRUIT_BUSH" },
        { kFruitBush, true, false, 80, 20, L"Sell:EED_FRUIT_BUSH" },
        { kFruitBush, false, true, 50, 12, L"Sell:EED_FRUIT_BUSH" },
        { kFruitBush, true, true, 100, 25, L"Sell:EED_FRUIT_BUSH" },
        // A name of 20 characters: its last 14.
        { kFlower, false, false, 7, 3, L"Sell:_SEED_FLOWERS1" },
    };
    std::vector<zorb::TelemetryEvent> events;
    zorb::InstallTelemetrySink([&events](const zorb::TelemetryEvent& event) { events.push_back(event); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Seed) + (c.m_Platinum ? " platinum" : "") + (c.m_Gardening ? " gardening" : ""));
        test::FakeZebObject planter;
        planter.m_Platinum = c.m_Platinum;
        MapObject* stake = Plant(kStake, c.m_Seed, &planter);
        stake->SetPersistentValue("gardening_bonus", c.m_Gardening);
        stake->SetPlantGrowthComplete();
        ASSERT_EQ(stake->GetStateNumber(), 1);
        m_Icons.m_Calls.clear();
        m_Scene.m_Events.clear();
        events.clear();
        const int money = m_Save->GetMoney();
        EXPECT_EQ(stake->PlantSellHarvest(2), c.m_Money);
        EXPECT_EQ(m_Save->GetMoney() - money, c.m_Money);
        EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{ "money " + std::to_string(c.m_Money) + " @2",
                                                               "xp " + std::to_string(c.m_XP) + " @2" }));
        Point3 boxMin(0.0f, 0.0f, 0.0f);
        Point3 boxMax(0.0f, 0.0f, 0.0f);
        stake->GetWorldBoundingBox(boxMin, boxMax);
        EXPECT_FLOAT_EQ(m_Icons.m_LastHeight, boxMax.getY()) << "the values rise from the top of the stake";
        ASSERT_FALSE(events.empty());
        for (const zorb::TelemetryEvent& event : events)
            EXPECT_TRUE(event.m_Value1 == c.m_Reason || event.m_Value2 == c.m_Reason) << event.m_EventType;
        EXPECT_EQ(m_Scene.m_Events, (std::vector<std::string>{ "GOAL_HARVESTSOMETHING" }));
        EXPECT_EQ(stake->GetPlantBehaviour()->GetPlantMask(), 0b1011u) << "the harvested slot empties";
        m_Scene.m_Objects.clear();
    }
    zorb::InstallTelemetrySink(nullptr);
}

// Planting tells once about risky plants (a full stake of a risky seed),
// else once about refunded consumables; each tutorial flag is set once.
TEST_F(PlantBehaviourTest, PlantingDisablesTheFirstRiskOrTheRefundTutorial)
{
    struct Case {
        const char* m_Stake;
        const char* m_Seed;
        bool m_RiskDisabled;
        bool m_RefundDisabled;
    };
    const Case cases[] = {
        { kStake, kFruitBush, true, false },
        { kOneSlotStake, kFruitBush, false, true },
        { kStake, kFlower, false, true },
    };
    const Symbol risk("TUTORIAL_SEED_MONSTER");
    const Symbol refund("CONSUMABLE_REFUND");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Stake) + " " + c.m_Seed);
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/saves/default.sb")));
        m_Engine.SetSaveGame(m_Save);
        ASSERT_FALSE(m_Save->IsTutorialDisabled(risk));
        ASSERT_FALSE(m_Save->IsTutorialDisabled(refund));
        Plant(c.m_Stake, c.m_Seed);
        EXPECT_EQ(m_Save->IsTutorialDisabled(risk), c.m_RiskDisabled);
        EXPECT_EQ(m_Save->IsTutorialDisabled(refund), c.m_RefundDisabled);
        m_Scene.m_Objects.clear();
    }
}

// Harvesting slot by slot: the stake stays grown until its last plant goes
// and then is empty again; a slot past the end harvests the last one.
TEST_F(PlantBehaviourTest, TheLastHarvestClearsTheStake)
{
    MapObject* stake = Plant(kStake, kFlower);
    stake->SetPersistentValue("gardening_bonus", true);
    stake->SetPlantGrowthComplete();
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{ "fruit 0", "fruit 1", "fruit 2", "fruit 3" }));
    const struct {
        int m_Slot;
        uint32_t m_Mask;
        int m_State;
    } steps[] = { { 9, 0b0111u, 1 }, { 0, 0b0110u, 1 }, { 1, 0b0100u, 1 }, { 2, 0u, 0 } };
    for (const auto& step : steps) {
        stake->PlantSellHarvest(step.m_Slot);
        EXPECT_EQ(stake->GetPlantBehaviour()->GetPlantMask(), step.m_Mask);
        EXPECT_EQ(stake->GetStateNumber(), step.m_State);
    }
    EXPECT_EQ(stake->GetPlantBehaviour()->GetSeed(), Symbol());
    EXPECT_EQ(stake->GetPersistentValue("plant_seed", Symbol("kept")), Symbol());
    EXPECT_FALSE(stake->GetPersistentValue("gardening_bonus", true));
    EXPECT_EQ(stake->PlantSellHarvest(0), 0) << "an empty stake sells nothing";
}

// Which harvest taps can spin for a monster: only a full four-slot stake of
// a risky seed, and only before its first harvest; the switch that always
// spawns does not make a safe seed risky.
TEST_F(PlantBehaviourTest, OnlyTheFirstHarvestOfAFullRiskyStakeCanSpawnAMonster)
{
    struct Case {
        const char* m_What;
        const char* m_Stake;
        const char* m_Seed;
        bool m_AlwaysSpawn;
        bool m_HarvestFirst;
        bool m_CanSpawn;
    };
    const Case cases[] = {
        { "risky, full", kStake, kFruitBush, false, false, true },
        { "risky, full, always", kStake, kFruitBush, true, false, true },
        { "risky, one harvested, always", kStake, kFruitBush, true, true, false },
        { "risky, one slot, always", kOneSlotStake, kFruitBush, true, false, false },
        { "safe seed, always", kStake, kFlower, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = false;
        MapObject* stake = Plant(c.m_Stake, c.m_Seed);
        stake->SetPlantGrowthComplete();
        if (c.m_HarvestFirst)
            stake->PlantSellHarvest(0);
        Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = c.m_AlwaysSpawn;
        EXPECT_EQ(stake->PlantCanSpawnMonster(), c.m_CanSpawn);
        m_Scene.m_Objects.clear();
    }
}

// Timed mishaps weigh a stake only while all four slots hold a plant, by
// its seed's monster weight.
TEST_F(PlantBehaviourTest, TimedMishapsWeighOnlyAFullFourSlotStake)
{
    struct Case {
        const char* m_What;
        const char* m_Stake;
        const char* m_Seed;
        bool m_HarvestFirst;
        int m_Weight;
    };
    const Case cases[] = {
        { "risky, full", kStake, kFruitBush, false, 25 },
        { "risky, one slot harvested", kStake, kFruitBush, true, 0 },
        { "risky, one-slot stake", kOneSlotStake, kFruitBush, false, 0 },
        { "safe seed, full", kStake, kFlower, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        MapObject* stake = Plant(c.m_Stake, c.m_Seed);
        stake->SetPlantGrowthComplete();
        if (c.m_HarvestFirst)
            stake->PlantSellHarvest(0);
        EXPECT_EQ(stake->GetTimeEventSusceptibility(), c.m_Weight);
        m_Scene.m_Objects.clear();
    }
    EXPECT_EQ(CreateStake(kStake)->GetTimeEventSusceptibility(), 0) << "nothing planted";
}

// A risky plant grows its monster's tentacles when complete; a harvest tap
// decided for a monster sends it out and leaves the stake to it, one
// decided against retracts the tentacles; the defeat clears the stake.
TEST_F(PlantBehaviourTest, MonsterFromTentaclesToDefeat)
{
    Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = true;
    MapObject* stake = Plant(kStake, kFruitBush);
    stake->SetPlantGrowthComplete();
    MapObject* monster = Monster();
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->GetStateNumber(), 6);
    EXPECT_TRUE(stake->PlantWillSpawnMonster());
    m_Icons.m_Calls.clear();
    const int money = m_Save->GetMoney();
    EXPECT_EQ(stake->PlantSellHarvest(0), 0);
    EXPECT_EQ(m_Save->GetMoney(), money) << "a monster instead of a sale";
    EXPECT_EQ(m_Icons.m_Calls, (std::vector<std::string>{ "remove fruit" }));
    EXPECT_EQ(Monster(), monster) << "the tentacles' object is sent out";
    EXPECT_EQ(monster->GetStateNumber(), 0);
    EXPECT_TRUE(stake->GetPlantBehaviour()->HasSpawnedMonster());
    EXPECT_TRUE(stake->GetPlantBehaviour()->GetFruits().empty());
    EXPECT_GT(m_Engine.GetSaveRequests(), 0);
    stake->GetPlantBehaviour()->Serialize();
    EXPECT_TRUE(stake->GetPersistentValue("plant_monster", false));
    monster->GetPlantMonsterBehaviour()->Defeated();
    EXPECT_TRUE(monster->IsFlaggedForDestroy());
    EXPECT_EQ(stake->GetStateNumber(), 0);
    EXPECT_EQ(stake->GetPlantBehaviour()->GetSeed(), Symbol());
    EXPECT_FALSE(stake->GetPersistentValue("plant_monster", true));

    // Decided against: the tentacles retract, the sale goes through.
    Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = false;
    m_Scene.m_Objects.clear();
    MapObject* second = Plant(kStake, kFruitBush);
    second->SetPlantGrowthComplete();
    MapObject* tentacles = Monster();
    ASSERT_NE(tentacles, nullptr);
    EXPECT_EQ(second->PlantSellHarvest(0), 40);
    EXPECT_EQ(tentacles->GetStateNumber(), 7);
    EXPECT_EQ(second->GetStateNumber(), 1);
}

// The person the monster picks: the strictly nearest within the harass
// distance (4 tiles here) of its centre, never one on room floor.
TEST_F(PlantBehaviourTest, MonsterTargetsTheNearestPersonOffRoomFloor)
{
    struct Placed {
        int m_X;
        int m_Z;
        bool m_RoomFloor;
    };
    struct Case {
        const char* m_What;
        std::vector<Placed> m_People;
        int m_Expected; // index into the people, -1 for none
    };
    const Case cases[] = {
        { "nearest wins", { { 5, 3, false }, { 3, 3, false } }, 1 },
        { "room floor skipped", { { 3, 3, true }, { 5, 3, false } }, 1 },
        { "everyone on room floor", { { 3, 3, true }, { 2, 4, true } }, -1 },
        { "too far", { { 7, 3, false } }, -1 },
        { "a tie keeps the first", { { 4, 3, false }, { 0, 3, false } }, 0 },
    };
    Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = true;
    MapObject* stake = Plant(kStake, kFruitBush);
    stake->SetPlantGrowthComplete();
    MapObject* monster = Monster();
    ASSERT_NE(monster, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        std::vector<qf::Ref<Person>> people;
        m_Scene.m_People.clear();
        for (int x = 0; x < 16; ++x) {
            for (int z = 0; z < 16; ++z)
                m_World.SetAttribute(Tile(x, z, 0), int(~ATTRIB_ROOM), 0);
        }
        for (const Placed& placed : c.m_People) {
            qf::Ref<Person> person = new Person();
            person->SetPos(TileToWorld(Tile(placed.m_X, placed.m_Z, 0)));
            if (placed.m_RoomFloor)
                m_World.SetAttribute(Tile(placed.m_X, placed.m_Z, 0), int(~0u), int(ATTRIB_ROOM));
            people.push_back(person);
            m_Scene.m_People.push_back(person.get());
        }
        IZebObject* expected = c.m_Expected < 0 ? nullptr : m_Scene.m_People[size_t(c.m_Expected)];
        EXPECT_EQ(monster->GetPlantMonsterBehaviour()->FindNearbyZeb(), expected);
        // Idle, it takes that person as its target and turns to it.
        monster->SetStateNumber(1);
        monster->GetPlantMonsterBehaviour()->UpdateGameTick();
        EXPECT_EQ(monster->GetPlantMonsterBehaviour()->GetTarget(), expected);
        EXPECT_EQ(monster->GetStateNumber(), expected != nullptr ? 3 : 1);
    }
}

// Turning to a person: a snap to the dominant axis, or a gradual turn to the
// nearest of the eight facings that reports facing once it arrives.
TEST_F(PlantBehaviourTest, MonsterTurnsToFaceItsTarget)
{
    Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = true;
    MapObject* stake = Plant(kStake, kFruitBush);
    stake->SetPlantGrowthComplete();
    MapObject* monster = Monster();
    ASSERT_NE(monster, nullptr);
    const struct {
        int m_X;
        int m_Z;
        float m_SnapAngle;
        float m_TurnAngle;
    } cases[] = { { 6, 3, 90.0f, 90.0f },
                  { 2, 0, 180.0f, 180.0f },
                  { 0, 3, -90.0f, -90.0f },
                  { 3, 7, 0.0f, 0.0f },
                  // Two tiles along -x, one along +z: the diagonal between.
                  { 0, 4, -90.0f, -45.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_X) + "," + std::to_string(c.m_Z));
        qf::Ref<Person> person = new Person();
        person->SetPos(TileToWorld(Tile(c.m_X, c.m_Z, 0)));
        monster->SetOverrideFacingAngle(0.0f);
        monster->MonsterSnapToFace(person.get());
        EXPECT_FLOAT_EQ(monster->GetFacingAngle(), c.m_SnapAngle);
        monster->SetOverrideFacingAngle(c.m_TurnAngle == 0.0f ? 90.0f : 0.0f);
        bool facing = false;
        for (int frame = 0; frame < 200 && !facing; ++frame)
            facing = monster->GetPlantMonsterBehaviour()->FaceZeb(person.get(), 40);
        EXPECT_TRUE(facing);
        EXPECT_NEAR(monster->GetFacingAngle(), c.m_TurnAngle, 0.5f);
    }
}

// The monster's frame by frame: each state moves on only once its
// animation has ended (or at once where it watches its target), and shows
// what it does next on its model.
TEST_F(PlantBehaviourTest, MonsterStatesMoveOnAsTheirAnimationsEnd)
{
    struct Case {
        const char* m_What;
        int m_State;
        bool m_Animating;
        bool m_Target;      // a person stands two tiles along +x
        bool m_Facing;      // turned to the target before the frame
        int m_HarassChance; // both harass chances, percent
        int m_Next;
        std::vector<std::string> m_Anims; // what may play after the frame; empty: anything
        bool m_Loop;
        bool m_Destroyed;
    };
    const Case cases[] = {
        { "spawning, still playing", 0, true, false, false, 0, 0, {}, false, false },
        { "spawned", 0, false, false, false, 0, 1, {}, false, false },
        { "idle without a target", 1, false, false, false, 100, 1, { "ANIM_IDLE", "ANIM_IDLEFIDGET_CHECKWATCH" }, false,
          false },
        { "idle, the chance says harass", 1, false, true, false, 100, 3, { "ANIM_IDLE" }, false, false },
        { "idle, the chance says no", 5, false, true, false, 0, 5, { "ANIM_IDLE" }, false, false },
        { "turning without a target", 3, false, false, false, 0, 1, {}, false, false },
        { "facing its target", 4, false, true, true, 0, 5, { "ANIM_HARRASS_BYSTANDER1", "ANIM_HARRASS_BYSTANDER2" },
          false, false },
        { "no longer facing", 4, false, true, false, 0, 3, {}, false, false },
        { "tentacles loop", 6, false, false, false, 0, 6, { "ANIM_TENTACLES_LOOP" }, true, false },
        { "tentacles retracting", 7, true, false, false, 0, 7, {}, false, false },
        { "tentacles retracted", 7, false, false, false, 0, 7, {}, false, true },
    };
    const int initialBefore = Tweaks::PLANT_MONSTER_HARASS_CHANCE_INITIAL;
    const int repeatBefore = Tweaks::PLANT_MONSTER_HARASS_CHANCE_REPEAT;
    Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Scene.m_Objects.clear();
        m_Scene.m_People.clear();
        MapObject* stake = Plant(kStake, kFruitBush);
        stake->SetPlantGrowthComplete();
        MapObject* monster = Monster();
        ASSERT_NE(monster, nullptr);
        AnimPlayer3D* player = monster->GetModel()->GetAnimPlayer();
        ASSERT_NE(player, nullptr);
        qf::Ref<Person> person = new Person();
        person->SetPos(TileToWorld(Tile(4, 3, 0)));
        if (c.m_Target) {
            m_Scene.m_People.push_back(person.get());
            monster->SetStateNumber(1);
            monster->GetPlantMonsterBehaviour()->UpdateGameTick();
            ASSERT_EQ(monster->GetPlantMonsterBehaviour()->GetTarget(), person.get());
        }
        monster->SetOverrideFacingAngle(c.m_Facing ? 90.0f : 0.0f);
        Tweaks::PLANT_MONSTER_HARASS_CHANCE_INITIAL = c.m_HarassChance;
        Tweaks::PLANT_MONSTER_HARASS_CHANCE_REPEAT = c.m_HarassChance;
        monster->SetStateNumber(c.m_State);
        monster->SetAnim3D(Symbol("ANIM_SPAWN"), true);
        player->SetAnimating(c.m_Animating);
        monster->GetPlantMonsterBehaviour()->Update(40);
        EXPECT_EQ(monster->GetStateNumber(), c.m_Next);
        if (!c.m_Anims.empty()) {
            EXPECT_NE(std::find(c.m_Anims.begin(), c.m_Anims.end(), player->m_CurrentAnim.c_str()), c.m_Anims.end())
                << player->m_CurrentAnim.c_str();
        }
        EXPECT_EQ(monster->GetRuntimeFlag(MapObject::kRuntimeFlagLoop), c.m_Loop);
        EXPECT_EQ(monster->IsFlaggedForDestroy(), c.m_Destroyed);
    }
    Tweaks::PLANT_MONSTER_HARASS_CHANCE_INITIAL = initialBefore;
    Tweaks::PLANT_MONSTER_HARASS_CHANCE_REPEAT = repeatBefore;
}

// Plant states saved into the starter household's save file and loaded by
// a new start: a growing plant catches up on the time away, a ripe one
// keeps only the slots not yet harvested and shows their icons, a stake
// with a monster stays one.
TEST_F(PlantBehaviourTest, PlantStatesSurviveTheSaveFile)
{
    struct Case {
        const char* m_What;
        int m_GrowMs;         // grown before the save
        int m_HarvestSlot;    // harvested before the save, or -1
        bool m_Monster;       // a monster grew out before the save
        int m_AwaySeconds;
        int m_State;
        int m_Age;
        uint32_t m_Mask;
        std::vector<std::string> m_Icons;
    };
    const Case cases[] = {
        { "growing", 30000, -1, false, 10, 2, 40000, 0b1111u, {} },
        { "ripe while away", 30000, -1, false, 80, 1, 100000, 0b1111u, { "fruit 0", "fruit 1", "fruit 2", "fruit 3" } },
        { "one slot harvested", 100000, 1, false, 5, 1, 100000, 0b1101u, { "fruit 0", "fruit 2", "fruit 3" } },
        { "monster", 100000, -1, true, 5, 6, 0, 0b1111u, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        Time::Get().SetFixedNowUTC(kGardenNow);
        {
            SaveGame game(VFS::GetVFS()->OpenInputStream(CString("/saves/default.sb")));
            ASSERT_TRUE(game.IsLoaded());
            const auto house = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
            ASSERT_NE(house, nullptr);
            const ObjectRecord record = house->GetObject(0);
            MapObject* stake = CreateStake(kStake, &record);
            stake->SetPlantPersistence(Symbol(kFruitBush), nullptr);
            stake->PlantSeed(Symbol(kFruitBush), nullptr);
            stake->GetPlantBehaviour()->Update(c.m_GrowMs);
            if (c.m_HarvestSlot >= 0) {
                stake->SetPlantGrowthComplete();
                stake->PlantSellHarvest(c.m_HarvestSlot);
            }
            if (c.m_Monster) {
                Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = true;
                stake->SetPlantGrowthComplete();
                stake->PlantWillSpawnMonster();
                stake->PlantSellHarvest(0);
                Tweaks::PLANT_MONSTER_ALWAYS_SPAWN = false;
            }
            stake->Serialize();
            ASSERT_TRUE(game.Save());
            m_Scene.m_Objects.clear();
        }
        ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
        const std::shared_ptr<SaveGame> loaded = LoadOne();
        ASSERT_NE(loaded, nullptr);
        Time::Get().SetFixedNowUTC(kGardenNow + c.m_AwaySeconds);
        m_Icons.m_Calls.clear();
        const ObjectRecord record = loaded->GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"))->GetObject(0);
        MapObject* stake = CreateStake(kStake, &record);
        stake->Deserialize();
        EXPECT_EQ(stake->GetPlantBehaviour()->GetSeed(), Symbol(kFruitBush));
        EXPECT_EQ(stake->GetStateNumber(), c.m_State);
        EXPECT_EQ(stake->GetPlantBehaviour()->GetAge(), c.m_Age);
        EXPECT_EQ(stake->GetPlantBehaviour()->GetPlantMask(), c.m_Mask);
        EXPECT_EQ(m_Icons.m_Calls, c.m_Icons);
        EXPECT_EQ(stake->GetPlantBehaviour()->HasSpawnedMonster(), c.m_Monster);
        m_Scene.m_Objects.clear();
    }
}

// The object's type chooses its plant behaviour: every garden stake, the
// abstract one and one known only by its own type too, owns the plants and
// the monster the monster's; a type set again of the same kind keeps the
// plants growing, one of another kind lets them go, and the plant calls on
// another object answer neutrally.
TEST_F(PlantBehaviourTest, TheTypeChoosesThePlantsOrTheMonster)
{
    enum Kind { kNone, kPlants, kMonster };
    struct Case {
        const char* m_Type;
        bool m_Defined;
        Kind m_Kind;
    };
    const Case cases[] = {
        { kStake, true, kPlants },
        { kOneSlotStake, true, kPlants },
        { "OBJECT_ABSTRACT_GARDEN_STAKE", true, kPlants },
        { kStake, false, kPlants },
        { "OBJECT_PLANT_MONSTER", true, kMonster },
        { "OBJECT_PLANT_MONSTER", false, kMonster },
        { kFruitBush, true, kNone },
        { "OBJECT_GARDEN_STAKE_UNKNOWN", false, kNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Type) + (c.m_Defined ? " defined" : " by its own type"));
        qf::Ref<MapObject> object = new MapObject(Symbol(c.m_Type), Symbol("object_1"));
        if (c.m_Defined)
            object->SetType(Symbol(c.m_Type));
        EXPECT_EQ(object->GetPlantBehaviour() != nullptr, c.m_Kind == kPlants);
        EXPECT_EQ(object->GetPlantMonsterBehaviour() != nullptr, c.m_Kind == kMonster);
    }

    MapObject* stake = Plant(kStake, kFruitBush);
    const PlantBehaviour* plants = stake->GetPlantBehaviour();
    stake->SetType(Symbol(kOneSlotStake));
    EXPECT_EQ(stake->GetPlantBehaviour(), plants);
    EXPECT_EQ(plants->GetSeed(), Symbol(kFruitBush));
    stake->SetType(Symbol(kFlower));
    EXPECT_EQ(stake->GetPlantBehaviour(), nullptr);
    stake->SetPlantGrowthComplete();
    EXPECT_EQ(stake->PlantSellHarvest(0), 0);
    EXPECT_FALSE(stake->PlantCanSpawnMonster());
    EXPECT_EQ(stake->GetPlantMaturityAge(), 0);
    EXPECT_EQ(stake->GetFruitIconPathForSeed(), std::string());
}

} // namespace
} // namespace qf::app
