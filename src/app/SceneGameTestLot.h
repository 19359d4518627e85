// A small lot for scene tests that pick and place: two rooms side by side
// with the walls the house builds between and around them, an upper storey
// over the first room, a pool, visitor markers
// and a dining table, people and objects with known boxes, and the world's
// fixed picking camera over a 1024 x 768 viewport. Tests tap at the screen
// point of a world position (ScreenOf) and read what the scene did.
#pragma once

#include "RecordingZebObject.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "savegame/HouseRecord.h"
#include "house/live/HouseExternalMesh.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "world/live/WorldCameraTestSupport.h"
#include "world/live/ZebLoader.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

using LotPoint = Vectormath::Aos::Point3;

// A placed object with a box in world units that the picking ray tests, and
// scripted answers to the tap's questions.
class TestLotObject : public MapObject {
public:
    TestLotObject(const char* type, const char* id, const LotPoint& minimum, const LotPoint& maximum,
                  uint32_t flags = SceneGame::kSelectSelectable)
        : MapObject(Symbol(type), Symbol(id)), m_Min(minimum), m_Max(maximum)
    {
        SetObjectFlags(flags);
        SetInView(true);
        SetPos(LotPoint((minimum.getX() + maximum.getX()) * 0.5f, minimum.getY(),
                        (minimum.getZ() + maximum.getZ()) * 0.5f));
    }

    bool IsInBounds(CameraRay& ray, float& distance) const override { return ray.HitsBox(m_Min, m_Max, distance); }
    CreateContextMenuResult CreateContextMenu(ZebObject* zeb, bool probe) override
    {
        m_MenuAsked.push_back({ zeb ? zeb->GetID() : Symbol(), probe });
        if (m_OnCreateMenu)
            m_OnCreateMenu(zeb, probe);
        if (probe && zeb && m_ProbeAnswers.count(zeb->GetID()))
            return m_ProbeAnswers.at(zeb->GetID());
        return m_MenuResult;
    }
    bool CanCollectRevenue() const override { return m_Revenue; }
    void CollectRevenue() override { ++m_Collected; }
    bool IsTurnedOn() const override { return m_TurnedOn; }
    int GetHotspotCount() const override { return int(m_Hotspots.size()); }
    LotPoint GetHotspot(int index) const override { return m_Hotspots[size_t(index)]; }
    int GetMacroMapBoundsCount() const override { return m_HasMacroBounds ? 2 : 0; }
    LotPoint GetMacroMapBounds(int index) const override { return index == 0 ? m_Min : m_Max; }

    struct MenuAsk {
        Symbol m_Zeb;
        bool m_Probe;
    };
    LotPoint m_Min;
    LotPoint m_Max;
    CreateContextMenuResult m_MenuResult = kContextMenuPrepared;
    // The answer to a probe for that person; m_MenuResult for others.
    std::unordered_map<Symbol, CreateContextMenuResult> m_ProbeAnswers;
    // Runs when the menu is asked for (a test prepares its entries here).
    std::function<void(ZebObject*, bool)> m_OnCreateMenu;
    std::vector<MenuAsk> m_MenuAsked;
    bool m_Revenue = false;
    int m_Collected = 0;
    bool m_TurnedOn = false;
    bool m_HasMacroBounds = false;
    std::vector<LotPoint> m_Hotspots;
};

// A person whose box stands around its position (half a tile wide, two
// thirds of a storey high) and whose tap-relevant state is scripted.
class TestLotZeb : public RecordingZebObject {
public:
    static constexpr float kHalfWidth = 8.0f;
    static constexpr float kHeight = 64.0f;

    TestLotZeb(ISceneGame* scene, std::shared_ptr<ZebRecord> record) : RecordingZebObject(scene, std::move(record))
    {
        SetInView(true);
    }

    bool IsInBounds(CameraRay& ray, float& distance) const override
    {
        const LotPoint p = GetPos();
        return ray.HitsBox(LotPoint(p.getX() - kHalfWidth, p.getY(), p.getZ() - kHalfWidth),
                           LotPoint(p.getX() + kHalfWidth, p.getY() + kHeight, p.getZ() + kHalfWidth), distance);
    }
    bool CanSwim() const override { return m_CanSwim; }
    bool IsInPool() const override { return m_InPool; }
    Symbol GetCurrentActionIDForUI() const override { return m_ActionForUI; }
    const Action* GetAction() const override { return m_Action; }
    void DisplayActionProgressPanel() override { ++m_ProgressPanels; }
    CreateContextMenuResult CreateContextMenu(ZebObject* zeb, bool probe) override
    {
        (void)zeb;
        (void)probe;
        return m_MenuResult;
    }

    bool m_CanSwim = false;
    bool m_InPool = false;
    Symbol m_ActionForUI;
    const Action* m_Action = nullptr;
    int m_ProgressPanels = 0;
    CreateContextMenuResult m_MenuResult = kContextMenuPrepared;
};

// The scene over the test lot: its people are TestLotZebs.
class TestLotScene : public SceneGame {
public:
    using SceneGame::SceneGame;

    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new TestLotZeb(this, std::move(record)));
    }
};

// The lot, its world and a running scene of type TScene over a save with
// three people at home: ANN (adult, the player), BOB (adult) and BABY (an
// infant). Call BuildLot() from SetUp after any change of the defaults.
template <class TScene = TestLotScene>
class SceneGameTestLot : public SaveGameZebsTest {
public:
    static constexpr int32_t kViewportWidth = 1024;
    static constexpr int32_t kViewportHeight = 768;
    static constexpr int32_t kLotTiles = 16;
    static constexpr const char* kHouse = "HOUSE_PLAYER_HOME";
    static constexpr const char* kHouseMacroType = "OBJECT_MM_PLAYER_HOME";

    // Tiles of the lot (column, row), all in the camera's view: room A is
    // columns 0-5, room B 6-11, both rows 0-5; walls stand between them
    // (x = 6) and along their front (z = 6, the side the camera looks from;
    // the front wall is room A's part of it);
    // the pool covers columns 2-4, rows 7-9; BLOCKED is not walkable,
    // TAP_ONLY is blocked but takes walk taps (0x800).
    static constexpr Tile kOpenGround { 8, 8, 0 };
    static constexpr Tile kRoomA { 3, 3, 0 };
    static constexpr Tile kRoomB { 8, 3, 0 };
    static constexpr Tile kPoolWater { 3, 8, 0 };
    static constexpr Tile kBlocked { 10, 7, 0 };
    static constexpr Tile kTapOnly { 11, 7, 0 };
    static constexpr Tile kTable { 9, 2, 0 };
    static constexpr Tile kMarkers[3] = { { 1, 9, 0 }, { 5, 9, 0 }, { 9, 9, 0 } };

    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        SaveGame& game = Game();
        RemoveAllZebs(game);
        AddZeb(game, "ANN", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
        AddZeb(game, "BOB", "OBJECT_ADULT", kHouse, MAZDescription::AgeAdult);
        AddZeb(game, "BABY", "OBJECT_INFANT", kHouse, MAZDescription::AgeToddler);
        game.SetPlayerZeb(Symbol("ANN"));
        m_Save = SaveAndLoad();
        ASSERT_NE(m_Save, nullptr);
        m_Engine = std::make_unique<AppEngine>();
        m_Engine->SetSaveGame(m_Save);
        // The game layer makes its context-menu layer as the game's does.
        InstallContextMenuLayer();
        m_GameLayer = std::make_unique<GameLayer>();
    }

    void TearDown() override
    {
        ZebLoader::GetInstance()->Reset();
        m_Scene.reset();
        m_World.reset();
        m_GameLayer.reset();
        GameLayer::SetContextMenuLayerFactory(nullptr);
        m_Engine.reset();
        m_Save.reset();
        SaveGameZebsTest::TearDown();
    }

    // The world with the lot (or the town map with the lot's house on it),
    // the scene started with the start request (97 a lot, 98 the town map,
    // 151 the town-map intro) and moved on to `state`, the people in the lot.
    void BuildLot(int32_t request = 97, int32_t state = SceneGame::kStatePlaying)
    {
        const bool townMap = SceneGame::PlanStart(request).m_WorldMode == SceneGame::kWorldTownMap;
        // A lot built again drops the last scene first: the new house must
        // not take it for its own.
        m_Scene.reset();
        m_World = std::make_shared<AimedCameraWorld>();
        m_World->SetViewport(0, 0, kViewportWidth, kViewportHeight);
        // The save's lot holds rooms A and B on two storeys, as the layers;
        // preparing builds the house from it, walls and all.
        const std::shared_ptr<HouseRecord> record = m_Save->GetHouseRecord(Symbol(kHouse));
        ASSERT_NE(record, nullptr);
        record->SetFloors(2);
        while (record->GetRoomCount() > 0)
            record->RemoveRoom(record->GetRoom(0));
        while (record->GetPoolCount() > 0)
            record->RemovePool(record->GetPool(0));
        record->AddRoom(Footprint(0, 0, 0, 6, 6), Symbol(), Symbol());
        record->AddRoom(Footprint(0, 6, 0, 6, 6), Symbol(), Symbol());
        m_World->AddTownHouse({ Symbol(kHouse), Symbol(kHouseMacroType),
                                std::make_shared<HouseExternalMesh>(LotPoint(0.0f, 0.0f, 0.0f),
                                                                    LotPoint(384.0f, 96.0f, 192.0f)),
                                nullptr });
        // Preparing lays out the location's own ground; the test's grid is
        // painted over it afterwards.
        if (townMap)
            m_World->PrepareWorldMacromap(false, false);
        else
            m_World->PrepareWorldHouse(Symbol(kHouse));
        m_House = m_World->GetHouse();
        if (m_House) {
            m_RoomA = m_House->GetRoomAt(Tile(0, 0, 0));
            m_RoomB = m_House->GetRoomAt(Tile(6, 0, 0));
            m_House->AddPool(record->AddPool(Footprint(0, 2, 7, 3, 3), 0.0f, Symbol(), Symbol(), Symbol()), false);
            m_BetweenRooms = LotWall(Tile(6, 0, 0), Tile(6, 6, 0));
            m_FrontWall = LotWall(Tile(0, 6, 0), Tile(6, 6, 0));
        }
        // Layers are centred on tile (0, 0): twice the lot covers its tiles.
        m_World->SetAttributeLayer(0, 2 * kLotTiles, 2 * kLotTiles);
        m_World->SetAttributeLayer(1, 2 * kLotTiles, 2 * kLotTiles);
        for (int32_t x = 0; x < 12; ++x) {
            for (int32_t z = 0; z < 6; ++z)
                m_World->SetAttribute(Tile(x, z, 0), ZebWorld::kAttributeRoomFloor);
        }
        // The upper storey's floor covers room A only.
        for (int32_t x = 0; x < 6; ++x) {
            for (int32_t z = 0; z < 6; ++z)
                m_World->SetAttribute(Tile(x, z, 1), ZebWorld::kAttributeRoomFloor);
        }
        for (int32_t x = 2; x < 5; ++x) {
            for (int32_t z = 7; z < 10; ++z)
                m_World->SetAttribute(Tile(x, z, 0), ZebWorld::kAttributePool);
        }
        m_World->SetAttribute(kBlocked, ZebWorld::kAttributeBlocked);
        m_World->SetAttribute(kTapOnly, ZebWorld::kAttributeBlocked | ZebWorld::kAttributeWalkTap);

        m_Scene = std::make_unique<TScene>(m_Engine.get());
        m_Scene->SetZebWorld(m_World);
        // The house reaches the scene showing it, as in the game.
        if (m_House)
            m_House->SetScene(m_Scene.get());
        m_Scene->Start(request, SceneGame::kStateLoadingFirst);
        m_Scene->StateTransition(state);
        m_Scene->InitZebs();
        // The camera the lot is picked through: from (0, 640, 640) down at
        // the lot's corner, 45 degrees over the viewport.
        m_World->AimCamera(LotPoint(0.0f, 640.0f, 640.0f), LotPoint(0.0f, 0.0f, 0.0f));
        if (!townMap) {
            PlaceZeb("ANN", 6, 8);
            PlaceZeb("BOB", 9, 4);
            PlaceZeb("BABY", 2, 2);
        }
        for (const Tile& marker : kMarkers)
            AddObject(new TestLotObject("OBJECT_STARTPOS_VISITOR", "", TileCentre(marker), TileCentre(marker), 0));
        m_Table = AddObject(new TestLotObject("OBJECT_TEST_DINING_TABLE", "TABLE", TileCorner(kTable),
                                              TileCorner(kTable) + Vectormath::Aos::Vector3(64.0f, 24.0f, 32.0f)));
    }

    // The house's wall between the two grid corners; null when it has none
    // there.
    std::shared_ptr<RoomWall> LotWall(const Tile& from, const Tile& to) const
    {
        if (m_House) {
            for (const std::shared_ptr<RoomWall>& wall : m_House->GetWalls())
                if (wall->GetFrom() == from && wall->GetTo() == to)
                    return wall;
        }
        return nullptr;
    }

    static LotPoint TileCentre(const Tile& tile) { return TileToWorld(tile); }
    static LotPoint TileCorner(const Tile& tile)
    {
        return LotPoint(float(tile.m_X) * kTileSize, float(tile.m_Floor) * kStoreyHeight,
                        float(tile.m_Z) * kTileSize);
    }

    // Puts a person of the Zeb map into the lot at the tile's centre, models
    // loaded.
    TestLotZeb* PlaceZeb(const char* id, int32_t x, int32_t z)
    {
        auto* zeb = static_cast<TestLotZeb*>(m_Scene->GetZeb(Symbol(id)));
        if (!zeb)
            return nullptr;
        zeb->m_InScene = true;
        m_Scene->PlaceLoadedZeb(*zeb, TileCentre(Tile(x, z, 0)), 0, nullptr);
        return zeb;
    }
    TestLotZeb* Zeb(const char* id) const { return static_cast<TestLotZeb*>(m_Scene->GetZeb(Symbol(id))); }

    TestLotObject* AddObject(TestLotObject* object)
    {
        m_Scene->AddObject(object, false);
        return object;
    }

    // The screen point of a world position, rounded to whole pixels.
    std::pair<int32_t, int32_t> ScreenOf(const LotPoint& point) const
    {
        const LotPoint screen = m_World->CoordWorldToScreen(point);
        return { int32_t(std::lround(screen.getX())), int32_t(std::lround(screen.getY())) };
    }

    // A one-finger tap at the screen point; `second` adds a finger down.
    static GameInputEventArg TapAt(std::pair<int32_t, int32_t> at, bool second = false)
    {
        GameInputEventArg arg;
        arg.m_Tracks[0].m_Id = 0;
        arg.m_Tracks[0].m_PointCount = 3;
        for (GameInputPoint& point : arg.m_Tracks[0].m_Points)
            point = { at.first, at.second };
        if (second) {
            arg.m_Tracks[1].m_Id = 1;
            arg.m_Tracks[1].m_PointCount = 3;
        }
        return arg;
    }

    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<AppEngine> m_Engine;
    std::unique_ptr<GameLayer> m_GameLayer;
    std::shared_ptr<AimedCameraWorld> m_World;
    std::shared_ptr<House> m_House;
    std::shared_ptr<Room> m_RoomA;
    std::shared_ptr<Room> m_RoomB;
    std::shared_ptr<RoomWall> m_BetweenRooms;
    std::shared_ptr<RoomWall> m_FrontWall;
    std::unique_ptr<TScene> m_Scene;
    TestLotObject* m_Table = nullptr;
};

} // namespace qf::app::test
