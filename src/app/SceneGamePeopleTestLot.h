// A small lot for the tests of placing people, the player's person and the
// seat and spot searches: a household and visitors in a real save, object
// types, a house with a record, rooms and a walkable grid, scripted objects
// and people, and a scene that logs the camera, events and changes it asks
// for. The application's generator answers as the test scripts it.
#pragma once

#include "savegame/HouseRecord.h"
#include "RecordingZebObject.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "app/SceneTestObjectTypes.h"
#include "house/PoolRecord.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "maz/MAZDescription.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebLoader.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

using LotPoint = Vectormath::Aos::Point3;

// The application's generator as a test scripts it; every draw is noted.
class LotRandApplication final : public IGameApplication {
public:
    LotRandApplication() : m_Previous(GetApplication()) { RegisterApplication(this); }
    ~LotRandApplication() { RegisterApplication(m_Previous); }
    LotRandApplication(const LotRandApplication&) = delete;
    LotRandApplication& operator=(const LotRandApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    int Rand(int low, int high) override
    {
        m_Draws.emplace_back(low, high);
        return m_Next ? m_Next(low, high) : low;
    }

    std::function<int(int, int)> m_Next;
    std::vector<std::pair<int, int>> m_Draws;

private:
    IGameApplication* m_Previous;
};

// A placed object whose answers the test sets.
class LotObject final : public MapObject {
public:
    using MapObject::MapObject;

    bool CanOccupy() const override { return m_CanOccupy; }
    int GetOccupantCount() const override { return m_Occupants; }
    Point3 GetBenchtopPosition(int /*slot*/) const override { return m_Benchtop; }
    int GetBenchtopCount() const override { return static_cast<int>(m_OnTop.size()); }
    MapObject* GetBenchtopObject(int index) const override
    {
        return index >= 0 && index < GetBenchtopCount() ? m_OnTop[static_cast<size_t>(index)] : nullptr;
    }
    std::shared_ptr<Room> GetRoom() const override { return m_Room; }
    bool ChairIsSittable(ZebObject* /*zeb*/, int /*point*/) const override { return m_Sittable; }
    // Any walkable point at all, and the free spot a person would walk to.
    int GetAppropriateInterestPoint(int /*point*/, bool /*flag*/, ZebObject* /*zeb*/,
                                    const Symbol& /*type*/) const override
    {
        return 0;
    }
    int GetAppropriateInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                    const ObjectType* holderType) const override
    {
        m_SpotAsked = { from, exclusive, person, holderType };
        return m_Appropriate;
    }
    int TvViewingScore(MapObject* seat) const override
    {
        const auto found = m_SeatScores.find(seat);
        return found == m_SeatScores.end() ? 0 : found->second;
    }
    int TvViewingScore(const Tile& tile, ZebObject* /*zeb*/) const override { return ScoreTile(tile); }
    int RadioDancingScore(const Tile& tile, ZebObject* /*zeb*/) const override { return ScoreTile(tile); }
    bool DancefloorContainsZeb(const Symbol& id) const override { return m_Dancers.count(id.c_str()) != 0; }
    bool ContainsTile(const Tile& tile) const override
    {
        if (m_Tiles.empty())
            return MapObject::ContainsTile(tile);
        for (const Tile& own : m_Tiles) {
            if (own == tile)
                return true;
        }
        return false;
    }

    bool m_CanOccupy = true;
    int m_Occupants = 0;
    Point3 m_Benchtop { 0.0f, 0.0f, 0.0f };
    std::vector<MapObject*> m_OnTop;
    std::shared_ptr<Room> m_Room;
    bool m_Sittable = true;
    int m_Appropriate = 0;
    struct SpotQuestion {
        Point3 m_From { 0.0f, 0.0f, 0.0f };
        bool m_Exclusive = false;
        const IZebObject* m_Person = nullptr;
        const ObjectType* m_HolderType = nullptr;
    };
    mutable SpotQuestion m_SpotAsked;
    std::map<const MapObject*, int> m_SeatScores;
    std::function<int(const Tile&)> m_TileScore;
    std::set<std::string> m_Dancers;
    std::vector<Tile> m_Tiles;
    // Every tile a scored search asked about, in order.
    mutable std::vector<Tile> m_Scored;

private:
    int ScoreTile(const Tile& tile) const
    {
        m_Scored.push_back(tile);
        return m_TileScore ? m_TileScore(tile) : 0;
    }
};

// A person whose work, actions and held objects the test sets.
class LotZeb final : public RecordingZebObject {
public:
    using RecordingZebObject::RecordingZebObject;

    bool IsWorking() const override { return m_Working; }
    bool DoingSignificantAction() const override { return m_Significant; }
    void DisplayActionProgressPanel() override { ++m_ProgressPanels; }
    bool HasOccupied(const MapObject* object) const override { return object != nullptr && object == m_Held; }

    // The appearance editor stays open until the test runs its close step.
    void NewAppearance(const std::function<void()>& completion, int randomise, int zebcoins,
                       int lifestylePoints) override
    {
        m_Editors.push_back({ randomise, zebcoins, lifestylePoints, completion });
    }

    struct Editor {
        int m_Randomise = 0;
        int m_CurrencyKind = 0;
        int m_Amount = 0;
        std::function<void()> m_Close;
    };

    bool m_Working = false;
    bool m_Significant = false;
    int m_ProgressPanels = 0;
    MapObject* m_Held = nullptr;
    std::vector<Editor> m_Editors;
};

class LotScene final : public SceneGame {
public:
    using SceneGame::ApplyPendingPlayer;
    using SceneGame::SceneGame;

    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        if (m_OnNewZeb && record)
            m_OnNewZeb(*record);
        return qf::Ref<ZebObject>(new LotZeb(this, std::move(record)));
    }
    LotZeb* Zeb(const char* id) const { return static_cast<LotZeb*>(GetZeb(Symbol(id))); }

    // Runs on the record of every live person made (as a person's own
    // set-up would fill it in).
    std::function<void(ZebRecord&)> m_OnNewZeb;
    std::vector<std::string> m_Log;
    bool m_Minigame = false;

protected:
    void SetCameraFollow(MapObject* object) override
    {
        m_Log.push_back(std::string("follow:") + (object ? object->GetID().c_str() : "none"));
    }
    void CompleteEvent(const Symbol& event) override { m_Log.push_back(std::string("complete:") + event.c_str()); }
    void SendZebChangedEvent() override { m_Log.push_back("zeb-changed"); }
    void StartPreloadingZebModelsForNextHouse() override {}
    bool TickObjects(int32_t /*ms*/) override { return m_Minigame; }
    void TickGoals(int32_t /*ms*/) override {}
};

// The lot HOUSE_PLAYER_HOME, 16 by 16 walkable tiles on storey 0, with its
// own house record (no objects until a test adds them); ANN is the player.
class SceneGamePeopleTest : public SaveGameZebsTest {
public:
    static constexpr const char* kHome = "HOUSE_PLAYER_HOME";

    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        ObjectsDatabaseBuilder types;
        SceneTestObjectTypes lot(types);
        lot.AddPeople();
        const int32_t zeb = lot.ZebFlag();
        const int32_t object = lot.ObjectFlag();
        auto add = [&lot](const char* id, const char* parent, int32_t flags) { lot.Add(id, parent, flags); };
        add("OBJECT_TEST_MINIGAME_ACTOR", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", zeb);
        add("OBJECT_TEST_LAMP", nullptr, object);
        add("OBJECT_ABSTRACT_COT", nullptr, 0);
        add("OBJECT_TEST_COT", "OBJECT_ABSTRACT_COT", object);
        add("OBJECT_ABSTRACT_DOOR", nullptr, 0);
        add("OBJECT_TEST_DOOR", "OBJECT_ABSTRACT_DOOR", object);
        add("OBJECT_STARTPOS_ATHOME", nullptr, object);
        add("OBJECT_STARTPOS_VISITOR", nullptr, object);
        add("OBJECT_ABSTRACT_SIDE_CHAIR", "OBJECT_STARTPOS_VISITOR", 0);
        add("OBJECT_TEST_VISITOR_CHAIR", "OBJECT_ABSTRACT_SIDE_CHAIR", object);
        add("OBJECT_TOWN", nullptr, object);
        add("OBJECT_ABSTRACT_SITTABLE", nullptr, 0);
        add("OBJECT_ABSTRACT_CHAIR", "OBJECT_ABSTRACT_SITTABLE", 0);
        add("OBJECT_TEST_DINING_CHAIR", "OBJECT_ABSTRACT_CHAIR", object);
        add("OBJECT_TEST_ARMCHAIR", "OBJECT_ABSTRACT_CHAIR", object);
        add("OBJECT_ABSTRACT_COUCH", "OBJECT_ABSTRACT_SITTABLE", 0);
        add("OBJECT_TEST_COUCH", "OBJECT_ABSTRACT_COUCH", object);
        add("OBJECT_ABSTRACT_PICNICTABLE", "OBJECT_ABSTRACT_SITTABLE", 0);
        add("OBJECT_TEST_PICNICTABLE", "OBJECT_ABSTRACT_PICNICTABLE", object);
        add("OBJECT_ABSTRACT_DINING_TABLE", nullptr, 0);
        add("OBJECT_TEST_TABLE_ROUND", "OBJECT_ABSTRACT_DINING_TABLE", object);
        add("OBJECT_TEST_TABLE_LONG", "OBJECT_ABSTRACT_DINING_TABLE", object);
        add("OBJECT_TEST_TV", nullptr, object);
        add("OBJECT_TEST_RADIO", nullptr, object);
        add("OBJECT_PLACABLE_CLUB_DANCEFLOOR", nullptr, object);
        AddLotTypes(types, lot);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/lot_types.sb", types.Image()));
        m_FactoryBefore = ObjectFactory::m_Instance;
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload("/tmp/lot_types.sb"));

        const Symbol adult = MAZDescription::AgeAdult;
        SaveGame& game = Game();
        RemoveAllZebs(game);
        AddZeb(game, "ANN", "OBJECT_ADULT", kHome, adult);
        AddZeb(game, "BOB", "OBJECT_ADULT", kHome, adult);
        AddZeb(game, "TOD", "OBJECT_TODDLER", kHome, MAZDescription::AgeToddler);
        AddZeb(game, "BABY", "OBJECT_INFANT", kHome, MAZDescription::AgeToddler);
        AddZeb(game, "VIS", "OBJECT_ADULT", "HOUSE_OTHER", adult);
        AddZeb(game, "WORKER", "OBJECT_ADULT", kHome, adult)->SetMapLocation(Symbol("WORK"));
        AddZeb(game, "ROAMER", "OBJECT_ADULT", kHome, adult)->SetMapLocation(Symbol("TOWN"));
        AddZeb(game, "ACTOR", "OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR", "HOUSE_OTHER", adult);
        AddZeb(game, "PLAYER2", "OBJECT_TEST_MINIGAME_ACTOR", kHome, adult);
        serialization::Object worker = FindZeb(game, "WORKER");
        SetRunningAction(worker, "ACTION_TEST_TRAVEL", "");
        // ---- saved state: the worker left the lot with its state saved,
        // so it stays at work rather than being sent home ----
        worker.GetObject("zeb_persistence").Set("valid", true);
        game.SetPlayerZeb(Symbol("ANN"));
        m_Save = SaveAndLoad();
        ASSERT_NE(m_Save, nullptr);

        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        m_World = std::make_shared<ZebWorld>();
        ASSERT_TRUE(m_World->SetAttributeLayer(0, 32, 32));
        serialization::Database& database = m_Save->GetDatabase();
        serialization::Object house = database.CreateObject(database.GetStruct("House2"));
        house.Set("houseid", Symbol(kHome));
        house.Set("extra", database.CreateObject());
        house.GetOrCreateArray("objects", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        m_HouseRecord = std::make_shared<HouseRecord>(house);
        m_House = std::make_shared<House>(m_HouseRecord, m_World.get());
        m_World->AddTownHouse({ Symbol(kHome), Symbol(), nullptr, m_House });
        m_World->PrepareWorldHouse(Symbol(kHome));
        // Preparing lays out the lot's own ground; the test's grid again.
        ASSERT_TRUE(m_World->SetAttributeLayer(0, 32, 32));
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        MakeScene();
    }

    // A test's own object types, declared with the lot's.
    virtual void AddLotTypes(ObjectsDatabaseBuilder& /*types*/, SceneTestObjectTypes& /*lot*/) {}

    // A new scene over the same save and house, the grid all walkable again
    // and the house record empty: the next case of a table starts afresh.
    void SetUpForCase()
    {
        ZebLoader::GetInstance()->Reset();
        m_Scene.reset();
        ASSERT_TRUE(m_World->SetAttributeLayer(0, 32, 32));
        while (m_HouseRecord->GetObjectCount() > 0)
            m_HouseRecord->RemoveObject(m_HouseRecord->GetObject(0));
        MakeScene();
    }

    void MakeScene()
    {
        m_Scene = std::make_unique<LotScene>(m_Engine.get());
        m_Scene->SetZebWorld(m_World);
        // The house reaches the scene showing it, as in the game.
        m_House->SetScene(m_Scene.get());
        m_Scene->SetLocation(Symbol(kHome));
        m_Scene->InitZebs();
        IPlacedObjectScene::SetCurrent(m_Scene.get());
    }

    void TearDown() override
    {
        ZebLoader::GetInstance()->Reset();
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        m_Scene.reset();
        m_World.reset();
        m_House.reset();
        m_HouseRecord.reset();
        m_Engine.reset();
        m_Save.reset();
        m_Factory.reset();
        ObjectFactory::m_Instance = m_FactoryBefore;
        SaveGameZebsTest::TearDown();
    }

    // A scripted object of the type on the tile, in the object list.
    LotObject* Place(const char* type, const char* id, const Tile& tile)
    {
        auto* object = new LotObject(Symbol(type), Symbol(id));
        object->SetObjectType(m_Factory->GetObjectType(Symbol(type)));
        object->SetPos(TileToWorld(tile));
        m_Scene->AddObject(object, false);
        return object;
    }
    // The person standing in the lot on the tile.
    LotZeb* Enter(const char* id, const Tile& tile)
    {
        LotZeb* zeb = m_Scene->Zeb(id);
        zeb->SetPos(TileToWorld(tile));
        zeb->m_InScene = true;
        m_Scene->AddObject(zeb, false);
        m_Scene->AddToActiveZebs(zeb);
        return zeb;
    }
    // A room of the house and its record; the grid stays as the test paints
    // it.
    std::shared_ptr<Room> AddRoom(const Footprint& footprint)
    {
        return m_House->AddRoom(m_HouseRecord->AddRoom(footprint, Symbol(), Symbol()), false);
    }
    // A clean pool of the house and its record, the grid likewise.
    std::shared_ptr<Pool> AddPool(const Footprint& footprint)
    {
        return m_House->AddPool(m_HouseRecord->AddPool(footprint, 0.0f, Symbol(), Symbol(), Symbol()), false);
    }
    bool IsActive(const char* id) const { return m_Scene->FindActiveZeb(Symbol(id)) != nullptr; }
    Tile TileOf(const char* id) const { return m_Scene->GetZeb(Symbol(id))->GetTilePosition(); }

    std::unique_ptr<ObjectFactory> m_Factory;
    ObjectFactory* m_FactoryBefore = nullptr;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<AppEngine> m_Engine;
    std::shared_ptr<ZebWorld> m_World;
    std::shared_ptr<HouseRecord> m_HouseRecord;
    std::shared_ptr<House> m_House;
    std::unique_ptr<LotScene> m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
};

} // namespace qf::app::test
