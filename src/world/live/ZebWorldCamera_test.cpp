// The world's half of the game camera over the published camera file: the
// mode toggle, the zoom kept within the scene's limits, the base height a
// mode without a boom keeps, build mode's zoom values, the camera centre and
// box, the picking ray from the camera's own transform, floor points and
// screen points through the scene graph's active camera, and the frame's
// follow-up of the house and the sky dome.
#include "world/live/ZebWorld.h"

#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/RoomWall.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "qf/serialization/Database.h"
#include "savegame/HouseRecord.h"
#include "savegame/LocationData.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/OffsetController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The string holds a path with a leading @, the form the other published data files in these tests
// are opened with too.
const std::string kPublishedCamera = std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb";

// A scene that answers the world's camera questions with set values.
class CameraTestScene : public IPlacedObjectScene {
public:
    // Constructing the scene makes it the current one, and destruction leaves no current scene
    // instead of bringing an earlier one back. Two of these must therefore not overlap, and the
    // tests declare the scene before the world so that the world is destroyed first.
    CameraTestScene() { SetCurrent(this); }
    ~CameraTestScene() { SetCurrent(nullptr); }
    // A copy's destructor would clear the current scene while the original was still in use.
    CameraTestScene(const CameraTestScene&) = delete;
    CameraTestScene& operator=(const CameraTestScene&) = delete;

    bool IsTownMapView() const override { return m_TownMap; }
    // The loading calls do nothing here; they are present only so that the interface can be
    // instantiated.
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    float GetCameraMinZoom() const override { return m_MinZoom; }
    float GetCameraMaxZoom() const override { return m_MaxZoom; }
    bool UsesLargeScreenZoomLevels() const override { return m_LargeScreen; }
    const Symbol& GetLocation() const override { return m_Location; }
    std::string GetNextZoomMapID() const override { return m_NextZoomMap; }
    int32_t GetGameLayerWidth() const override { return m_Width; }
    int32_t GetGameLayerHeight() const override { return m_Height; }

    // The getters read these fields at each call, so a test can change an answer halfway, as the
    // town map test does when it goes back to a lot. The default zoom limits span the whole 0 to 1
    // range and so hold nothing back.
    bool m_TownMap = false;
    float m_MinZoom = 0.0f;
    float m_MaxZoom = 1.0f;
    bool m_LargeScreen = false;
    Symbol m_Location;
    std::string m_NextZoomMap;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The world with the scene graph world preparation builds: the root with
// the camera node as its active camera, and the scenery group.
class CameraTestWorld : public ZebWorld {
public:
    using ZebWorld::m_SkyDome;
    using ZebWorld::m_TintedVisuals;
    using ZebWorld::m_World;

    // The game camera's node joins a fresh root and becomes its camera.
    void PutCameraIntoGraph()
    {
        // Needs a game camera set beforehand, since its node is fetched through GetGameCamera
        // without a null check. The node has to be a descendant of the root as well as its active
        // camera, because M3G works out a camera's place through the scene graph.
        m_World = new ::m3g::World();
        ::m3g::Camera* node = GetGameCamera()->GetM3GCamera().get();
        m_World->AddChild(node);
        m_World->SetActiveCamera(node);
    }
};

// Sets a tuning value for one test and restores it afterwards.
class TweakOverride {
public:
    // m_Saved is filled in the initialiser list, before the body overwrites the value. The restore
    // runs at scope end, so it also happens when an ASSERT leaves the test early.
    TweakOverride(float& value, float set) : m_Value(value), m_Saved(value) { value = set; }
    ~TweakOverride() { m_Value = m_Saved; }
    // A copy would write the saved value back at its own end, while the original override was
    // still meant to hold.
    TweakOverride(const TweakOverride&) = delete;
    TweakOverride& operator=(const TweakOverride&) = delete;

private:
    // A reference, so the destructor writes to the very variable that was changed; that variable
    // must outlive this object.
    float& m_Value;
    float m_Saved;
};

// Each call loads a separate camera, so tests may alter zoom, spline points or the dolly without
// affecting one another.
std::shared_ptr<gamecamera::Camera> PublishedCamera()
{
    auto camera = std::make_shared<gamecamera::Camera>(kPublishedCamera);
    // EXPECT is used because a googletest ASSERT can only return from a void function; a failed
    // load is recorded and the camera is still handed back.
    EXPECT_TRUE(camera->IsLoaded());
    return camera;
}

// A house whose record has the lot's width and depth, on two storeys so
// that the box can follow the upper one.
std::shared_ptr<House> LotHouse(test::LotHouseRecords& records, ZebWorld& world, const char* id, int32_t width,
                                int32_t depth)
{
    // The count of 2 makes storey 1 the highest that GetTopFloor allows. With a single storey
    // SetCurrentFloor would clamp 1 to 0, and the upper storey's box could not be tested.
    return records.NewHouse(world, id, 2, width, depth);
}

TEST(ZebWorldCamera, TheDebugToggleSwapsOnlyTheTwoLotModes)
{
    ZebWorld world;
    world.SetGameCamera(PublishedCamera());
    const struct {
        int m_Mode;
        int m_After;
    } cases[] = {{0, 1}, {1, 0}, {2, 2}};
    // One world serves all the cases; applying the start mode first keeps the previous toggle's
    // result from carrying over.
    for (const auto& c : cases) {
        world.ApplyCameraMode(c.m_Mode);
        world.DebugToggleMode();
        EXPECT_EQ(world.GetStoredMode(), c.m_After) << c.m_Mode;
    }
    // A mode above 2 changes nothing, the stored mode included.
    world.ApplyCameraMode(3);
    // The expected 2 is left over from the last case in the table, so that case has to stay last.
    EXPECT_EQ(world.GetStoredMode(), 2);
}

TEST(ZebWorldCamera, ApplyingAModeKeepsTheZoomWithinTheScenesLimits)
{
    CameraTestScene scene;
    scene.m_MinZoom = 0.2f;
    scene.m_MaxZoom = 0.6f;
    ZebWorld world;
    world.SetGameCamera(PublishedCamera());
    // The boom controller is only looked up when a mode is applied, so this first call is needed
    // before the zoom can be written.
    world.ApplyCameraMode(0);
    ASSERT_NE(world.GetBoomSpline(), nullptr);
    const struct {
        float m_Zoom;
        float m_Kept;
    } cases[] = {{0.9f, 0.6f}, {0.1f, 0.2f}, {0.4f, 0.4f}, {0.2f, 0.2f}, {0.6f, 0.6f}};
    for (const auto& c : cases) {
        // The zoom is written straight into the controller, past any limit, and the second
        // ApplyCameraMode has to pull it back: with limits 0.2 and 0.6, 0.9 becomes 0.6, 0.1
        // becomes 0.2 and 0.4 stays. The last two cases sit exactly on the limits and must not
        // move.
        world.GetBoomSpline()->m_SplineTime = c.m_Zoom;
        world.ApplyCameraMode(0);
        EXPECT_FLOAT_EQ(world.GetBoomSpline()->m_SplineTime, c.m_Kept) << c.m_Zoom;
    }
}

TEST(ZebWorldCamera, AModeWhoseBoomDoesNotResolveKeepsTheBaseHeight)
{
    ZebWorld world;
    world.SetGameCamera(PublishedCamera());
    world.ApplyCameraMode(0);
    ASSERT_NE(world.GetBoomSpline(), nullptr);
    // The saved boom height comes from the y of the spline's second point. It is read while a mode
    // is applied, so the changed 37 only shows after the next ApplyCameraMode.
    world.GetBoomSpline()->m_Points[1].setY(37.0f);
    world.ApplyCameraMode(0);
    EXPECT_EQ(world.GetSavedBoomHeight(), 37.0f);

    // Capturing keeps whatever the failed load prints out of the test log. The capture has to be
    // ended by GetCapturedStderr, whose text is dropped.
    testing::internal::CaptureStderr();
    // ZT_PUBLISHED_CONTENT_DIR must be a string literal, as it is joined here with its neighbours
    // by the compiler.
    world.SetGameCamera(std::make_shared<gamecamera::Camera>(std::string("@" ZT_PUBLISHED_CONTENT_DIR "/data/none.sb")));
    world.ApplyCameraMode(0);
    testing::internal::GetCapturedStderr();
    // The mode is still stored although its boom is missing; only the controller pointer becomes
    // null, and the height of 37 read from the previous camera survives.
    EXPECT_EQ(world.GetStoredMode(), 0);
    EXPECT_EQ(world.GetBoomSpline(), nullptr);
    EXPECT_EQ(world.GetSavedBoomHeight(), 37.0f) << "read through an empty controller: the height stays";
}

TEST(ZebWorldCamera, OffTheLargerScreensBuildModeZoomsWithinItsTweaks)
{
    // Both overrides last for the whole table, so the large-screen case shows that its 0 to 1
    // range is not taken from these tweaks.
    TweakOverride minimum(Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE, 0.3f);
    TweakOverride maximum(Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE, 0.7f);
    const struct {
        bool m_LargeScreen;
        // The starting weight equals the upper limit in both cases, 0.7 off the larger screens and
        // 1.0 on them.
        float m_Weight;
        float m_Min;
        float m_Max;
    } cases[] = {{false, 0.7f, 0.3f, 0.7f}, {true, 1.0f, 0.0f, 1.0f}};
    for (const auto& c : cases) {
        CameraTestScene scene;
        scene.m_LargeScreen = c.m_LargeScreen;
        ZebWorld world;
        world.SetGameCamera(PublishedCamera());
        world.ApplyCameraMode(0);
        gamecamera::OffsetController* build = world.GetBuildOffset().get();
        ASSERT_NE(build, nullptr);
        EXPECT_FLOAT_EQ(build->m_Weight, c.m_Weight) << c.m_LargeScreen;
        EXPECT_FLOAT_EQ(build->m_MinWeight, c.m_Min) << c.m_LargeScreen;
        EXPECT_FLOAT_EQ(build->m_MaxWeight, c.m_Max) << c.m_LargeScreen;
        // The stored values are what a reset of the controller restores.
        build->m_Weight = 0.5f;
        // The weight was just moved to 0.5, which differs from both expected values, so a reset
        // that did nothing would fail here.
        build->Reset();
        EXPECT_FLOAT_EQ(build->m_Weight, c.m_Weight) << c.m_LargeScreen;
    }
}

TEST(ZebWorldCamera, TheBoxFollowsThePlaceTheLotTheZoomAndTheStorey)
{
    // The town map's half size is built on this limit, so fixing it at 1000 makes the expected
    // 1000 and 1100 independent of the tuning data.
    TweakOverride hardLimit(Tweaks::CAMERA_MAP_HARD_LIMIT, 1000.0f);
    test::LotHouseRecords records;
    struct Case {
        const char* m_Name;
        bool m_TownMap;
        const char* m_Location;
        // Null picks the town map branch below, where no house is added and the lot size is
        // unused.
        const char* m_House;
        int32_t m_Width;
        int32_t m_Depth;
        float m_Zoom;
        float m_MinZoom;
        float m_MaxZoom;
        int32_t m_Storey;
        float m_CentreX;
        // The same half size is expected along x and z. The z centre is 0 in all cases, which is
        // why only the x centre has a column.
        float m_Half;
    };
    // The lake and town map boxes widen as the zoom nears its minimum, by the share (max - zoom) /
    // (max - min). At the lake 800 grows by up to 30%: zoom 0.2 gives 800 * 1.3 = 1040, and 0.5
    // within 0.2 to 0.8 is half way, so 800 * 1.15 = 920. The town map's 1000 grows by up to 10%,
    // to 1100. With equal limits the share would divide by zero, so the unwidened 1000 is
    // expected.
    const Case cases[] = {
        {"a 20 x 20 lot on storey 1 at the farthest zoom", false, "HOME", "HOUSE_BIG", 20, 20, 1.0f, 0.0f, 1.0f, 1,
         -288.0f, 800.0f},
        {"the same lot at the closest zoom: no widening", false, "HOME", "HOUSE_BIG", 20, 20, 0.0f, 0.0f, 1.0f, 0,
         -288.0f, 800.0f},
        {"an ordinary lot", false, "HOME", "HOUSE_SMALL", 18, 18, 0.5f, 0.0f, 1.0f, 0, 0.0f, 550.0f},
        {"a lot deeper than 18 tiles keeps its centre", false, "HOME", "HOUSE_DEEP", 10, 20, 0.5f, 0.0f, 1.0f, 0,
         0.0f, 800.0f},
        {"the club", false, "CLUB", "CLUB", 30, 30, 0.5f, 0.0f, 1.0f, 0, -288.0f, 170.0f},
        {"the lake at the closest zoom", false, "LAKE", "HOUSE_LAKE", 30, 30, 0.2f, 0.2f, 0.8f, 0, 0.0f, 1040.0f},
        {"the lake half way", false, "LAKE", "HOUSE_LAKE", 30, 30, 0.5f, 0.2f, 0.8f, 0, 0.0f, 920.0f},
        {"the town map at the closest zoom", true, "TOWN", nullptr, 0, 0, 0.25f, 0.25f, 1.0f, 0, 0.0f, 1100.0f},
        {"the town map at the farthest zoom", true, "TOWN", nullptr, 0, 0, 1.0f, 0.25f, 1.0f, 0, 0.0f, 1000.0f},
        {"equal zoom limits: the farthest zoom's box", true, "TOWN", nullptr, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0.0f,
         1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        CameraTestScene scene;
        scene.m_TownMap = c.m_TownMap;
        scene.m_Location = Symbol(c.m_Location);
        scene.m_MinZoom = c.m_MinZoom;
        scene.m_MaxZoom = c.m_MaxZoom;
        CameraTestWorld world;
        ASSERT_TRUE(world.SetAttributeLayer(0, 4, 4));
        ASSERT_TRUE(world.SetAttributeLayer(1, 4, 4));
        world.SetGameCamera(PublishedCamera());
        if (c.m_House) {
            // The house is entered under its id before PrepareWorldHouse is asked for that same
            // id.
            world.AddTownHouse({Symbol(c.m_House), Symbol(), nullptr,
                                LotHouse(records, world, c.m_House, c.m_Width, c.m_Depth)});
            world.PrepareWorldHouse(Symbol(c.m_House));
        } else {
            world.PrepareWorldMacromap(false, false);
        }
        // InitCamera comes after the lot or the map is prepared, because the camera centre depends
        // on which one it is and on the lot's width.
        world.InitCamera();
        world.SetCurrentFloor(c.m_Storey);
        ASSERT_NE(world.GetBoomSpline(), nullptr);
        // The zoom is set after InitCamera and before the box is asked for, so the box is worked
        // out from the case's own zoom.
        world.GetBoomSpline()->m_SplineTime = c.m_Zoom;
        const math::AABB box = world.GetCurrentCameraBoundingBox();
        EXPECT_FLOAT_EQ(box.m_Min.getX(), c.m_CentreX - c.m_Half);
        EXPECT_FLOAT_EQ(box.m_Max.getX(), c.m_CentreX + c.m_Half);
        EXPECT_FLOAT_EQ(box.m_Min.getZ(), -c.m_Half);
        EXPECT_FLOAT_EQ(box.m_Max.getZ(), c.m_Half);
        // Storeys are 96 units apart and the box reaches 32 to either side of the floor: -32 to 32
        // on storey 0, 64 to 128 on storey 1.
        EXPECT_FLOAT_EQ(box.m_Min.getY(), 96.0f * float(c.m_Storey) - 32.0f);
        EXPECT_FLOAT_EQ(box.m_Max.getY(), 96.0f * float(c.m_Storey) + 32.0f);
    }
}

TEST(ZebWorldCamera, AWideLotMovesTheCentreUnlessAtTheLakeOrBoundForTheStreetSide)
{
    // LocationData is reached through a global pointer. The test points it at a local table, so
    // the old pointer has to be put back before that table goes out of scope.
    LocationData* previous = LocationData::m_Instance;
    LocationData towns(CString((std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/locations.sb").c_str()));
    LocationData::m_Instance = &towns;
    // The street-side name is read from the published data, so the case below keeps matching if
    // the data renames the scene.
    const std::string street = towns.GetLocation(SYMBOL_LOCATION_BRIARCOMBE).m_StreetsideScene.c_str();
    // Without a name the street-side case would have nothing to match.
    ASSERT_FALSE(street.empty());
    test::LotHouseRecords records;
    const struct {
        const char* m_Name;
        int32_t m_Width;
        int32_t m_Depth;
        const char* m_Location;
        std::string m_NextZoomMap;
        // A lot more than 18 tiles wide moves the centre to -288, half the width of an 18-tile lot
        // at 32 units a tile. Depth alone does not move it, and the last case shows that only the
        // street side's own name suppresses the move, not just any next map.
        float m_CentreX;
    } cases[] = {
        {"a lot 20 wide", 20, 18, "HOME", "", -288.0f},
        {"a lot 18 wide and 20 deep", 18, 20, "HOME", "", 0.0f},
        {"a lot 20 wide at the lake", 20, 20, "LAKE", "", 0.0f},
        {"a lot 20 wide, next to the street side", 20, 20, "HOME", street, 0.0f},
        {"a lot 20 wide, next to another map", 20, 20, "HOME", "townmap_elsewhere", -288.0f},
    };
    for (const auto& c : cases) {
        CameraTestScene scene;
        scene.m_Location = Symbol(c.m_Location);
        scene.m_NextZoomMap = c.m_NextZoomMap;
        ZebWorld world;
        world.AddTownHouse(
            {Symbol("HOUSE_WIDE"), Symbol(), nullptr, LotHouse(records, world, "HOUSE_WIDE", c.m_Width, c.m_Depth)});
        world.PrepareWorldHouse(Symbol("HOUSE_WIDE"));
        // The test gives the world no camera beforehand, so the centre has to be settled without
        // relying on one.
        world.InitCamera();
        // Exact comparison is fine because the centre is one of a few constants, not the result of
        // rounding arithmetic.
        EXPECT_EQ(world.GetCameraCentreX(), c.m_CentreX) << c.m_Name;
        EXPECT_EQ(world.GetCameraCentreZ(), 0.0f) << c.m_Name;
    }
    LocationData::m_Instance = previous;
}

TEST(ZebWorldCamera, OnTheTownMapTheCentreIsTheSceneryLocator)
{
    CameraTestScene scene;
    scene.m_TownMap = true;
    CameraTestWorld world;
    world.PrepareWorldMacromap(false, false);
    world.InitCamera();
    EXPECT_EQ(world.GetCameraCentreX(), 0.0f) << "no scenery: the origin";

    world.m_TintedVisuals = new ::m3g::Group();
    // The locator sits one group below the scenery's direct children, so a search that did not
    // descend would miss it.
    midp::ReferenceCountedPointer<::m3g::Group> inner(new ::m3g::Group());
    midp::ReferenceCountedPointer<::m3g::Group> locator(new ::m3g::Group());
    // The locator is recognised by its user ID, which holds the symbol's integer value.
    locator->SetUserID(int32_t(Symbol(USERID_LOCATOR_CAMERA_CENTRE)));
    // The height of 50 has no part in the centre, which uses x and z only. The groups above carry
    // no transform, so these local coordinates are also the world ones.
    locator->SetTranslation(640.0f, 50.0f, -320.0f);
    inner->AddChild(locator.get());
    world.m_TintedVisuals->AddChild(inner.get());
    // The centre is worked out in InitCamera, so a locator added later only counts after another
    // call.
    world.InitCamera();
    EXPECT_EQ(world.GetCameraCentreX(), 640.0f);
    EXPECT_EQ(world.GetCameraCentreZ(), -320.0f);

    // Back on a lot the centre follows the lot again.
    scene.m_TownMap = false;
    // The locator is still in the scenery at this point, so a centre of 0 shows that it is ignored
    // off the town map.
    world.PrepareWorldHouse(Symbol("HOUSE_PLAYER_HOME"));
    world.InitCamera();
    EXPECT_EQ(world.GetCameraCentreX(), 0.0f);
    EXPECT_EQ(world.GetCameraCentreZ(), 0.0f);
}

// A camera at `eye` looking along -Z of `cameraToWorld`, with a 90 degree
// perspective of aspect 4:3 that the node computes from its parameters.
void AimCamera(CameraTestWorld& world, const Matrix4& cameraToWorld)
{
    // The world must already have a game camera. The matrix goes to both the camera's own
    // transform and its M3G node, because picking rays start from the first and screen points go
    // through the second; if they differed, a floor point would not project back to the pixel it
    // came from.
    const std::shared_ptr<gamecamera::Camera>& camera = world.GetGameCamera();
    camera->GetWorldTransform()->SetMatrix(cameraToWorld);
    camera->GetM3GCamera()->SetTransform(camera->GetWorldTransform().get());
    // The 90 degrees are vertical, so at distance d half the view is d high and d * 4/3 wide. The
    // floor coordinates expected in the tests follow from this.
    camera->GetM3GCamera()->SetPerspective(90.0f, 4.0f / 3.0f, 10.0f, 5000.0f);
}

TEST(ZebWorldCamera, ThePickingRayLeavesTheCamerasOwnPosition)
{
    CameraTestScene scene;
    // The layer is twice the viewport's size on purpose: pixel (400, 300) is the layer's centre
    // but the viewport's far corner, so using the wrong size would tilt the ray off the axis.
    scene.m_Width = 800;
    scene.m_Height = 600;
    CameraTestWorld world;
    world.SetViewport(0, 0, 400, 300);
    world.SetGameCamera(PublishedCamera());
    // Looking straight down from (100, 500, -50), +x to the right.
    Matrix4 down = Matrix4::rotationX(-1.5707963f);
    // The quarter turn sends the camera's -Z to world -Y and its up direction to world -Z, so the
    // top of the screen lies towards negative z. The translation is set afterwards and is
    // therefore not rotated.
    down.setTranslation(Vector3(100.0f, 500.0f, -50.0f));
    AimCamera(world, down);

    const CameraRay centre = world.GetCameraPickingRay(400, 300);
    EXPECT_NEAR(centre.m_Start.getX(), 100.0f, 1e-3f);
    EXPECT_NEAR(centre.m_Start.getY(), 500.0f, 1e-3f);
    // Normalised here because nothing is assumed about the length of the ray's direction.
    const Vector3 axis = normalize(centre.m_Direction);
    EXPECT_NEAR(axis.getY(), -1.0f, 1e-5f) << "the centre looks along the camera's -Z";
    // The ray has no clipping of its own: it starts at the eye, not at the near plane of 10, and
    // has no far end.
    EXPECT_EQ(centre.m_Near, 0.0f);
    EXPECT_EQ(centre.m_Far, std::numeric_limits<float>::max());

    // The game layer's pixels, not the viewport's: its right edge is 45
    // degrees off the axis horizontally at aspect 4:3.
    const struct {
        int32_t m_X;
        int32_t m_Y;
        // From a height of 500 the view reaches 500 along z and 500 * 4/3 = 666.7 along x. The
        // right edge therefore meets the floor at x = 100 + 666.7, the top edge at z = -50 - 500 =
        // -550, and the bottom left corner at (-566.7, 450).
        float m_FloorX;
        float m_FloorZ;
    } cases[] = {{400, 300, 100.0f, -50.0f}, {800, 300, 100.0f + 500.0f * 4.0f / 3.0f, -50.0f},
                 {400, 0, 100.0f, -550.0f}, {0, 600, 100.0f - 500.0f * 4.0f / 3.0f, 450.0f}};
    for (const auto& c : cases) {
        // A starting value of -1 makes the check below fail if the call never writes its out
        // parameter.
        float distance = -1.0f;
        const Point3 floor = world.CoordScreenToWorld(distance, c.m_X, c.m_Y);
        EXPECT_NEAR(floor.getX(), c.m_FloorX, 0.05f) << c.m_X << "," << c.m_Y;
        EXPECT_NEAR(floor.getY(), 0.0f, 1e-3f);
        EXPECT_NEAR(floor.getZ(), c.m_FloorZ, 0.05f) << c.m_X << "," << c.m_Y;
        EXPECT_GT(distance, 0.0f);
        const CameraRay ray = world.GetCameraPickingRay(c.m_X, c.m_Y);
        // The returned distance is measured in the ray's own parameter, so putting it back into
        // GetPoint has to give the same floor point.
        EXPECT_NEAR(ray.GetPoint(distance).getX(), floor.getX(), 0.05f);
    }
    // Storey 2's floor is 192 units nearer.
    EXPECT_NEAR(world.CoordScreenToWorldAtFloor(400, 300, 2).getY(), 192.0f, 1e-3f);
}

TEST(ZebWorldCamera, ALevelRayDropsItsStartOntoTheFloor)
{
    CameraTestWorld world;
    // No scene is current in this test, so pixels are measured against the viewport and (320, 240)
    // is the centre.
    world.SetViewport(0, 0, 640, 480);
    world.SetGameCamera(PublishedCamera());
    // With no house record GetTopFloor counts the attribute layers, so the second layer is what
    // lets SetCurrentFloor accept storey 1.
    ASSERT_TRUE(world.SetAttributeLayer(0, 4, 4));
    ASSERT_TRUE(world.SetAttributeLayer(1, 4, 4));
    world.SetCurrentFloor(1);
    // Looking level along -z from (30, 150, 70).
    AimCamera(world, Matrix4::translation(Vector3(30.0f, 150.0f, 70.0f)));
    const struct {
        const char* m_Name;
        // Row 400 is 160 of 240 half-rows below the centre, so the ray falls 2/3 of a unit for
        // each unit forward. The eye is 150 - 96 = 54 above the storey, so the ray meets it 81
        // units ahead, near z = -11.
        int32_t m_Y;
        bool m_Meets;
    } cases[] = {{"the centre runs level", 240, false}, {"a little lower meets the floor", 400, true}};
    for (const auto& c : cases) {
        float distance = -1.0f;
        const Point3 point = world.CoordScreenToWorld(distance, 320, c.m_Y);
        // The height is that of the current storey whether or not the ray meets the floor.
        EXPECT_NEAR(point.getY(), 96.0f, 1e-3f) << c.m_Name;
        if (c.m_Meets) {
            EXPECT_GT(distance, 0.0f) << c.m_Name;
            EXPECT_LT(point.getZ(), 70.0f) << c.m_Name;
        } else {
            // A distance of 0 marks the ray that never meets the floor. The caller still gets a
            // usable point, straight below the eye with its x and z.
            EXPECT_EQ(distance, 0.0f) << c.m_Name;
            EXPECT_EQ(point.getX(), 30.0f) << c.m_Name;
            EXPECT_EQ(point.getZ(), 70.0f) << c.m_Name;
        }
    }
}

TEST(ZebWorldCamera, ScreenPointsComeFromTheGraphsActiveCamera)
{
    CameraTestWorld world;
    // Odd sizes show the truncation: half of 641 counts as 320, and an untruncated 320.5 would
    // miss the tolerance below.
    world.SetViewport(0, 0, 641, 481);
    world.SetGameCamera(PublishedCamera());
    // No active camera: no screen point.
    const Point3 none = world.CoordWorldToScreen(Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(none.getX(), 0.0f);
    EXPECT_EQ(none.getY(), 0.0f);
    EXPECT_EQ(none.getZ(), 0.0f);

    // The pitch of -0.8 radians is about 46 degrees below level, just over the 45 degrees that
    // half the view spans, so even the top row still looks down and the floor can be found under
    // each row tested.
    Matrix4 tilted = Matrix4::rotationY(0.5f) * Matrix4::rotationX(-0.8f);
    tilted.setTranslation(Vector3(-40.0f, 300.0f, 260.0f));
    AimCamera(world, tilted);
    world.PutCameraIntoGraph();
    // A point on the camera's axis is at the viewport's centre, its halves
    // truncated.
    const Point3 onAxis = Point3(Vector3(tilted.getCol3().getXYZ()) - 200.0f * tilted.getCol2().getXYZ());
    // The point lies 200 units in front of the eye, since the camera looks along the negative of
    // its third column.
    const Point3 centre = world.CoordWorldToScreen(onAxis);
    EXPECT_NEAR(centre.getX(), 320.0f, 1e-3f);
    EXPECT_NEAR(centre.getY(), 240.0f, 1e-3f);
    // Floor points found under screen points go back to those points, with
    // the depth growing away from the camera.
    world.SetViewport(0, 0, 640, 480);
    // Starts below any depth expected, so the first comparison passes. The rows then run 440, 280,
    // 80, from the bottom of the screen upwards, and each floor point is farther away than the
    // last.
    float lastDepth = -1e9f;
    for (const int32_t y : {40, 200, 400}) {
        const Point3 floor = world.CoordScreenToWorldAtFloor(100, 480 - y, 0);
        const Point3 screen = world.CoordWorldToScreen(floor);
        EXPECT_NEAR(screen.getX(), 100.0f, 0.05f) << y;
        EXPECT_NEAR(screen.getY(), float(480 - y), 0.05f) << y;
        EXPECT_GT(screen.getZ(), lastDepth) << y;
        lastDepth = screen.getZ();
    }
}

// The storeys' walls as the camera updates leave them: every wall of the
// storey keeps one appearance.
std::vector<BaseWall::WallAppearance> CameraWallAppearances(const House& house, int32_t storey)
{
    // The list is empty when the storey has no walls, so callers have to check for that before
    // drawing a conclusion from a count.
    std::vector<BaseWall::WallAppearance> seen;
    for (const House::WallPointer& wall : house.GetWalls())
        if (wall->GetFloor() == storey)
            seen.push_back(wall->GetAppearance());
    return seen;
}

TEST(ZebWorldCamera, EachFrameFeedsTheHouseAndMovesTheSkyDomeUnderTheDolly)
{
    // A room on each of two storeys: the camera's update shows the walls of
    // the storey viewed and hides those above it.
    test::LotHouseRecords records;
    CameraTestWorld world;
    const std::shared_ptr<HouseRecord> record = records.Record("HOUSE_CAMERA", 2);
    // Both rooms go into the record before the House is made from it.
    record->AddRoom(Footprint(0, 0, 0, 4, 4), Symbol(), Symbol());
    record->AddRoom(Footprint(1, 0, 0, 4, 4), Symbol(), Symbol());
    const std::shared_ptr<House> house = std::make_shared<House>(record, &world);
    world.AddTownHouse({Symbol("HOUSE_CAMERA"), Symbol(), nullptr, house});
    world.PrepareWorldHouse(Symbol("HOUSE_CAMERA"));
    // An empty list counts as false; otherwise a storey without walls would satisfy any
    // expectation.
    const auto all = [](const std::vector<BaseWall::WallAppearance>& seen, BaseWall::WallAppearance appearance) {
        return !seen.empty() && std::count(seen.begin(), seen.end(), appearance) == std::ptrdiff_t(seen.size());
    };
    // Establishes the starting state, so that the hidden walls found later are known to be the
    // camera update's doing.
    ASSERT_TRUE(all(CameraWallAppearances(*house, 1), BaseWall::WALL_FULL));
    world.UpdateCameraPos(16);
    EXPECT_TRUE(all(CameraWallAppearances(*house, 1), BaseWall::WALL_FULL)) << "no camera: nothing to feed";

    const std::shared_ptr<gamecamera::Camera> camera = PublishedCamera();
    world.SetGameCamera(camera);
    world.ApplyCameraMode(0);
    // Brings the camera's transform in line with the mode just applied, before the world passes
    // the camera on to the house.
    camera->Update(0.016f);
    midp::ReferenceCountedPointer<::m3g::Group> skyDome(new ::m3g::Group());
    world.m_SkyDome = skyDome.get();
    // Set after the camera's own update, so nothing moves the dolly again before the world reads
    // it. Three different values show that each axis reaches the sky dome, height included.
    world.GetDolly()->m_Position = Point3(12.0f, 3.0f, -7.0f);
    world.UpdateCameraPos(33);
    EXPECT_TRUE(all(CameraWallAppearances(*house, 1), BaseWall::WALL_HIDDEN)) << "above the storey viewed";
    const std::vector<BaseWall::WallAppearance> viewed = CameraWallAppearances(*house, 0);
    EXPECT_FALSE(viewed.empty());
    // Walls on the viewed storey may be full or take another appearance depending on the view, so
    // the test only rules out hidden ones.
    EXPECT_EQ(std::count(viewed.begin(), viewed.end(), BaseWall::WALL_HIDDEN), 0) << "on the storey viewed";
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    skyDome->GetTranslation(xyz);
    EXPECT_EQ(xyz[0], 12.0f);
    EXPECT_EQ(xyz[1], 3.0f);
    EXPECT_EQ(xyz[2], -7.0f);
}

TEST(ZebWorldCamera, ThePublishedLotProfileLooksDownAtTheLot)
{
    // The camera's tuning values as published.
    serialization::Database tweaks(CString((std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/tweaks.sb").c_str()));
    ASSERT_TRUE(tweaks.IsValid());
    const serialization::Object root = tweaks.GetRoot();
    // Each entry overrides a value with itself, which changes nothing but records it for
    // restoring. They are held by pointer because TweakOverride cannot be copied or moved, which a
    // growing vector would require.
    std::vector<std::unique_ptr<TweakOverride>> published;
    for (float* value :
         {&Tweaks::CAMERA_PITCH_MIN, &Tweaks::CAMERA_PITCH_MAX, &Tweaks::CAMERA_TOWN_PITCH_MIN,
          &Tweaks::CAMERA_TOWN_PITCH_MAX, &Tweaks::CAMERA_MIN_ZOOM_IPHONE, &Tweaks::CAMERA_MAX_ZOOM_IPHONE,
          &Tweaks::CAMERA_MIN_ZOOM_IPAD, &Tweaks::CAMERA_MAX_ZOOM_IPAD, &Tweaks::CAMERA_MIN_ZOOM_MAP_IPHONE,
          &Tweaks::CAMERA_MAX_ZOOM_MAP_IPHONE, &Tweaks::CAMERA_MIN_ZOOM_MAP_IPAD, &Tweaks::CAMERA_MAX_ZOOM_MAP_IPAD,
          &Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE, &Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE})
        published.push_back(std::make_unique<TweakOverride>(*value, *value));
    // A key listed here also needs its variable in the list above, or the loaded value would stay
    // in place for later tests.
    const struct {
        const char* m_Key;
        float* m_Value;
    } keys[] = {{"CAMERA_PITCH_MIN", &Tweaks::CAMERA_PITCH_MIN},
                {"CAMERA_PITCH_MAX", &Tweaks::CAMERA_PITCH_MAX},
                {"CAMERA_TOWN_PITCH_MIN", &Tweaks::CAMERA_TOWN_PITCH_MIN},
                {"CAMERA_TOWN_PITCH_MAX", &Tweaks::CAMERA_TOWN_PITCH_MAX},
                {"CAMERA_MIN_ZOOM_IPHONE", &Tweaks::CAMERA_MIN_ZOOM_IPHONE},
                {"CAMERA_MAX_ZOOM_IPHONE", &Tweaks::CAMERA_MAX_ZOOM_IPHONE},
                {"CAMERA_MIN_ZOOM_IPAD", &Tweaks::CAMERA_MIN_ZOOM_IPAD},
                {"CAMERA_MAX_ZOOM_IPAD", &Tweaks::CAMERA_MAX_ZOOM_IPAD},
                {"CAMERA_MIN_ZOOM_MAP_IPHONE", &Tweaks::CAMERA_MIN_ZOOM_MAP_IPHONE},
                {"CAMERA_MAX_ZOOM_MAP_IPHONE", &Tweaks::CAMERA_MAX_ZOOM_MAP_IPHONE},
                {"CAMERA_MIN_ZOOM_MAP_IPAD", &Tweaks::CAMERA_MIN_ZOOM_MAP_IPAD},
                {"CAMERA_MAX_ZOOM_MAP_IPAD", &Tweaks::CAMERA_MAX_ZOOM_MAP_IPAD},
                {"CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE", &Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE},
                {"CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE", &Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE}};
    for (const auto& key : keys) {
        *key.m_Value = root.Get<float>(key.m_Key, -1000.0f);
        // The zoom limits are fractions of the boom's [0, 1]; pitches are
        // the other values here.
        if (std::string(key.m_Key).find("ZOOM") != std::string::npos) {
            // A zoom key missing from the file is read as -1000 and fails here, so it cannot pass
            // for a real limit.
            EXPECT_GE(*key.m_Value, 0.0f) << key.m_Key;
            EXPECT_LE(*key.m_Value, 1.0f) << key.m_Key;
        }
    }
    // The lot's pitches look down (a positive pitch looks up).
    EXPECT_LT(Tweaks::CAMERA_PITCH_MAX, 0.0f);
    EXPECT_LT(Tweaks::CAMERA_TOWN_PITCH_MAX, 0.0f);
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        CameraTestWorld world;
        world.SetViewport(0, 0, 640, 480);
        const std::shared_ptr<gamecamera::Camera> camera = PublishedCamera();
        world.SetGameCamera(camera);
        world.ApplyCameraMode(mode);
        ASSERT_NE(world.GetBoomSpline(), nullptr);
        ASSERT_NE(world.GetPitch(), nullptr);
        for (const float zoom : {0.0f, 0.5f, 1.0f}) {
            // The zoom is only a number in the controller until the camera updates; without the
            // frames below, the transform would still be that of the previous zoom.
            world.GetBoomSpline()->m_SplineTime = zoom;
            for (int frame = 0; frame < 3; ++frame)
                camera->Update(0.016f);
            // Above the floor, looking down at the dolly's point at the
            // screen's centre, the lot's middle.
            const Matrix4 cameraToWorld = camera->GetWorldTransform()->GetMatrix();
            EXPECT_GT(cameraToWorld.getCol3().getY(), 100.0f) << zoom;
            // The third column points backwards, so its negative is the view direction. A y below
            // -0.3 means looking down by at least about 17 degrees.
            EXPECT_LT(-cameraToWorld.getCol2().getY(), -0.3f) << "looks down, " << zoom;
            float distance = -1.0f;
            const Point3 middle = world.CoordScreenToWorld(distance, 320, 240);
            EXPECT_GT(distance, 0.0f) << zoom;
            const Point3 dolly = world.GetDolly()->m_Position;
            // The dolly is the point the camera turns about, so the ray through the screen's
            // centre has to meet the floor within a unit of it at each zoom.
            EXPECT_NEAR(middle.getX(), dolly.getX(), 1.0f) << zoom;
            EXPECT_NEAR(middle.getZ(), dolly.getZ(), 1.0f) << zoom;
        }
    }
    // From the farthest zoom of the lot the whole of an 18-tile lot is on
    // screen: its corners project inside the viewport.
    CameraTestWorld world;
    world.SetViewport(0, 0, 640, 480);
    const std::shared_ptr<gamecamera::Camera> camera = PublishedCamera();
    world.SetGameCamera(camera);
    world.ApplyCameraMode(0);
    // This is the limit just loaded from the published data; the saved values only return when the
    // test ends.
    world.GetBoomSpline()->m_SplineTime = Tweaks::CAMERA_MAX_ZOOM_IPHONE;
    camera->Update(0.016f);
    // Must come before the projections: without an active camera CoordWorldToScreen returns (0, 0,
    // 0), and the checks for values above 0 would fail.
    world.PutCameraIntoGraph();
    // An 18-tile lot at 32 units a tile measures 576, so its corners lie 288 from the centre.
    for (const Point3& corner : {Point3(-288.0f, 0.0f, -288.0f), Point3(288.0f, 0.0f, -288.0f),
                                 Point3(288.0f, 0.0f, 288.0f), Point3(-288.0f, 0.0f, 288.0f)}) {
        const Point3 screen = world.CoordWorldToScreen(corner);
        EXPECT_GT(screen.getX(), 0.0f);
        EXPECT_LT(screen.getX(), 640.0f);
        EXPECT_GT(screen.getY(), 0.0f);
        EXPECT_LT(screen.getY(), 480.0f);
    }
}

} // namespace
} // namespace qf::app
