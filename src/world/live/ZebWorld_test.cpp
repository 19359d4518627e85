// The live world's stand-in: painted attributes and walkability, the houses
// of the town and what preparing shows, camera modes over the published
// camera file, and the frame's colour.
#include "world/live/ZebWorld.h"

#include "game/CameraAlignedGroup.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "qf/serialization/Database.h"
#include "savegame/HouseRecord.h"
#include "symbols/Tweaks.h"
#include "world/live/TownCarObject.h"
#include "world/live/TrafficLightObject.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"

#include "qf/renderer/MesaFrameTestSupport.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

TEST(ZebWorld, PaintedAttributesDecideWalkability)
{
    ZebWorld world;
    // Centred on tile (0, 0): x -4..3 and z -3..2 on storey 0.
    ASSERT_TRUE(world.SetAttributeLayer(0, 8, 6));
    ASSERT_TRUE(world.SetAttributeLayer(2, 4, 4));
    EXPECT_FALSE(world.SetAttributeLayer(-1, 4, 4));
    EXPECT_FALSE(world.SetAttributeLayer(1, 0, 4));
    EXPECT_EQ(world.GetTopFloor(), 2);

    struct Case {
        Tile tile;
        uint32_t painted;
        bool paints;
        uint32_t read;
        bool walkable;
    } cases[] = {
        {Tile(0, 0, 0), 0x0, true, 0x0, true},
        {Tile(1, 0, 0), 0x1, true, 0x1, true},              // room floor
        {Tile(2, 0, 0), 0x1000000, true, 0x1000000, true},  // pool water
        {Tile(3, 0, 0), 0x78, true, 0x78, false},           // all four blocking bits
        {Tile(0, 1, 0), 0x38, true, 0x38, true},            // three of them
        {Tile(1, 1, 0), 0x80, true, 0x80, false},
        {Tile(2, 1, 0), 0x800, true, 0x800, false},         // takes a walk tap only
        {Tile(3, 2, 0), 0x1 | 0x80, true, 0x81, false},
        {Tile(1, 1, 2), 0x1, true, 0x1, true},
        // Outside every layer: 120, which has all four blocking bits.
        {Tile(4, 0, 0), 0x1, false, 120, false},
        {Tile(-5, 0, 0), 0x1, false, 120, false},
        {Tile(0, 3, 0), 0x1, false, 120, false},
        {Tile(0, 0, 1), 0x1, false, 120, false},
        {Tile(0, 0, -1), 0x1, false, 120, false},
        // The storey one past the last layer.
        {Tile(0, 0, 3), 0x1, false, 120, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.SetAttribute(c.tile, c.painted), c.paints) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
    for (const Case& c : cases) {
        EXPECT_EQ(world.GetAttribute(c.tile), c.read) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
        EXPECT_EQ(world.IsWorldTileWalkable(c.tile), c.walkable) << c.tile.m_X << "," << c.tile.m_Z;
        EXPECT_EQ(world.IsWorldPointWalkable(TileToWorld(c.tile)), c.walkable);
    }
}

TEST(ZebWorld, StoreysFollowPositionsWithinTheLayers)
{
    ZebWorld world;
    world.SetAttributeLayer(0, 2, 2);
    world.SetAttributeLayer(1, 2, 2);
    struct Case {
        float y;
        int32_t storey;
    } cases[] = {{0.0f, 0}, {80.0f, 1}, {79.0f, 0}, {500.0f, 1}, {-200.0f, 0}};
    for (const Case& c : cases) {
        world.UpdateFloorFromPosition(Vectormath::Aos::Vector3(0.0f, c.y, 0.0f));
        EXPECT_EQ(world.GetCurrentFloor(), c.storey) << c.y;
    }
}

TEST(ZebWorld, WalkableSpotsInPoolsAndRoomsAreWalkableTilesOfThem)
{
    // Declared first: the records outlive the house the world holds.
    test::LotHouseRecords records;
    ZebWorld world;
    world.SetAttributeLayer(0, 16, 16);
    const std::shared_ptr<House> house = records.NewHouse(world, "HOUSE_TEST");
    world.AddTownHouse({Symbol("HOUSE_TEST"), Symbol("OBJECT_HOUSE_TEST"), nullptr, house});
    world.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    const std::shared_ptr<Pool> pool = test::AddLotPool(*house, Footprint(0, 2, 2, 3, 2));
    const std::shared_ptr<Pool> blocked = test::AddLotPool(*house, Footprint(0, 6, 6, 1, 1));
    world.SetAttribute(Tile(2, 2, 0), 0x80);
    world.SetAttribute(Tile(3, 2, 0), 0x78);
    world.SetAttribute(Tile(6, 6, 0), 0x80);

    EXPECT_EQ(world.GetPoolAt(Tile(4, 3, 0)), pool);
    EXPECT_EQ(world.GetPoolAt(Tile(5, 3, 0)), nullptr);
    EXPECT_EQ(world.GetPoolAt(Tile(4, 3, 1)), nullptr);

    // The search starts at a random tile: whichever it finds is walkable
    // and inside.
    Point3 spot(-1.0f, -1.0f, -1.0f);
    const auto inside = [](const Footprint& f, const Tile& t) {
        return t.m_X >= f.m_X && t.m_X < f.m_X + f.m_Width && t.m_Z >= f.m_Z && t.m_Z < f.m_Z + f.m_Depth &&
               t.m_Floor == f.m_Floor;
    };
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(world.FindWalkableLocationInPool(pool, spot));
        EXPECT_TRUE(inside(pool->GetFootprint(), WorldToTile(spot)));
        EXPECT_TRUE(world.IsWorldPointWalkable(spot));
    }
    EXPECT_FALSE(world.FindWalkableLocationInPool(blocked, spot));
    EXPECT_FALSE(world.FindWalkableLocationInPool(nullptr, spot));

    const std::shared_ptr<Room> room = test::AddLotRoom(*house, Footprint(0, 2, 2, 2, 2));
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(world.FindWalkableLocationInRoom(room, nullptr, spot));
        EXPECT_TRUE(inside(room->GetFootprint(), WorldToTile(spot)));
        EXPECT_TRUE(world.IsWorldPointWalkable(spot));
    }
    const Point3 found = spot;
    EXPECT_FALSE(world.FindWalkableLocationInRoom(nullptr, nullptr, spot));
    EXPECT_EQ(WorldToTile(spot), WorldToTile(found));
}

TEST(ZebWorld, APersonPlacedInARoomNeverStartsWhereFurnitureWallsItIn)
{
    test::LotHouseRecords records;
    ZebWorld world;
    const std::shared_ptr<House> house = records.NewHouse(world, "HOUSE_TEST");
    world.AddTownHouse({Symbol("HOUSE_TEST"), Symbol("OBJECT_HOUSE_TEST"), nullptr, house});
    world.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    // The room fills the layer, x -3..2 and z -2..1; beyond it reads walled.
    ASSERT_TRUE(world.SetAttributeLayer(0, 6, 4));
    const std::shared_ptr<Room> room = test::AddLotRoom(*house, Footprint(0, -3, -2, 6, 4));
    // A stove and a table shut the corner's two walkable tiles off from the
    // rest of the room: no step, not even a diagonal one, leads out.
    for (const Tile& blocked : {Tile(-1, -2, 0), Tile(-3, -1, 0), Tile(-2, -1, 0)})
        world.SetAttribute(blocked, 0x80);
    const Tile corner[] = {Tile(-3, -2, 0), Tile(-2, -2, 0)};
    for (const Tile& tile : corner) {
        ASSERT_TRUE(world.IsWorldTileWalkable(tile));
        ASSERT_TRUE(world.PathFind(TileToWorld(tile), TileToWorld(Tile(0, 0, 0)), 0, nullptr).empty());
    }

    // Whichever tile the search starts from, the spot lies outside the
    // corner, and a path leads from it across the room.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        Point3 spot;
        ASSERT_TRUE(world.FindWalkableLocationInRoom(room, nullptr, spot));
        const Tile tile = WorldToTile(spot);
        EXPECT_TRUE(tile != corner[0] && tile != corner[1]) << tile.m_X << "," << tile.m_Z;
        EXPECT_TRUE(world.IsWorldTileWalkable(tile));
        const Tile across = tile == Tile(2, 1, 0) ? Tile(-3, 1, 0) : Tile(2, 1, 0);
        EXPECT_FALSE(world.PathFind(spot, TileToWorld(across), 0, nullptr).empty());
    }

    // A room whose only walkable tiles are the corner's still places there.
    for (int32_t x = -3; x <= 2; ++x)
        for (int32_t z = -2; z <= 1; ++z)
            if (Tile(x, z, 0) != corner[0] && Tile(x, z, 0) != corner[1])
                world.SetAttribute(Tile(x, z, 0), 0x80);
    Point3 spot;
    ASSERT_TRUE(world.FindWalkableLocationInRoom(room, nullptr, spot));
    const Tile tile = WorldToTile(spot);
    EXPECT_TRUE(tile == corner[0] || tile == corner[1]) << tile.m_X << "," << tile.m_Z;
}

TEST(ZebWorld, HouseLookupsFollowTheTownsHousesAndWhatIsPrepared)
{
    test::LotHouseRecords records;
    ZebWorld world;
    EXPECT_EQ(world.GetHouseID(), Symbol("TOWN"));
    const std::shared_ptr<House> home = records.NewHouse(world, "HOUSE_PLAYER_HOME");
    world.AddTownHouse({Symbol("HOUSE_PLAYER_HOME"), Symbol("OBJECT_HOUSE_HOME"), nullptr, home});
    world.AddTownHouse({Symbol("HOUSE_CAFE"), Symbol("OBJECT_HOUSE_CAFE_OLD"), nullptr, nullptr});
    // A later entry of the same house replaces it in place.
    world.AddTownHouse({Symbol("HOUSE_CAFE"), Symbol("OBJECT_HOUSE_CAFE"), nullptr, nullptr});
    // A house whose building has no type yet.
    world.AddTownHouse({Symbol("HOUSE_PLOT"), Symbol(), nullptr, nullptr});
    ASSERT_EQ(world.GetTownHouses().size(), 3u);

    struct Case {
        const char* type;
        const char* house;
    } objectCases[] = {
        {"OBJECT_HOUSE_HOME", "HOUSE_PLAYER_HOME"},
        {"OBJECT_HOUSE_CAFE", "HOUSE_CAFE"},
        {"OBJECT_HOUSE_CAFE_OLD", nullptr},
        {"OBJECT_CHAIR", nullptr},
    };
    for (const Case& c : objectCases)
        EXPECT_EQ(world.GetHouseForObject(Symbol(c.type)), c.house ? Symbol(c.house) : Symbol()) << c.type;
    EXPECT_EQ(world.GetHouseForObject(Symbol()), Symbol());
    EXPECT_EQ(world.GetHouseMacroObject(Symbol("HOUSE_CAFE")), Symbol("OBJECT_HOUSE_CAFE"));
    EXPECT_EQ(world.GetHouseMacroObject(Symbol("HOUSE_NONE")), Symbol());

    world.PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(world.GetHouse(), home);
    EXPECT_EQ(world.GetHouseID(), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(world.GetHouseRecord(), home->GetRecord());
    // A lot without a house record (none in the save, none in the town's
    // entry) shows no house: the world answers as off any lot.
    world.PrepareWorldHouse(Symbol("HOUSE_CAFE"));
    EXPECT_EQ(world.GetHouse(), nullptr);
    EXPECT_EQ(world.GetHouseID(), Symbol("TOWN"));
    EXPECT_EQ(world.GetHouseRecord(), nullptr);

    world.PrepareWorldMacromap(true, false);
    EXPECT_EQ(world.GetHouse(), nullptr);
    EXPECT_EQ(world.GetHouseID(), Symbol("TOWN"));
    EXPECT_TRUE(world.IsMacromap());
    EXPECT_TRUE(world.GetMacromapFirstFlag());
    EXPECT_FALSE(world.GetMacromapSecondFlag());

    world.Unload();
    EXPECT_FALSE(world.IsLoaded());
    EXPECT_EQ(world.GetHouseID(), Symbol("TOWN"));
}

TEST(ZebWorld, CameraModesResolveTheirProfilesAndControllers)
{
    ZebWorld world;
    // Without a camera a mode resolves nothing and is not stored.
    world.ApplyCameraMode(0);
    EXPECT_EQ(world.GetStoredMode(), -1);

    auto camera = std::make_shared<gamecamera::Camera>(std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb");
    ASSERT_TRUE(camera->IsLoaded());
    world.SetGameCamera(camera);
    struct Case {
        int mode;
        const char* profile;
        const char* focus;
        const char* yaw;
        const char* boom;
    } cases[] = {
        {0, "houseMode", "houseFocusMode", "yawHouse", "boomSplineHouse"},
        {1, "oldHouseMode", "houseFocusMode", "yawHouse", "oldStyleZoom"},
        {2, "townMode", "townFocusMode", "yawTown", "boomSplineTown"},
    };
    for (const Case& c : cases) {
        world.ApplyCameraMode(c.mode);
        EXPECT_EQ(world.GetStoredMode(), c.mode);
        EXPECT_EQ(world.GetModeProfile(), camera->ResolveProfile(c.profile)) << c.mode;
        EXPECT_EQ(camera->GetProfile(), world.GetModeProfile()) << c.mode;
        EXPECT_EQ(world.GetFocusProfile(), camera->ResolveProfile(c.focus)) << c.mode;
        EXPECT_EQ(world.GetBuildProfile(), camera->ResolveProfile("buildMode"));
        EXPECT_EQ(world.GetYaw(), camera->ResolveController(c.yaw)) << c.mode;
        EXPECT_EQ(world.GetDolly(), camera->ResolveController("dollyHouse"));
        const auto boom = camera->ResolveController<gamecamera::BoomSplineController>(c.boom);
        EXPECT_EQ(world.GetBoomSpline(), boom) << c.mode;
        if (boom) {
            EXPECT_EQ(world.GetSavedBoomHeight(), boom->m_Points[1].getY());
        }
    }
    // A mode the world does not have changes nothing.
    world.ApplyCameraMode(3);
    EXPECT_EQ(world.GetStoredMode(), 2);
    EXPECT_EQ(world.GetModeProfile(), camera->ResolveProfile("townMode"));

    // Preparing a lot applies the lot preparation's mode 1; unloading drops
    // the camera.
    world.PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(world.GetStoredMode(), 1);
    world.Unload();
    EXPECT_EQ(world.GetGameCamera(), nullptr);
    EXPECT_EQ(world.GetDolly(), nullptr);
    EXPECT_EQ(world.GetModeProfile(), nullptr);
}

TEST(ZebWorld, ACameraFileWithoutTheModesNamesLeavesTheirSlotsEmpty)
{
    ZebWorld world;
    testing::internal::CaptureStderr();
    auto camera = std::make_shared<gamecamera::Camera>(std::string("@" ZT_PUBLISHED_CONTENT_DIR "/data/none.sb"));
    world.SetGameCamera(camera);
    world.ApplyCameraMode(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(world.GetStoredMode(), 0);
    EXPECT_EQ(world.GetModeProfile(), nullptr);
    EXPECT_EQ(world.GetBoomSpline(), nullptr);
    EXPECT_EQ(world.GetDolly(), nullptr);
    EXPECT_EQ(world.GetSavedBoomHeight(), 0.0f);
}

TEST(ZebWorld, CameraBoxFollowsTheStoreyAndTheTownMap)
{
    const float hardLimit = Tweaks::CAMERA_MAP_HARD_LIMIT;
    Tweaks::CAMERA_MAP_HARD_LIMIT = 2000.0f;
    ZebWorld world;
    world.SetAttributeLayer(0, 2, 2);
    world.SetAttributeLayer(1, 2, 2);
    world.PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    world.SetCurrentFloor(1);
    math::AABB box = world.GetCurrentCameraBoundingBox();
    EXPECT_EQ(box.m_Min.getX(), -550.0f);
    EXPECT_EQ(box.m_Max.getZ(), 550.0f);
    EXPECT_EQ(box.m_Min.getY(), 64.0f);
    EXPECT_EQ(box.m_Max.getY(), 128.0f);
    world.PrepareWorldMacromap(false, false);
    box = world.GetCurrentCameraBoundingBox();
    EXPECT_EQ(box.m_Min.getX(), -2000.0f);
    EXPECT_EQ(box.m_Max.getY(), 32.0f);
    Tweaks::CAMERA_MAP_HARD_LIMIT = hardLimit;
}

TEST(ZebWorld, TownCarsAndLightsArePlacedObjectsOfTheirType)
{
    const TownCarObject car(nullptr, Symbol("OBJECT_TOWNCAR_RED"));
    const TrafficLightObject light(nullptr, Symbol("OBJECT_TRAFFICLIGHT"));
    const MapObject& placedCar = car;
    const MapObject& placedLight = light;
    EXPECT_EQ(placedCar.GetType(), Symbol("OBJECT_TOWNCAR_RED"));
    EXPECT_EQ(placedLight.GetType(), Symbol("OBJECT_TRAFFICLIGHT"));
    EXPECT_EQ(ZebWorld().GetTownCarWithZebIn(nullptr), nullptr);
}

// The world's frame drawn by a renderer of its own into a frame of its own.
using ZebWorldFrame = ::m3g::test::MesaFrameTest;

TEST_F(ZebWorldFrame, RenderWorldDrawsTheLotsGrassThroughTheGameCameraOverTheLotColour)
{
    Open(16, 16);
    ::m3g::Renderer* before = ::m3g::Renderer::GetApplicationRenderer();
    ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());

    // An 18 x 18 lot whose record's background is the lot colour and whose
    // road path gives the house its lot grass, seen from straight above
    // through the game camera: the grass fills the middle of the frame, the
    // background its corners.
    // The shipped types: the road path is known by its type.
    ObjectFactory types;
    ASSERT_TRUE(test::LoadPublishedObjectTypes(types, "/content_grass"));
    test::LotHouseRecords records;
    const std::shared_ptr<HouseRecord> house = records.Record("HOUSE_PLAYER_HOME", 1, 18, 18);
    serialization::Object object = house->GetRecordObject();
    object.Set<int32_t>("background_colour", int32_t(ZebWorld::kLotColour));
    house->AddObject(Symbol("OBJECT_ROAD_PATH"), Tile(0, 8, 0), 0);
    ZebWorld world;
    world.AddTownHouse({Symbol("HOUSE_PLAYER_HOME"), Symbol(), nullptr, std::make_shared<House>(house, &world)});
    world.PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    ASSERT_NE(world.GetHouse(), nullptr);
    auto camera = std::make_shared<gamecamera::Camera>(std::string());
    camera->GetM3GCamera()->SetPerspective(90.0f, 1.0f, 10.0f, 5000.0f);
    camera->GetWorldTransform()->SetMatrix(Vectormath::Aos::Matrix4::translation({0.0f, 400.0f, 0.0f}) *
                                           Vectormath::Aos::Matrix4::rotationX(-1.5707964f));
    world.SetGameCamera(camera);
    m_Renderer->Bind(m_Frame);
    world.RenderWorld();
    const m3g::FramePixels pixels = EndFrame();
    ::m3g::Renderer::SetApplicationRenderer(before);
    ASSERT_EQ(pixels.m_Width, 16);
    // 0xAARRGGBB as 0xRRGGBBAA.
    const uint32_t lot = (ZebWorld::kLotColour << 8) | (ZebWorld::kLotColour >> 24);
    EXPECT_EQ(pixels.GetPixel(0, 0), lot);
    EXPECT_EQ(pixels.GetPixel(15, 15), lot);
    // The grass takes the day's tint and its texture: not the lot colour.
    EXPECT_NE(pixels.GetPixel(8, 8), lot);
    VFS::GetVFS()->Clear();
}

TEST(ZebWorld, RenderWorldTurnsCameraAlignedGroupsToTheFixedCameraFirst)
{
    zt::OffscreenGL gl(2, 16, 16);
    ASSERT_TRUE(gl.IsReady());
    ASSERT_TRUE(gl.BindTarget(false));
    midp::ReferenceCountedPointer<::m3g::Group> model(new ::m3g::Group());
    midp::ReferenceCountedPointer<CameraAlignedGroup> aligned(new CameraAlignedGroup());
    ASSERT_TRUE(model->AddChild(aligned.get()));
    ZebWorld world;
    world.RenderWorld();
    // The fixed camera sits at (0, 640, 640) and looks at the origin.
    const Vectormath::Aos::Vector3 facing = aligned->CalculateWorldTransform()->GetMatrix().getCol2().getXYZ();
    const float s = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(facing.getX(), 0.0f, 1e-4f);
    EXPECT_NEAR(facing.getY(), s, 1e-4f);
    EXPECT_NEAR(facing.getZ(), s, 1e-4f);
}

} // namespace
} // namespace qf::app
