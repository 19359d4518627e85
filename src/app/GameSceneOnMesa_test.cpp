// The running game scene drawn on Mesa through its own camera: the new
// game's lot (the save template's home with the objects its record made
// through the scene) at noon and at 22:00 with the TV and the floor lamp
// switched on, and the small town fixture as the town map after five seconds
// of frames with its cars and traffic lights, and the same town with its
// buildings' icons over it; checked at probe pixels and against kept frames.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeConstructionLayer.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/states/StateAddRoom.h"
#include "buildmode/live/states/StateConstruction.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "savegame/HouseRecord.h"

#include "GameSceneRunTestSupport.h"
#include "DevServicesProcess.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "game/Random.h"
#include "game/Time.h"
#include "notifications/ui/GameLayer.h"
#include "house/live/House.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "qf/renderer/FramePixels.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/MapObject.h"
#include "world/live/TownCarObject.h"
#include "world/live/TownmapRoadHelper.h"
#include "world/live/TrafficLightObject.h"
#include "world/live/ZebWorld.h"
#include "definitions/BuildableLotData.h"
#include "savegame/ObjectFactory.h"
#include "qf/Timestep.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

constexpr int kGameSceneOnMesaWidth = 256;
constexpr int kGameSceneOnMesaHeight = 192;

using Vectormath::Aos::Vector3;

// The colour channels of a read-back pixel (RGBA).
struct Rgb {
    explicit Rgb(uint32_t pixel) : r(int(pixel >> 24)), g(int((pixel >> 16) & 0xFFu)), b(int((pixel >> 8) & 0xFFu)) {}
    int r, g, b;
};

class GameSceneOnMesa : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    // The frame's pixel of a world point, from the scene's viewport.
    static std::pair<int, int> FramePointOf(const ZebWorld& world, const Vectormath::Aos::Point3& point)
    {
        const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(point);
        return { int(std::lround(screen.getX() * float(kGameSceneOnMesaWidth) / float(world.GetViewportWidth()))),
                 int(std::lround(screen.getY() * float(kGameSceneOnMesaHeight) / float(world.GetViewportHeight()))) };
    }

    // The people live on the wall clock: where they stand, and which
    // objects their actions light up, differ from run to run. The kept
    // frames pin the lot, so its people leave it once it plays (their
    // drawing has picture tests of its own).
    // Whether every person who lives here is on the lot: a person whose
    // model loads in the background arrives some frames after the others.
    static bool TheHouseholdHasArrived(const SceneGame& scene)
    {
        if (scene.GetBackgroundLoadCount() != 0 || !scene.GetZebWorld())
            return false;
        const Symbol home = scene.GetZebWorld()->GetHouseID();
        for (const auto& [id, zeb] : scene.GetZebRegistry().GetZebs()) {
            const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
            if (record && record->GetHome() == home && !scene.GetZebRegistry().IsActive(id))
                return false;
        }
        return true;
    }

    // One frame of the world through the scene's camera, with a 2D layer
    // over it when given, read back.
    qf::m3g::FramePixels Draw(SceneGame& scene, qf::Layer* over = nullptr)
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        scene.GetZebWorld()->RenderWorld();
        if (over) {
            over->OnPrepare(m_Renderer);
            over->OnDraw(m_Renderer);
        }
        return EndFrame();
    }
};

// What would differ from run to run is fixed: the application's own draws
// (the foot path's stones) and the water's ripple clock.
void GameSceneOnMesaFixRandomness(Application& application)
{
    application.SeedRandom(1234);
    ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
}

TEST_F(GameSceneOnMesa, TheStarterLotAtNoonAndAt22WithTheTvAndLampOn)
{
    zt::RunInChildProcess([this] {
        Open(kGameSceneOnMesaWidth, kGameSceneOnMesaHeight);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        GameSceneOnMesaFixRandomness(application);
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] { return TheHouseholdHasArrived(*scene); }))
            << "the household never arrived";
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);
        MapObject* tv = scene->FindFirstObjectOfType(Symbol("OBJECT_TV_BASIC"));
        MapObject* lamp = scene->FindFirstObjectOfType(Symbol("OBJECT_LAMP_FLOOR"));
        ASSERT_NE(tv, nullptr);
        ASSERT_NE(lamp, nullptr);

        const ZebWorld& world = *scene->GetZebWorld();
        MapObject* bed = scene->FindFirstObjectOfType(Symbol("OBJECT_BED_DOUBLE"));
        ASSERT_NE(bed, nullptr);
        // The bed's white cover, the lamp's shade and the glow beside its
        // pole, the grass in front of the house between the foot path and
        // the pool, a stone in the middle of the foot path, the sky in the
        // corner.
        const auto [bedX, bedY] = FramePointOf(world, bed->GetCentrePosition() + Vector3(0.0f, 24.0f, 0.0f));
        const auto [shadeX, shadeY] = FramePointOf(world, lamp->GetPos() + Vector3(0.0f, 50.0f, 0.0f));
        const auto [lampX, lampY] = FramePointOf(world, lamp->GetPos());
        const auto [tvX, tvY] = FramePointOf(world, tv->GetPos());
        const auto [grassX, grassY] = FramePointOf(world, TileToWorld(Tile(0, 6, 0)));
        ASSERT_TRUE(world.GetHouse() && world.GetHouse()->GetFootPath());
        const std::vector<Vectormath::Aos::Point3>& path = world.GetHouse()->GetFootPath()->GetPath();
        ASSERT_GE(path.size(), 3u) << "the foot path from the front door to the letterbox";
        const auto [stoneX, stoneY] = FramePointOf(world, path[path.size() / 2]);
        // The path ends in front of the letterbox at (-3, 1) and marks its
        // tiles; the grass leaves the pool's 4 x 3 tiles at (2, 2) open.
        EXPECT_EQ(WorldToTile(path.back()), Tile(-3, 0, 0));
        for (const Vectormath::Aos::Point3& point : path)
            EXPECT_NE(world.GetAttribute(WorldToTile(point)) & ZebWorld::kAttributeFootpath, 0u);
        ASSERT_NE(world.GetHouse()->GetGrass(), nullptr);
        std::vector<AbstractFloorMesh::Rect> grassRects;
        world.GetHouse()->GetGrass()->GenerateFloorQuads(grassRects);
        EXPECT_EQ(grassRects,
                  (std::vector<AbstractFloorMesh::Rect>{ { -9, -9, 18, 11 }, { -9, 2, 11, 3 }, { 6, 2, 3, 3 },
                                                         { -9, 5, 18, 4 } }));

        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 720));
        // A person the scene brings back while the clock moves leaves again.
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);
        const qf::m3g::FramePixels noon = Draw(*scene);
        ASSERT_EQ(noon.m_Width, kGameSceneOnMesaWidth);
        EXPECT_TRUE(zt::MatchesReferenceImage(noon, "src/app/testdata/gl-references/StarterLotNoon.png"));

        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 22 * 60));
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);
        tv->TurnOff();
        lamp->TurnOff();
        const qf::m3g::FramePixels off = Draw(*scene);
        tv->TurnOn();
        lamp->TurnOn();
        EXPECT_TRUE(tv->IsTurnedOn());
        const qf::m3g::FramePixels night = Draw(*scene);
        EXPECT_TRUE(zt::MatchesReferenceImage(night, "src/app/testdata/gl-references/StarterLotNight.png"));

        // The home's sky colour at noon; the grass at both hours.
        EXPECT_EQ(noon.GetPixel(2, 2), 0x9CC8E8FFu);
        // The grass takes the night's tint: green at both hours, darker at
        // night.
        const Rgb grassNoon(noon.GetPixel(grassX, grassY));
        EXPECT_GT(grassNoon.g, grassNoon.r + 40) << std::hex << noon.GetPixel(grassX, grassY);
        EXPECT_GT(grassNoon.g, grassNoon.b + 40) << std::hex << noon.GetPixel(grassX, grassY);
        const Rgb grassNight(night.GetPixel(grassX, grassY));
        EXPECT_GT(grassNight.g, grassNight.r) << std::hex << night.GetPixel(grassX, grassY);
        EXPECT_GT(grassNight.g, grassNight.b) << std::hex << night.GetPixel(grassX, grassY);
        EXPECT_LT(grassNight.g * 2, grassNoon.g) << std::hex << night.GetPixel(grassX, grassY);
        // The stones are grey, over the grass.
        const Rgb stone(noon.GetPixel(stoneX, stoneY));
        EXPECT_LT(std::abs(stone.g - stone.r), 40) << std::hex << noon.GetPixel(stoneX, stoneY);
        EXPECT_LT(std::abs(stone.g - stone.b), 40) << std::hex << noon.GetPixel(stoneX, stoneY);
        EXPECT_GT(stone.r, 0x80) << std::hex << noon.GetPixel(stoneX, stoneY);
        // The night's tint darkens the bed's white cover to under a third.
        const Rgb bedNoon(noon.GetPixel(bedX, bedY));
        const Rgb bedNight(night.GetPixel(bedX, bedY));
        EXPECT_GE(std::min({ bedNoon.r, bedNoon.g, bedNoon.b }), 0xE0) << std::hex << noon.GetPixel(bedX, bedY);
        EXPECT_LT(std::max({ bedNight.r, bedNight.g, bedNight.b }), 0x55) << std::hex << night.GetPixel(bedX, bedY);
        // The lamp switched on: its shade brightens and its glow lights the
        // grass beside it.
        const Rgb shadeOff(off.GetPixel(shadeX, shadeY));
        const Rgb shadeOn(night.GetPixel(shadeX, shadeY));
        EXPECT_GT(shadeOn.r, shadeOff.r + 8) << std::hex << off.GetPixel(shadeX, shadeY) << " "
                                              << night.GetPixel(shadeX, shadeY);
        // Switching on shows only at the lamp and the TV (whose screen faces
        // away from this camera): nothing of them is drawn anywhere else (a
        // part shown again stood at the world's origin until the object
        // moved).
        int changedNearLamp = 0;
        int changedElsewhere = 0;
        std::string firstElsewhere;
        for (int y = 0; y < kGameSceneOnMesaHeight; ++y) {
            for (int x = 0; x < kGameSceneOnMesaWidth; ++x) {
                if (off.GetPixel(x, y) == night.GetPixel(x, y))
                    continue;
                const bool nearLamp = std::abs(x - lampX) <= 8 && y >= shadeY - 4 && y <= lampY + 2;
                const bool nearTv = std::abs(x - tvX) <= 8 && y >= tvY - 12 && y <= tvY + 2;
                changedNearLamp += nearLamp ? 1 : 0;
                if (!nearLamp && !nearTv && changedElsewhere++ == 0)
                    firstElsewhere = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(changedElsewhere, 0) << "first at " << firstElsewhere;
        EXPECT_GE(changedNearLamp, 40);
    });
}


// Build mode's visual aids over the starter lot at noon: the controller's
// tile grid faded in, a valid room's floor in orange and an invalid room's
// walls in red on the grass, a pool's sunken floor, faces and rim, and a wall
// preview over one of the house's walls; drawn through the scene's camera.
TEST_F(GameSceneOnMesa, TheStarterLotWithBuildModesGridAndPreviews)
{
    zt::RunInChildProcess([this] {
        Open(kGameSceneOnMesaWidth, kGameSceneOnMesaHeight);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        GameSceneOnMesaFixRandomness(application);
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] { return TheHouseholdHasArrived(*scene); }))
            << "the household never arrived";
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);
        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 720));
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);

        ZebWorld& world = *scene->GetZebWorld();
        const std::shared_ptr<HouseRecord> record = world.GetHouseRecord();
        ASSERT_NE(record, nullptr);
        BuildMode* buildMode = scene->GetBuildMode();
        ASSERT_NE(buildMode, nullptr);
        BuildModeOverlay* overlay = buildMode->GetOverlay();
        ASSERT_NE(overlay, nullptr);
        // The controller's grid covers the lot of the house's record.
        ASSERT_NE(overlay->GetGrid(), nullptr);
        EXPECT_EQ(overlay->GetWidth(), uint32_t(record->GetLotWidth()));
        EXPECT_EQ(overlay->GetHeight(), uint32_t(record->GetLotHeight()));
        const std::shared_ptr<House> house = world.GetHouse();
        ASSERT_NE(house, nullptr);
        ASSERT_FALSE(house->GetWalls().empty());

        const qf::m3g::FramePixels plain = Draw(*scene);
        overlay->SetToFloor(0);
        overlay->SetVisible(true);
        overlay->Update(BuildModeOverlay::kFadeTimeMs);
        const Footprint orangeRoom(0, -7, 0, 3, 3);
        const Footprint redRoom(0, -6, 5, 3, 2);
        const Footprint pool(0, 2, 3, 3, 2);
        // See-through parts of one layer at one depth draw in an order the
        // frame does not fix (a room's inner and outer faces, a pool's faces
        // and pavers): each room shows one part, the valid one its floor,
        // the invalid one its inner faces, and the pool its floor, faces and
        // rim.
        const std::unique_ptr<BuildModeMesh> valid = BuildModeMesh::CreateRoomMesh(orangeRoom, true, false, true);
        const std::unique_ptr<BuildModeMesh> invalid = BuildModeMesh::CreateRoomMesh(redRoom, false, true, false);
        const std::unique_ptr<BuildModeMesh> water = BuildModeMesh::CreatePoolMesh(pool, true, true, false);
        const std::unique_ptr<BuildModeMesh> wall = BuildModeMesh::CreateWallMesh(house->GetWalls().front());
        const qf::m3g::FramePixels shown = Draw(*scene);
        ASSERT_EQ(shown.m_Width, kGameSceneOnMesaWidth);

        // The middle of the valid room's floor.
        const auto [orangeX, orangeY] = FramePointOf(
            world, Vectormath::Aos::Point3(32.0f * (float(orangeRoom.m_X) + 0.5f * float(orangeRoom.m_Width)), 0.0f,
                                           32.0f * (float(orangeRoom.m_Z) + 0.5f * float(orangeRoom.m_Depth))));
        // The invalid room's far face, halfway up.
        const auto [redX, redY] = FramePointOf(
            world, Vectormath::Aos::Point3(32.0f * (float(redRoom.m_X) + 0.5f * float(redRoom.m_Width)), 48.0f,
                                           32.0f * float(redRoom.m_Z) + 3.0f));
        // The orange floor's tile lines show the preview's colour itself;
        // the red faces take the grass's green away.
        int orangeTexels = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const Rgb texel(shown.GetPixel(orangeX + dx, orangeY + dy));
                orangeTexels += std::abs(texel.r - 248) <= 2 && std::abs(texel.g - 177) <= 2 &&
                                        std::abs(texel.b - 40) <= 2
                                    ? 1
                                    : 0;
            }
        EXPECT_GE(orangeTexels, 3);
        const Rgb grassUnderRed(plain.GetPixel(redX, redY));
        const Rgb red(shown.GetPixel(redX, redY));
        EXPECT_GT(red.r, red.g) << std::hex << shown.GetPixel(redX, redY);
        EXPECT_LT(red.g + 40, grassUnderRed.g) << std::hex << shown.GetPixel(redX, redY);
        // The grid changes the grass far from every preview.
        int gridChanged = 0;
        for (int x = 0; x < kGameSceneOnMesaWidth; ++x) {
            const int y = kGameSceneOnMesaHeight * 5 / 6;
            gridChanged += plain.GetPixel(x, y) != shown.GetPixel(x, y) ? 1 : 0;
        }
        EXPECT_GT(gridChanged, 0);
        EXPECT_TRUE(
            zt::MatchesReferenceImage(shown, "src/app/testdata/gl-references/StarterLotBuildModePreviews.png"));
    });
}

// The room tool over the starter lot at noon: a handle on each movable wall
// of the house with its arrow marker, and a new room dragged out on the
// grass (valid, orange), then one dragged across a room of the house
// (refused, red).
TEST_F(GameSceneOnMesa, TheStarterLotWithTheRoomToolsHandlesAndTwoNewRooms)
{
    zt::RunInChildProcess([this] {
        Open(kGameSceneOnMesaWidth, kGameSceneOnMesaHeight);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services);
        Application application;
        GameSceneOnMesaFixRandomness(application);
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr) << "the game scene never played";
        ASSERT_TRUE(zt::GameSceneRunFramesUntil(application, [&] { return TheHouseholdHasArrived(*scene); }))
            << "the household never arrived";
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);
        ASSERT_TRUE(zt::GameSceneRunSetMinute(application, *scene, 720));
        zt::GameSceneRunTakeThePeopleOffTheLot(*scene);

        ZebWorld& world = *scene->GetZebWorld();
        BuildMode* buildMode = scene->GetBuildMode();
        ASSERT_NE(buildMode, nullptr);
        const std::shared_ptr<House> house = world.GetHouse();
        ASSERT_NE(house, nullptr);
        ASSERT_FALSE(house->GetRooms().empty());
        auto* tool = new StateConstruction(buildMode);
        buildMode->PushState(tool);
        tool->CreateMeshes();
        ASSERT_FALSE(tool->GetMeshes().empty());
        const auto screenOf = [&world](const Tile& tile) {
            const Vectormath::Aos::Point3 screen = world.CoordWorldToScreen(TileToWorld(tile));
            return std::pair<int, int>(int(std::lround(screen.getX())), int(std::lround(screen.getY())));
        };
        const auto drag = [&](const Tile& from, const Tile& to) {
            auto* state = new StateAddRoom(buildMode, from);
            buildMode->PushState(state);
            const auto [x, y] = screenOf(to);
            state->UpdateCreate(x, y);
            return state;
        };
        // The handles' arrow markers: the tool's 2D layer, which it put in
        // the game's own layer stack directly above the game layer, drawn
        // over the world as the stack draws it.
        const std::shared_ptr<BuildModeConstructionLayer> markers = tool->GetConstructionLayer();
        ASSERT_NE(markers, nullptr);
        ASSERT_NE(markers->GetStack(), nullptr) << "the markers are not a layer of the game's stack";
        const std::vector<qf::LayerStack::LayerPointer>& layers = markers->GetStack()->GetLayers();
        const auto markersAt = std::find(layers.begin(), layers.end(), markers);
        ASSERT_NE(markersAt, layers.end());
        ASSERT_NE(markersAt, layers.begin());
        EXPECT_EQ(markersAt[-1].get(), GameLayer::GetInstance());
        // Each handle's marker draws over its box's top: the frame differs
        // from the world alone inside every marker's box.
        const qf::m3g::FramePixels handles = Draw(*scene, markers.get());
        const qf::m3g::FramePixels bare = Draw(*scene);
        const float scale = float(kGameSceneOnMesaWidth) / float(world.GetViewportWidth());
        ASSERT_EQ(markers->GetMarkers().size(), tool->GetMeshes().size());
        for (const BuildModeConstructionLayer::Marker& marker : markers->GetMarkers()) {
            float left = 0.0f;
            float top = 0.0f;
            marker.first->GetTranslation(left, top);
            const BaseRectangle<int> bounds = marker.first->GetBounds();
            int drawn = 0;
            for (int y = int(top * scale); y <= int((top + float(bounds.height)) * scale); ++y)
                for (int x = int(left * scale); x <= int((left + float(bounds.width)) * scale); ++x)
                    drawn += x >= 0 && y >= 0 && x < kGameSceneOnMesaWidth && y < kGameSceneOnMesaHeight &&
                                     handles.GetPixel(x, y) != bare.GetPixel(x, y)
                                 ? 1
                                 : 0;
            EXPECT_GT(drawn, 0) << "no marker at " << left << ", " << top;
        }
        EXPECT_TRUE(zt::MatchesReferenceImage(handles, "src/app/testdata/gl-references/StarterLotRoomTool.png"));

        // While a room is dragged the tool's handles and markers are gone.
        const StateAddRoom* valid = drag(Tile(-7, 0, 0), Tile(-5, 2, 0));
        ASSERT_NE(valid->GetMesh(), nullptr);
        EXPECT_TRUE(valid->HasValidFootprint());
        const qf::m3g::FramePixels shown = Draw(*scene);

        // The valid room's floor shows the preview's orange.
        const auto [orangeX, orangeY] =
            FramePointOf(world, Vectormath::Aos::Point3(32.0f * -5.5f, 0.0f, 32.0f * 1.5f));
        int orangeTexels = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const Rgb texel(shown.GetPixel(orangeX + dx, orangeY + dy));
                orangeTexels +=
                    std::abs(texel.r - 248) <= 2 && std::abs(texel.g - 177) <= 2 && std::abs(texel.b - 40) <= 2 ? 1 : 0;
            }
        EXPECT_GE(orangeTexels, 3);

        // From the grass beside the house's first room into it: refused, its
        // preview red over the room.
        const Footprint room = house->GetRooms().front()->GetFootprint();
        const StateAddRoom* refused = drag(Tile(room.m_X - 2, room.m_Z + 1, 0), Tile(room.m_X + 1, room.m_Z + 2, 0));
        ASSERT_NE(refused->GetMesh(), nullptr);
        EXPECT_FALSE(refused->HasValidFootprint());
        const qf::m3g::FramePixels both = Draw(*scene);
        // Pixels that turned red, where there was none.
        int reddened = 0;
        for (int y = 0; y < kGameSceneOnMesaHeight; ++y)
            for (int x = 0; x < kGameSceneOnMesaWidth; ++x) {
                const Rgb was(shown.GetPixel(x, y));
                const Rgb now(both.GetPixel(x, y));
                reddened += now.r > now.g + 40 && now.r > now.b + 40 && !(was.r > was.g + 40) ? 1 : 0;
            }
        EXPECT_GT(reddened, 50);
        EXPECT_TRUE(
            zt::MatchesReferenceImage(both, "src/app/testdata/gl-references/StarterLotRoomToolNewRooms.png"));
        buildMode->ClearStateStack();
    });
}

// The published content with the small town fixture as the town's scene (the
// town location names its scene file "townmap_briarcombe") and its traffic
// data, in a resource folder of the test's own.
std::string GameSceneOnMesaTownResources()
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(zt::MakeTempDir("town-resources"));
    const fs::path published = root / "published";
    fs::copy(ZT_PUBLISHED_CONTENT_DIR, published, fs::copy_options::recursive);
    const fs::path fixture = fs::path(ZT_FIXTURES_DIR) / "town-small";
    fs::copy_file(fixture / "models" / "town_small.m3g", published / "townmap_briarcombe",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fixture / "data" / "traffic.sb", published / "data" / "traffic.sb",
                  fs::copy_options::overwrite_existing);
    return root.string();
}

// The new game booted and gone to the small town's map at noon; null when a
// step never came.
SceneGame* GameSceneOnMesaGoToTheSmallTown(Application& application)
{
    GameSceneOnMesaFixRandomness(application);
    SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
    if (!scene)
        return nullptr;
    // The town's cars take random lanes and routes: the same ones each run.
    Random::Seed(47);
    scene->GotoMap();
    const bool onTheMap = zt::GameSceneRunFramesUntil(application, [&] {
        SceneGame* now = application.GetAppEngine()->GetGameScene();
        return now && now->GetWorldMode() == SceneGame::kWorldTownMap && now->GetState() == SceneGame::kStatePlaying;
    });
    scene = application.GetAppEngine()->GetGameScene();
    if (!onTheMap || !scene || !zt::GameSceneRunSetMinute(application, *scene, 720))
        return nullptr;
    return scene;
}

TEST_F(GameSceneOnMesa, TheSmallTownAfterFiveSecondsWithItsCarsAndLights)
{
    zt::RunInChildProcess([this] {
        Open(kGameSceneOnMesaWidth, kGameSceneOnMesaHeight);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services, GameSceneOnMesaTownResources());
        Application application;
        SceneGame* scene = GameSceneOnMesaGoToTheSmallTown(application);
        ASSERT_NE(scene, nullptr) << "the game never played on the small town's map at noon";
        // Five seconds of frames at a fixed step.
        for (int frame = 0; frame < 250; ++frame)
            scene->Update(20);
        const ZebWorld& world = *scene->GetZebWorld();
        const TownmapRoadHelper& roads = world.GetRoadHelper();
        // The fixture's four lights at its two middle crossings, and the
        // one car of a household under four people.
        std::vector<MapObject*> traffic(roads.GetCars().begin(), roads.GetCars().end());
        EXPECT_EQ(traffic.size(), 1u);
        for (const TownmapRoadHelper::Intersection& crossing : roads.GetIntersections()) {
            for (TrafficLightObject* light : { crossing.m_LightA1, crossing.m_LightA2, crossing.m_LightB1,
                                               crossing.m_LightB2 })
                if (light)
                    traffic.push_back(light);
        }
        EXPECT_EQ(traffic.size(), 5u);

        const qf::m3g::FramePixels town = Draw(*scene);
        EXPECT_TRUE(zt::MatchesReferenceImage(town, "src/app/testdata/gl-references/SmallTownFiveSeconds.png"));
        // The town's ground in the middle of the frame; each car and light
        // drawn where it stands: some pixel of its own near its point.
        constexpr uint32_t kGroundRgba = 0x85D273FFu;
        EXPECT_EQ(town.GetPixel(kGameSceneOnMesaWidth / 2, kGameSceneOnMesaHeight * 4 / 7), kGroundRgba);
        for (MapObject* object : traffic) {
            const auto [x, y] = FramePointOf(world, object->GetPos() + Vector3(0.0f, 4.0f, 0.0f));
            int own = 0;
            for (int dy = -4; dy <= 4; ++dy) {
                for (int dx = -4; dx <= 4; ++dx) {
                    const int px = std::clamp(x + dx, 0, kGameSceneOnMesaWidth - 1);
                    const int py = std::clamp(y + dy, 0, kGameSceneOnMesaHeight - 1);
                    own += town.GetPixel(px, py) != kGroundRgba ? 1 : 0;
                }
            }
            EXPECT_GT(own, 0) << object->GetType().c_str() << " at " << x << "," << y;
        }
    });
}

// Whether the pixel has a colour channel more than 24 away from the other's.
bool GameSceneOnMesaDiffers(uint32_t a, uint32_t b)
{
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFFu) - int((b >> shift) & 0xFFu)) > 24)
            return true;
    return false;
}

TEST_F(GameSceneOnMesa, TheSmallTownWithItsBuildingIconsInTheirStates)
{
    zt::RunInChildProcess([this] {
        Open(kGameSceneOnMesaWidth, kGameSceneOnMesaHeight);
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        zt::GameSceneRunUseServices(services, GameSceneOnMesaTownResources());
        Application application;
        SceneGame* scene = GameSceneOnMesaGoToTheSmallTown(application);
        ASSERT_NE(scene, nullptr) << "the game never played on the small town's map at noon";
        const ZebWorld& world = *scene->GetZebWorld();
        GameLayer* gameLayer = GameLayer::GetInstance();
        ASSERT_NE(gameLayer, nullptr);
        TownMapIconLayer* layer = gameLayer->GetTownMapIconLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GetStack(), nullptr) << "the town's icon layer is a layer of the stack";
        layer->RemoveTownMapIcons();
        layer->SetTownMapIconIntroLevel(TownMapIconLayer::IntroComplete);

        // A point of the ground at a fraction of the screen.
        auto ground = [&](float x, float y) {
            return world.CoordScreenToWorld(int32_t(x * float(world.GetViewportWidth())),
                                            int32_t(y * float(world.GetViewportHeight())));
        };
        // Each icon made, set up and placed as its building makes it.
        auto place = [&](MapObject* object, const char* layout, float x, float y) {
            auto icon = UILayoutFactory::CreateLayoutOfType<TownMapIcon>(CString(layout));
            if (!icon || !object)
                return icon;
            icon->Setup();
            icon->SetMapObject(object);
            icon->SetObjectType(object->GetType());
            icon->SetWorldPosition(ground(x, y));
            layer->AddTownMapIcon(icon);
            return icon;
        };
        // The town's buildings as map objects of their types (the town's
        // preparation makes none: their types are no placed objects).
        std::vector<qf::Ref<MapObject>> buildings;
        auto building = [&](const char* type) -> MapObject* {
            const ObjectType* definition = ObjectFactory::GetInstance()->GetObjectType(Symbol(type));
            if (!definition)
                return nullptr;
            buildings.emplace_back(new MapObject(Symbol(type), Symbol()));
            MapObject* made = buildings.back().get();
            made->SetObjectType(definition);
            made->Init(Symbol(type), ground(0.5f, 0.5f), 0, Symbol());
            return made;
        };
        MapObject* home = building("OBJECT_MM_PLAYER_HOME");
        MapObject* lot = building("OBJECT_MM_BRC_NPC_HOUSE_01");
        MapObject* school = building("OBJECT_MM_SCHOOL");
        MapObject* salon = building("OBJECT_MM_SALON");
        MapObject* centre = building("OBJECT_MM_COMMUNITYCENTER");
        ASSERT_NE(home, nullptr);
        ASSERT_NE(lot, nullptr);
        ASSERT_NE(school, nullptr);
        ASSERT_NE(salon, nullptr);
        ASSERT_NE(centre, nullptr);
        const auto homeIcon = place(home, "_hud_construct_building_icon_townmap_root", 0.5f, 0.45f);
        const auto lotIcon = place(lot, "_hud_construct_building_icon_townmap_root", 0.3f, 0.62f);
        const auto schoolIcon = place(school, "_hud_construct_building_icon_townmap_root", 0.7f, 0.62f);
        const auto salonIcon = place(salon, "_hud_construct_building_icon_townmap_root_reward", 0.5f, 0.85f);
        const auto edgeIcon = place(centre, "_hud_construct_building_icon_townmap_root", 0.5f, 0.3f);
        ASSERT_TRUE(homeIcon && lotIcon && schoolIcon && salonIcon && edgeIcon);

        // The school half built: construction started on its lot as the
        // build screen starts it, then half of its time gone.
        const BuildableLotData* lots = BuildableLotData::GetInstance();
        ASSERT_NE(lots, nullptr);
        const BuildableLot* schoolLot = lots->GetBuildableLot(school->GetTypeDefinition(), 0, 0);
        ASSERT_NE(schoolLot, nullptr) << "the content has the school's lot";
        ASSERT_GT(schoolLot->m_Time, 0);
        school->StartConstruction(schoolLot);
        ASSERT_EQ(school->GetBuildableLot(), schoolLot);
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        ASSERT_NE(save, nullptr);
        save->GetBuildings().SetBuildingSublimationTime(school->GetType(),
                                                        Time::Get().NowUTC() + int64_t(schoolLot->m_Time) / 2);
        homeIcon->SetMode(TownMapIcon::Active);
        lotIcon->SetMode(TownMapIcon::Vacant);
        schoolIcon->SetMode(TownMapIcon::Constructing);
        salonIcon->SetMode(TownMapIcon::RewardReady);
        edgeIcon->SetMode(TownMapIcon::Active);
        for (const auto& icon : { homeIcon, lotIcon, schoolIcon, salonIcon, edgeIcon })
            icon->Refresh();
        EXPECT_NEAR(schoolIcon->GetConstructionProgress(), 0.5f, 0.02f);

        // A second of frames fades every icon in; then one moves to the
        // screen's edge and fades out for a quarter of a second.
        for (int frame = 0; frame < 30; ++frame)
            layer->OnUpdate(Timestep(33));
        for (const auto& icon : { homeIcon, lotIcon, schoolIcon, salonIcon, edgeIcon }) {
            EXPECT_EQ(icon->GetFadeState(), TownMapIcon::FadeFollowing);
            EXPECT_FLOAT_EQ(icon->GetFadeTime(), icon->GetFadeLength());
        }
        edgeIcon->SetWorldPosition(ground(0.03f, 0.45f));
        for (int frame = 0; frame < 8; ++frame)
            layer->OnUpdate(Timestep(33));
        EXPECT_GT(edgeIcon->GetFadeTime(), 0.0f);
        EXPECT_LT(edgeIcon->GetFadeTime(), edgeIcon->GetFadeLength() * 0.6f);
        EXPECT_FALSE(edgeIcon->IsEnabled()) << "an icon at the edge takes no taps";
        EXPECT_TRUE(homeIcon->IsEnabled());

        const qf::m3g::FramePixels town = Draw(*scene);
        const qf::m3g::FramePixels shown = Draw(*scene, layer);
        // Each icon drew over the town at the middle of its box.
        for (const auto& icon : { homeIcon, lotIcon, schoolIcon, salonIcon, edgeIcon }) {
            const int x = int(std::lround((icon->GetLeft() + icon->GetRight()) * 0.5f * float(kGameSceneOnMesaWidth)
                                          / float(world.GetViewportWidth())));
            const int y = int(std::lround((icon->GetTop() + icon->GetBottom()) * 0.5f * float(kGameSceneOnMesaHeight)
                                          / float(world.GetViewportHeight())));
            ASSERT_TRUE(x >= 0 && x < kGameSceneOnMesaWidth && y >= 0 && y < kGameSceneOnMesaHeight) << x << "," << y;
            EXPECT_TRUE(GameSceneOnMesaDiffers(shown.GetPixel(x, y), town.GetPixel(x, y)))
                << icon->GetObjectType().c_str() << " at " << x << "," << y;
        }
        EXPECT_TRUE(zt::MatchesReferenceImage(shown, "src/app/testdata/gl-references/SmallTownBuildingIcons.png"));
    });
}

} // namespace
} // namespace qf::app
