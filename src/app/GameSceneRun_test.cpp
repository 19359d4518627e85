// The game application run in this process on the published content with a
// back-end of its own: the game scene plays on the player's lot, its clock
// follows the device's local time, and a deactivation saves the game; a new
// game's lot holds its house record's objects, placed and painted.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/states/StateConstruction.h"
#include "buildmode/live/states/StateRepaint.h"
#include "house/live/MeshCompactor.h"
#include "world/model/Model.h"
#include "savegame/SurfaceData.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "TestProcess.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"
#include "game/Time.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "qf/LocalNotification.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::app::Application;
using qf::app::SceneGame;
using zt::GameSceneRunFramesUntil;

// The newest complete generation of the save file, -1 when there is none:
// the file keeps only its last few.
long GameSceneRunNewestGeneration()
{
    const std::filesystem::path markers = std::filesystem::path(qf::Platform::GetPlatform()->GetDocumentPath().c_str())
                                          / "savegames" / "savegame.ssf" / "success";
    std::error_code ignored;
    long newest = -1;
    for (auto it = std::filesystem::directory_iterator(markers, ignored); it != std::filesystem::directory_iterator();
         it.increment(ignored))
        newest = std::max(newest, std::stol(it->path().filename().string()));
    return newest;
}

// Runs frames until the lot's mode shows, reached through the fade.
bool GameSceneRunReachesTheLot(Application& application)
{
    return GameSceneRunFramesUntil(application, [] {
        const qf::app::GameLayer* layer = qf::app::GameLayer::GetInstance();
        return layer && (layer->GetGameMode() & ~qf::app::GameLayer::GAME_MODE_FADE) == SceneGame::kGameModeLot;
    });
}

TEST(GameSceneRun, PlaysOnThePlayersLotFollowsTheLocalClockAndSavesOnDeactivation)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        ASSERT_NE(zt::GameSceneRunBootToPlaying(application), nullptr);
        SceneGame& scene = *application.GetAppEngine()->GetGameScene();
        EXPECT_EQ(scene.GetLocation(), qf::app::Symbol(qf::app::HOUSE_PLAYER_HOME));
        EXPECT_EQ(scene.GetWorldMode(), SceneGame::kWorldHouse);
        ASSERT_TRUE(GameSceneRunReachesTheLot(application));
        const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        const qf::app::Symbol player = save->GetPlayerZeb();
        EXPECT_NE(player, qf::app::Symbol());
        EXPECT_NE(scene.GetZebRegistry().Get(player), nullptr) << player.c_str();

        // A week, two days, three hours and seven minutes since the origin:
        // the clock's next second says so, in minutes (one more when a minute
        // turns meanwhile). More than a week, so that the time the new game
        // began with (since this week's start) is always below it and the
        // wait sees the clock take the new origin.
        const int64_t elapsed = (9 * 24 * 60 + 3 * 60 + 7) * 60;
        save->SetOriginTime(qf::app::Time::m_Time.NowLocal() - elapsed);
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [&] { return save->GetGameTimeAbsolute() >= elapsed / 60; }))
            << save->GetGameTimeAbsolute();
        EXPECT_LE(save->GetGameTimeAbsolute(), elapsed / 60 + 1);

        const long before = GameSceneRunNewestGeneration();
        application.OnDeactivate();
        EXPECT_GT(GameSceneRunNewestGeneration(), before);
        // The player left: the inactivity reminders wait with the platform
        // until the player is back.
        const auto reminders = [] {
            size_t count = 0;
            for (const qf::CString& name : qf::LocalNotification::GetScheduledNotifications())
                count += std::string(name.c_str()).rfind("ZEBSMISSYOU", 0) == 0 ? 1 : 0;
            return count;
        };
        EXPECT_EQ(reminders(), 3u);
        application.OnActivate();
        EXPECT_EQ(reminders(), 0u);
    });
}

} // namespace

// A new game from the save template: the player's lot shows every object of
// the home's record that a lot without walls can hold, once, on its record's
// tile and storey, with its footprint in the world's grid. Doors and windows
// stand in walls, which the house stand-in does not build yet: their records
// stay in the save and no object is made for them.
TEST(GameSceneRun, ANewGameShowsTheHomesRecordObjectsPlacedAndPaintedIntoTheGrid)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        const auto save = std::dynamic_pointer_cast<qf::app::SaveGame>(application.GetAppEngine()->GetSaveGame());
        ASSERT_NE(save, nullptr);
        const qf::app::Symbol home(qf::app::HOUSE_PLAYER_HOME);
        const auto record = save->GetHouseRecord(home);
        ASSERT_NE(record, nullptr) << home.c_str();
        ASSERT_EQ(scene->GetLocation(), home);
        const qf::app::ZebWorld* world = scene->GetZebWorld();
        ASSERT_NE(world, nullptr);
        const qf::app::ObjectFactory* factory = qf::app::ObjectFactory::GetInstance();
        ASSERT_NE(factory, nullptr);

        // The scene's objects by the record they were made from.
        std::map<int32_t, std::vector<qf::app::MapObject*>> made;
        scene->VisitMapObjects([&made](qf::app::MapObject& object) {
            const qf::app::ObjectRecord objectRecord = object.GetRecord();
            if (objectRecord.IsValid())
                made[objectRecord.GetSaveIDIfExists()].push_back(&object);
        });

        const qf::app::Symbol door("OBJECT_ABSTRACT_DOOR");
        const qf::app::Symbol window("OBJECT_ABSTRACT_WINDOW");
        int expected = 0;
        int walled = 0;
        for (int i = 0; i < record->GetObjectCount(); ++i) {
            const qf::app::ObjectRecord objectRecord = record->GetObject(i);
            const qf::app::Symbol type = objectRecord.GetType();
            SCOPED_TRACE(type.c_str());
            const qf::app::ObjectType* objectType = factory->GetObjectType(type);
            ASSERT_NE(objectType, nullptr) << "the template names a type the content does not know";
            ASSERT_NE(objectRecord.GetSaveIDIfExists(), 0);
            const auto found = made.find(objectRecord.GetSaveIDIfExists());
            // The road path marks where the footpath meets the street; its
            // type makes nothing on the lot.
            if (type == qf::app::Symbol("OBJECT_ROAD_PATH")) {
                EXPECT_EQ(found, made.end());
                continue;
            }
            if (objectType->IsType(door) || objectType->IsType(window)) {
                // Doors and windows stand in the house's walls and open them.
                ++walled;
                ASSERT_NE(found, made.end()) << "not made";
                const uint32_t bit = objectType->IsType(door) ? 0x2u : 0x4u;
                EXPECT_NE(world->GetAttribute(objectRecord.GetPosition()) & bit, 0u);
                continue;
            }
            ++expected;
            ASSERT_NE(found, made.end()) << "not made";
            ASSERT_EQ(found->second.size(), 1u);
            const qf::app::MapObject& object = *found->second[0];
            EXPECT_EQ(object.GetTilePosition(), objectRecord.GetPosition());
            // Every tile under a plain footprint carries the object bit.
            const uint32_t footprint = uint32_t(object.GetFootprintFlag());
            constexpr uint32_t kNotPlain = qf::app::ObjectType::NoFootprint | qf::app::ObjectType::NoFootprintSpecial
                                           | qf::app::ObjectType::GhostFootprint | qf::app::ObjectType::Ghost1Tile
                                           | qf::app::ObjectType::GhostSpecial;
            if ((footprint & kNotPlain) != 0 || object.HasObjectFlag(qf::app::MapObject::BuildBenchtop))
                continue;
            int tiles = 0;
            for (qf::app::Footprint::TileIterator it(object.GetFootprint(), qf::app::Tile::Zero); !it.IsDone(); ++it) {
                ++tiles;
                EXPECT_NE(world->GetAttribute(*it) & qf::app::ATTRIB_OBJECT, 0u)
                    << (*it).m_X << "," << (*it).m_Z << "," << (*it).m_Floor;
            }
            EXPECT_GT(tiles, 0);
        }
        // The furnished starter home: two doors and three windows in its
        // walls, the rest in its rooms and yard.
        EXPECT_EQ(walled, 5);
        EXPECT_EQ(expected, 15);
    });
}

// The town map of the published content: the scene makes a map object for
// every town building its types name, binds it to the town scene's nodes and
// gives it an icon over the building, and the town-map icon layer takes each
// icon once the map shows; each building shows the node of its state. The
// new game's household lives in the player's home, which stands built with
// the household's portrait on its icon; every other lot waits empty.
TEST(GameSceneRun, TheTownMapGivesEveryBuildingItsIconOverTheBuilding)
{
    struct StartState {
        const char* m_Type;
        int m_State;
        int m_Mode;
    };
    static constexpr StartState kStart[] = {
        { "OBJECT_MM_PLAYER_HOME", 4, qf::app::TownMapIcon::Active },
        { "OBJECT_HOUSE_BRC_LOT_HOUSE_1", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_BRC_NPC_HOUSE_01", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_SCHOOL", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_SALON", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_COSTUMESTORE", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_COMMUNITYCENTER", 0, qf::app::TownMapIcon::Vacant },
        { "OBJECT_MM_SUPERMARKET", 4, qf::app::TownMapIcon::Active },
        { "OBJECT_MM_CARYARD", 4, qf::app::TownMapIcon::Active },
        { "OBJECT_MM_PETSTORE", 4, qf::app::TownMapIcon::Active },
    };
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        scene->GotoMap();
        qf::app::TownMapIconLayer* layer = nullptr;
        const bool shown = GameSceneRunFramesUntil(application, [&] {
            SceneGame* now = application.GetAppEngine()->GetGameScene();
            const qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
            layer = game ? game->GetTownMapIconLayer() : nullptr;
            return now && now->GetWorldMode() == SceneGame::kWorldTownMap && now->GetState() == SceneGame::kStatePlaying
                   && layer && !layer->GetIcons().empty() && layer->GetPendingIcons().empty();
        });
        ASSERT_TRUE(shown) << "the town map never showed its icons";
        scene = application.GetAppEngine()->GetGameScene();

        const qf::app::MeshCompactor* compactor = scene->GetZebWorld()->GetMeshCompactor();
        ASSERT_NE(compactor, nullptr);
        const qf::app::ObjectFactory* factory = qf::app::ObjectFactory::GetInstance();
        ASSERT_NE(factory, nullptr);
        const auto buildings = factory->FindObjectTypes([](const qf::app::ObjectType* type) {
            return !type->IsAbstract() && (type->GetFlags() & qf::app::ObjectType::MacroMap) != 0;
        });
        // The home, two other households' plots, a workplace, five businesses
        // (three of them the shops that stand, the salon and the costume
        // shop vacant) and a social building.
        EXPECT_EQ(buildings.size(), 10u);
        for (const qf::app::ObjectType* type : buildings) {
            SCOPED_TRACE(type->GetID().c_str());
            qf::app::MapObject* building = scene->FindFirstObjectOfType(type->GetID());
            ASSERT_NE(building, nullptr) << "no map object";
            const std::shared_ptr<qf::app::TownMapIcon>& icon = building->GetTownMapIcon();
            ASSERT_NE(icon, nullptr) << "no icon";
            EXPECT_EQ(icon->GetMapObject(), building);
            EXPECT_EQ(icon->GetObjectType(), type->GetID());
            EXPECT_NE(std::find(layer->GetIcons().begin(), layer->GetIcons().end(), icon), layer->GetIcons().end())
                << "not on the layer";
            // Over its building, which stands at its town-scene node, not at
            // the scene's origin where it was made.
            const auto centre = building->GetMacroMapCenter();
            const auto at = icon->GetWorldPosition();
            EXPECT_FLOAT_EQ(at.getX(), centre.getX());
            EXPECT_FLOAT_EQ(at.getZ(), centre.getZ());
            EXPECT_GT(std::abs(centre.getX()) + std::abs(centre.getZ()), 32.0f);
            // Its state shows the one node of that state (the finished
            // building, the empty plot or the construction site): the
            // others' compacted submeshes are hidden.
            const int state = building->GetStateNumber();
            ASSERT_GE(state, 0) << "no building state restored";
            const int shown = state == 0 ? 1 : (state == 1 || state == 2) ? 2 : 0;
            const qf::app::Model* model = building->GetModel();
            ASSERT_NE(model, nullptr);
            int submeshes = 0;
            for (int k = 0; k < 3; ++k) {
                for (const qf::app::SubmeshInstance& each : model->GetMacromapSubmeshes(qf::app::Model::BuildingNode(k))) {
                    const qf::app::MeshCompactor::SourceRecord* record = compactor->FindRecord(each);
                    ASSERT_NE(record, nullptr);
                    EXPECT_EQ(record->m_Hidden, k != shown) << "node " << k << " in state " << state;
                    ++submeshes;
                }
            }
            EXPECT_GT(submeshes, 0) << "its nodes are not the town's compacted scenery";

            const auto start = std::find_if(std::begin(kStart), std::end(kStart), [&](const StartState& each) {
                return type->GetID() == qf::app::Symbol(each.m_Type);
            });
            ASSERT_NE(start, std::end(kStart)) << "a town building the new game does not expect";
            EXPECT_EQ(state, start->m_State);
            EXPECT_EQ(icon->GetMode(), start->m_Mode);
            if (start == std::begin(kStart)) {
                EXPECT_EQ(icon->GetIconKind(), 1);
                EXPECT_TRUE(icon->IsOwnerShown()) << "the home's icon does not show its household";
            }
        }
    });
}

// The application ends while build mode is open with a tool and a repaint
// pushed: their teardown must not call into what has already gone.
TEST(GameSceneRun, EndsWhileBuildModeStillHasStatesPushed)
{
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(GameSceneRunReachesTheLot(application));
        scene->GotoBuildMode();
        qf::app::BuildMode* mode = scene->GetBuildMode();
        ASSERT_TRUE(mode != nullptr && mode->IsActive());
        const qf::app::SurfaceData* surfaces = qf::app::SurfaceData::GetSurfaceData();
        ASSERT_NE(surfaces, nullptr);
        const qf::app::Surface* floor = surfaces->GetSurface(qf::app::Symbol(qf::app::SYMBOL_FLOOR_WOOD_01));
        const size_t before = mode->GetStateCount();
        mode->PushState(new qf::app::StateConstruction(mode));
        mode->PushState(new qf::app::StateRepaint(mode, floor));
        // An exterior wall's repaint opens its arc tool at once.
        mode->PushState(new qf::app::StateRepaint(
            mode, surfaces->GetSurface(qf::app::Symbol("SURFACE_WALL_BRICK"))));
        for (int frame = 0; frame < 3; ++frame)
            zt::GameSceneRunFrame(application);
        EXPECT_EQ(mode->GetStateCount(), before + 3);
    });
}
