// The scene camera over the published camera file and the world's lot mode:
// zoom limits by tier, mode and build mode; pinch, twist and pitch with their
// dead zones and damping; pans with the cooldown and an open menu; look-at
// transitions; follow through the filter; the intro clip's event windows,
// and the published intro flying in the world's graph.
#include "ContextMenuCloseTestSupport.h"
#include "app/SceneGame.h"

#include "buildmode/live/BuildMode.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "symbols/Tweaks.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimDataTestFile.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/World.h"
#include "people/live/ZebObject.h"
#include "world/live/MapObject.h"
#include "world/live/WorldCameraTestSupport.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// A scene the tests can steer. The overrides answer questions about tier, fading and build
// category from plain fields, and the callbacks for focus and intro events count or record what
// reaches them. The using declarations make InitCamera, UpdateCamera and FireIntroEvents callable
// from a test, so a frame or an event window can be run on its own without a whole scene update.
class CameraScene final : public SceneGame {
public:
    // Without `withCamera` the scene has no camera and its world no
    // controllers: the camera has nothing to drive.
    explicit CameraScene(bool withCamera = true) : SceneGame(nullptr)
    {
        GetZebWorld()->SetViewport(0, 0, 320, 480);
        if (!withCamera)
            return;
        // The camera goes in before the mode is applied; tests that swap the world repeat the same
        // order. This runs in the body of CameraScene's own constructor, so a virtual call made
        // from here already reaches the overrides below, and the fields they read have their
        // initial values.
        InitCamera();
        GetZebWorld()->ApplyCameraMode(0);
    }
    using SceneGame::FireIntroEvents;
    using SceneGame::InitCamera;
    using SceneGame::UpdateCamera;

    std::string GetCameraFilePath() const override
    {
        return std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb";
    }
    bool UsesLargeScreenZoomLevels() const override { return m_LargeScreen; }
    bool IsGameModeFading() const override { return m_Fading; }
    bool IsBuildCategoryZoomOutOnly() const override { return m_ZoomOutOnly; }
    void ClearFocusObject() override { ++m_FocusClears; }
    // Ignores the path and returns whatever m_IntroData holds at that moment. A test that wants
    // particular events must therefore fill m_IntroData before it starts the intro camera.
    std::shared_ptr<AnimData3D> LoadIntroAnimData(const std::string&) override { return m_IntroData; }
    // What the scene itself loads for the intro.
    std::shared_ptr<AnimData3D> LoadSceneIntroAnimData(const std::string& path)
    {
        // The qualified call goes past the override above. An unqualified one would come back to
        // that override and return m_IntroData without reading a file.
        return SceneGame::LoadIntroAnimData(path);
    }
    void OnIntroCameraEvent(const Symbol& name) override { m_IntroEvents.push_back(name.c_str()); }

    // These three accessors dereference without a check. In a scene built with withCamera false
    // they may be used once a camera mode has been applied to its world, not before.
    gamecamera::BoomSplineController& Boom() const { return *GetZebWorld()->GetBoomSpline(); }
    gamecamera::YawController& Yaw() const { return *GetZebWorld()->GetYaw(); }
    gamecamera::DollyController& Dolly() const { return *GetZebWorld()->GetDolly(); }
    // Opens a one-entry menu, or closes the open one.
    void SetMenuOpen(bool open)
    {
        // Closing takes two steps: the close is requested, then FinishContextMenuClose carries it
        // to its end, so that IsContextMenuOpen can be checked right afterwards. The pan test also
        // comes here with no menu open, so this branch has to stay harmless then.
        if (!open) {
            GetContextMenuLayer()->CloseContextMenu();
            FinishContextMenuClose(*GetContextMenuLayer());
            return;
        }
        // The menu gets its entry first, is then handed to the layer as the prepared one, and the
        // layer is initialised last, when there is something for it to show.
        auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
        menu->AddItem([] {}, Symbol("STRING_TEST"), Symbol(), false);
        GetContextMenuLayer()->SetPreparedCircularMenu(menu);
        InitContextMenuLayer(nullptr);
    }

    // Where the scene's menus show while no game layer has a layer of its own.
    ContextMenuLayer m_MenuLayer;
    bool m_LargeScreen = false;
    bool m_Fading = false;
    bool m_ZoomOutOnly = false;
    // A running total. Compare it with a value read just before the call under test, as the follow
    // test does, because earlier calls may have added to it.
    int m_FocusClears = 0;
    // Starts as empty data, not null, so an intro camera can be started by a test that loads
    // nothing; it then has no events to fire.
    std::shared_ptr<AnimData3D> m_IntroData = std::make_shared<AnimData3D>();
    std::vector<std::string> m_IntroEvents;
};

// Two fingers, each with its point two updates back, at the last update and
// now.
GameInputEventArg TwoFingers(const std::array<GameInputPoint, 3>& first, const std::array<GameInputPoint, 3>& second)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = 1;
    arg.m_Tracks[0].m_PointCount = 3;
    arg.m_Tracks[0].m_Points = first;
    arg.m_Tracks[1].m_Id = 2;
    arg.m_Tracks[1].m_PointCount = 3;
    arg.m_Tracks[1].m_Points = second;
    return arg;
}

// The fingers level, the second `sep0`, `sep1` and `sep1` to the right of
// the first: a pinch of sep0 - sep1 without a twist.
GameInputEventArg Pinch(int32_t sep0, int32_t sep1)
{
    // Pinch(200, 100) puts the second finger at x = 300, 200 and 200, so the closing by 100 lies
    // between the two older points and nothing moves between the last two. All y values are 200,
    // which keeps the line between the fingers level and the twist zero.
    const GameInputPoint origin { 100, 200 };
    return TwoFingers({ origin, origin, origin },
                      { GameInputPoint { 100 + sep0, 200 }, GameInputPoint { 100 + sep1, 200 },
                        GameInputPoint { 100 + sep1, 200 } });
}

// The two older points are equal, so the whole movement lies between the last update and now.
GameInputEventArg OneFingerDrag(GameInputPoint from, GameInputPoint to)
{
    GameInputEventArg arg;
    arg.m_Tracks[0].m_Id = 1;
    arg.m_Tracks[0].m_PointCount = 3;
    arg.m_Tracks[0].m_Points = { from, from, to };
    return arg;
}

// Replaces the camera tweaks with known numbers for the length of one test. The tweaks are globals
// shared by the whole process, so a test that changes one should go through Set; a plain
// assignment would leak into the tests that run after it.
class SceneGameCameraTest : public ::testing::Test {
protected:
    // The camera's tuning values, restored after each test.
    struct Saved {
        float* m_Value;
        float m_Old;
    };
    void Set(float& value, float to)
    {
        // The old value is stored before the new one is written. Setting the same tweak twice
        // stores two entries, the later one holding the value from the first Set.
        m_Saved.push_back({ &value, value });
        value = to;
    }
    void SetUp() override
    {
        // Each pair of limits has its own numbers, so a limit read from the wrong tier or mode
        // shows up as a wrong value. CameraScene is a phone by default, which is why the pinch
        // tests work between 0.30 and 0.80.
        Set(Tweaks::CAMERA_MIN_ZOOM_IPAD, 0.10f);
        Set(Tweaks::CAMERA_MAX_ZOOM_IPAD, 0.60f);
        Set(Tweaks::CAMERA_MIN_ZOOM_MAP_IPAD, 0.20f);
        Set(Tweaks::CAMERA_MAX_ZOOM_MAP_IPAD, 0.70f);
        Set(Tweaks::CAMERA_MIN_ZOOM_IPHONE, 0.30f);
        Set(Tweaks::CAMERA_MAX_ZOOM_IPHONE, 0.80f);
        Set(Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE, 0.40f);
        Set(Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE, 0.90f);
        Set(Tweaks::CAMERA_MIN_ZOOM_MAP_IPHONE, 0.15f);
        Set(Tweaks::CAMERA_MAX_ZOOM_MAP_IPHONE, 0.65f);
        Set(Tweaks::CAMERA_BOOM_FUDGE, 0.001f);
        Set(Tweaks::CAMERA_ZOOM_DEADZONE, 20.0f);
        Set(Tweaks::CAMERA_ROTATE_DEADZONE, 10.0f);
        Set(Tweaks::CAMERA_PITCH_FUDGE, 0.01f);
    }
    void TearDown() override
    {
        // Undone from the newest to the oldest, which matters when a tweak was set twice. The
        // pinch test changes the phone minimum from 0.30 to 10: this loop first puts back 0.30,
        // then the value from before SetUp. In the other direction 0.30 would remain.
        for (auto saved = m_Saved.rbegin(); saved != m_Saved.rend(); ++saved)
            *saved->m_Value = saved->m_Old;
    }

    std::vector<Saved> m_Saved;
};

TEST_F(SceneGameCameraTest, TheSceneCameraReachesTheWorldsControllers)
{
    CameraScene scene;
    // An assertion and not an expectation, because the lines below use the camera. IsLoaded covers
    // the published file having been read, which a non-null pointer alone would not show.
    ASSERT_TRUE(scene.GetGameCamera() && scene.GetGameCamera()->IsLoaded());
    EXPECT_EQ(scene.GetZebWorld()->GetGameCamera(), scene.GetGameCamera());
    ASSERT_TRUE(scene.GetZebWorld()->GetBoomSpline());
    ASSERT_TRUE(scene.GetZebWorld()->GetYaw());
    ASSERT_TRUE(scene.GetZebWorld()->GetDolly());
    ASSERT_TRUE(scene.GetZebWorld()->GetOffset());
    ASSERT_TRUE(scene.GetZebWorld()->GetPitch());
    // Installing the camera and applying the first mode must not leave a blend under way; later
    // tests read a running blend as the sign of a profile change.
    EXPECT_FALSE(scene.GetCameraBlend().IsRunning());
}

// Each row is tried on a fresh scene, so neither a mode nor an active build mode carries over. For
// the phone in build mode the range is 0.90 - 0.40 = 0.5 and a quarter of it is 0.125, so the
// minimum is 0.525. The tablet has no build values of its own here: 0.10 + 0.125 gives 0.225.
TEST_F(SceneGameCameraTest, ZoomLimitsFollowTierModeAndBuildMode)
{
    struct Case {
        const char* what;
        bool largeScreen;
        bool map;
        bool build;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        { "phone lot", false, false, false, 0.30f, 0.80f },
        { "phone map", false, true, false, 0.15f, 0.65f },
        // Off the build profile build mode raises the minimum by a quarter
        // of the range.
        { "phone build", false, false, true, 0.40f + 0.5f * 0.25f, 0.90f },
        { "tablet lot", true, false, false, 0.10f, 0.60f },
        { "tablet map", true, true, false, 0.20f, 0.70f },
        { "tablet build: the lot's values", true, false, true, 0.10f + 0.5f * 0.25f, 0.60f },
    };
    for (const Case& c : cases) {
        CameraScene scene;
        scene.m_LargeScreen = c.largeScreen;
        if (c.map)
            scene.Start(98, SceneGame::kStateLoadingChange);
        if (c.build)
            scene.GetBuildMode()->Activate();
        EXPECT_NEAR(scene.GetCameraMinZoom(), c.minimum, 1e-5f) << c.what;
        EXPECT_NEAR(scene.GetCameraMaxZoom(), c.maximum, 1e-5f) << c.what;
        scene.End(true);
    }

    // On the build profile the raise does not apply.
    CameraScene scene;
    // The same phone in build mode as in the table, where the minimum was 0.525. The one
    // difference is the profile, set without a transition, and the minimum falls back to the plain
    // 0.40.
    scene.GetBuildMode()->Activate();
    scene.GetGameCamera()->SetProfile(scene.GetZebWorld()->GetBuildProfile(), nullptr);
    // Without this a camera file that lacks a build profile would make the check below about
    // something else.
    ASSERT_TRUE(scene.GetZebWorld()->GetBuildProfile());
    EXPECT_NEAR(scene.GetCameraMinZoom(), 0.40f, 1e-5f);
}

// SetZoom holds its argument to the range 0 to 1: 1.5 becomes 1 and -2 becomes 0. During a fade
// the stored zoom is hidden, not lost, so reading gives 0 while the old value waits for the fade
// to end.
TEST_F(SceneGameCameraTest, ZoomReadsZeroAndIgnoresWritesWhileFading)
{
    CameraScene scene;
    scene.SetZoom(0.5f);
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.5f);
    scene.SetZoom(1.5f);
    EXPECT_FLOAT_EQ(scene.GetZoom(), 1.0f);
    scene.SetZoom(-2.0f);
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.0f);
    scene.SetZoom(0.5f);
    scene.m_Fading = true;
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.0f);
    // This write is dropped, not put off: once the fade is over the zoom reads 0.5 again and not
    // 0.7.
    scene.SetZoom(0.7f);
    scene.m_Fading = false;
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.5f);
}

// Closing fingers raise the zoom value and spreading fingers lower it. A change of 10 gives 0.01,
// which is under the dead zone of 0.02, so an eighth of it, 0.00125, is applied. A change of 100
// gives 0.1 and counts whole. From 0.75 that would reach 0.85 and is held at 0.8; from 0.35 it
// would fall to 0.25 and is held at 0.3.
TEST_F(SceneGameCameraTest, PinchZoomsDampedInsideTheDeadZoneAndWithinTheLimits)
{
    // A pinch is the separation change times 0.001; the dead zone 0.02.
    struct Case {
        const char* what;
        float start;
        int32_t sep0;
        int32_t sep1;
        float expected;
    };
    const Case cases[] = {
        { "inside the dead zone: an eighth", 0.5f, 110, 100, 0.5f + 0.01f / 8.0f },
        { "fingers apart inside the dead zone", 0.5f, 100, 110, 0.5f - 0.01f / 8.0f },
        { "outside the dead zone: all of it", 0.5f, 200, 100, 0.6f },
        { "held at the maximum", 0.75f, 200, 100, 0.8f },
        { "held at the minimum", 0.35f, 100, 200, 0.3f },
    };
    for (const Case& c : cases) {
        CameraScene scene;
        scene.SetZoom(c.start);
        scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, Pinch(c.sep0, c.sep1));
        EXPECT_NEAR(scene.GetZoom(), c.expected, 1e-5f) << c.what;
    }

    // Limits above 1 still leave the zoom at most at the minimum.
    Set(Tweaks::CAMERA_MIN_ZOOM_IPHONE, 10.0f);
    Set(Tweaks::CAMERA_MAX_ZOOM_IPHONE, 45.0f);
    CameraScene scene;
    scene.SetZoom(0.5f);
    scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, Pinch(200, 100));
    // The pinch alone would give 0.6, which the limits 10 to 45 lift to 10. The result lies
    // outside the 0 to 1 that SetZoom keeps, so the limits have the last word on a pinch.
    EXPECT_FLOAT_EQ(scene.GetZoom(), 10.0f);
}

// What the scene makes of a wheel: the pinch its recogniser hands on.
class WheelPinchScene final : public Scene {
public:
    // The empty overrides make the class concrete; the wheel handling under test is the one
    // inherited from Scene.
    WheelPinchScene() : Scene(nullptr) {}
    void Start(int32_t, int32_t) override {}
    void Pause() override {}
    void Resume() override {}
    void End(bool) override {}
    void Render() override {}
    void ProcessInput(int32_t type, const GameInputEventArg& arg) override
    {
        // Keeps the latest two-finger update and drops other input types. ProcessWheel has to
        // deliver it before it returns, since the test reads m_Update straight afterwards.
        if (type == kInputTwoFingerDragUpdate)
            m_Update = arg;
    }
    GameInputEventArg m_Update;
};

// One notch spreads the fingers by 20, a change of 0.02, so the zoom goes from 0.5 to 0.48; three
// notches give 0.06 and 0.44. A change exactly as large as the dead zone is not damped: an eighth
// of it would have left the zoom at 0.4975.
TEST_F(SceneGameCameraTest, AWheelNotchAwayFromTheUserZoomsInAsSpreadingFingersDo)
{
    // The spread of 20 a notch is the pinch the dead zone lets through whole.
    struct Case {
        float steps;
        float expected;
    };
    for (const Case& c : { Case { 1.0f, 0.48f }, Case { -1.0f, 0.52f }, Case { 3.0f, 0.44f } }) {
        SCOPED_TRACE(c.steps);
        WheelPinchScene wheel;
        wheel.ProcessWheel(160, 240, c.steps);
        CameraScene scene;
        scene.SetZoom(0.5f);
        scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, wheel.m_Update);
        EXPECT_NEAR(scene.GetZoom(), c.expected, 1e-5f);
    }
}

// The turn is the change of the angle between the fingers from the last update to now, added to
// the yaw in degrees. A quarter turn 40 units apart adds 90 degrees, the same turn one unit apart
// 90 / 24 = 3.75. Moving 5 units at a distance of 100 is about 2.86 degrees, and an eighth of that
// is applied.
TEST_F(SceneGameCameraTest, TwistTurnsDampedInsideTheDeadZoneAndFarSlowerWithCloseFingers)
{
    // The first finger holds still at (100, 100); the second turns about it.
    struct Case {
        const char* what;
        GameInputPoint last;
        GameInputPoint now;
        float divisor;
    };
    const float quarter = 3.14159265f / 2.0f;
    const Case cases[] = {
        { "a quarter turn", { 140, 100 }, { 100, 140 }, 1.0f },
        { "a quarter turn one unit apart", { 101, 100 }, { 100, 101 }, 24.0f },
        { "inside the dead zone", { 200, 100 }, { 200, 105 }, 8.0f },
    };
    for (const Case& c : cases) {
        CameraScene scene;
        // The camera file decides the starting yaw, so the test compares the difference and not
        // the value itself.
        const float before = scene.Yaw().m_Yaw;
        const GameInputPoint first { 100, 100 };
        scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate,
                                           TwoFingers({ first, first, first }, { c.last, c.last, c.now }));
        // Works out the expected turn on its own, in radians. Screen y grows downwards, so a turn
        // from the right of the first finger to below it is positive.
        const float turn = std::atan2(float(c.now.m_Y - 100), float(c.now.m_X - 100)) -
                           std::atan2(float(c.last.m_Y - 100), float(c.last.m_X - 100));
        EXPECT_NEAR(scene.Yaw().m_Yaw - before, turn / c.divisor * 180.0f / 3.14159265f, 1e-3f) << c.what;
        // Checks the arithmetic of the test itself on the undamped row, so that a slip in the
        // angle formula cannot pass unnoticed on both sides of the comparison.
        if (c.divisor == 1.0f) {
            EXPECT_NEAR(turn, quarter, 1e-5f);
        }
    }
}

// The same gesture is given in both modes and could serve as a pinch or a pitch. In freeflow mode
// the closing by 100 takes the zoom from 0.5 to 0.6. In the other mode the fingers' mean downward
// movement, (2 + 4) / 2 = 3, times the fudge 0.01 and 180 adds 5.4 degrees to the pitch of 10, and
// the zoom stays.
TEST_F(SceneGameCameraTest, TwoFingersPitchOnlyInTheRemoveFingersMode)
{
    struct Case {
        int32_t cameraMode;
        bool pitches;
    };
    for (const Case& c : { Case { SceneGame::kCamModeFreeflow, false }, Case { SceneGame::kCamModeRemoveFingers, true } }) {
        CameraScene scene;
        scene.SetCameraMode(c.cameraMode);
        gamecamera::PitchController& pitch = *scene.GetZebWorld()->GetPitch();
        // The range is set wide enough that the expected 15.4 degrees are not cut off, whatever
        // limits the camera file gives.
        pitch.m_Min = -80.0f;
        pitch.m_Max = 80.0f;
        pitch.m_Pitch = 10.0f;
        scene.SetZoom(0.5f);
        // Both fingers move down by 2 and 4 while closing by 100.
        const GameInputEventArg arg = TwoFingers(
            { GameInputPoint { 100, 100 }, GameInputPoint { 100, 100 }, GameInputPoint { 100, 102 } },
            { GameInputPoint { 300, 100 }, GameInputPoint { 200, 100 }, GameInputPoint { 200, 104 } });
        scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, arg);
        if (c.pitches) {
            EXPECT_NEAR(pitch.m_Pitch, 10.0f + 3.0f * 0.01f * 180.0f, 1e-4f);
            EXPECT_EQ(scene.GetGestureMode(), SceneGame::kGesturePitching);
            EXPECT_FLOAT_EQ(scene.GetZoom(), 0.5f) << "a pitching move does not zoom";
        } else {
            EXPECT_FLOAT_EQ(pitch.m_Pitch, 10.0f);
            EXPECT_NEAR(scene.GetZoom(), 0.6f, 1e-5f);
        }
    }
}

// The gesture closes the fingers from 200 to 40 and also turns them by a quarter. The pinch would
// take the zoom to 0.76, still below the build maximum of 0.90, so an unchanged 0.6 shows that the
// pinch was refused and not held at a limit. The yaw still gets its full 90 degrees.
TEST_F(SceneGameCameraTest, ZoomOutOnlyCategoryStopsPinchesButNotTwists)
{
    CameraScene scene;
    scene.GetBuildMode()->Activate();
    scene.m_ZoomOutOnly = true;
    scene.SetZoom(0.6f);
    const float yaw = scene.Yaw().m_Yaw;
    const GameInputEventArg arg = TwoFingers(
        { GameInputPoint { 100, 100 }, GameInputPoint { 100, 100 }, GameInputPoint { 100, 100 } },
        { GameInputPoint { 300, 100 }, GameInputPoint { 140, 100 }, GameInputPoint { 100, 140 } });
    scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, arg);
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.6f);
    EXPECT_NEAR(scene.Yaw().m_Yaw - yaw, 90.0f, 1e-3f);
}

// A pan has three possible outcomes here: ignored during the cooldown, stopped under an open menu,
// or carried out. The dolly's target, position and previous position start at three different x
// values, so the numbers left afterwards tell the three apart.
TEST_F(SceneGameCameraTest, OneFingerPansWaitForTheCooldownAndHoldUnderAnOpenMenu)
{
    const GameInputPoint from { 160, 240 };
    const GameInputPoint to { 180, 250 };
    struct Case {
        const char* what;
        int32_t framesMs;
        bool menuOpen;
        bool pans;
    };
    const Case cases[] = {
        { "299 ms after two fingers", 299, false, false },
        { "301 ms after two fingers", 301, false, true },
        { "menu open", 301, true, false },
    };
    for (const Case& c : cases) {
        CameraScene scene;
        // The end of a two-finger gesture starts the cooldown, which keeps the finger lifted last
        // from dragging the map.
        scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragEnd, GameInputEventArg {});
        EXPECT_EQ(scene.GetNavigationCooldown(), SceneGame::kNavigationCooldownMs);
        // Runs the time down in frames of at most 50 ms: 299 is five of 50 and one of 49, 301 is
        // six of 50 and one of 1. The two rows stand just before and just after the end of the
        // cooldown.
        for (int32_t left = c.framesMs; left > 0; left -= 50)
            scene.Update(std::min(left, 50));
        scene.SetMenuOpen(c.menuOpen);
        ASSERT_EQ(scene.IsContextMenuOpen(), c.menuOpen);
        gamecamera::DollyController& dolly = scene.Dolly();
        // Set after the frames above, because a scene update may move the dolly and would spoil
        // the starting values.
        dolly.m_Target = Point3(10.0f, 0.0f, 10.0f);
        dolly.m_Position = Point3(0.0f, 0.0f, 0.0f);
        dolly.m_PreviousPosition = Point3(-5.0f, 0.0f, 0.0f);
        scene.ProcessInputCameraNavigation(Scene::kInputDragUpdate, OneFingerDrag(from, to));
        if (c.pans) {
            // The ground point under the finger stays under it.
            const Point3 a = scene.GetZebWorld()->CoordScreenToWorld(from.m_X, from.m_Y);
            const Point3 b = scene.GetZebWorld()->CoordScreenToWorld(to.m_X, to.m_Y);
            // The new target is worked out from the dolly's position, 0, and not from its old
            // target, 10. It moves against the finger by the ground distance between the two
            // screen points and is then clamped, so the expected value has to be clamped too.
            const Point3 expected = dolly.ClampToBounds(Point3(0.0f, 0.0f, 0.0f) - (b - a));
            EXPECT_NEAR(dolly.m_Target.getX(), expected.getX(), 1e-3f) << c.what;
            EXPECT_NEAR(dolly.m_Target.getZ(), expected.getZ(), 1e-3f) << c.what;
        } else if (c.menuOpen) {
            // Stopped where it is, not moved.
            EXPECT_EQ(dolly.m_Target.getX(), 0.0f) << c.what;
            // The previous position is pulled up to the position as well. Left at -5 it would
            // still stand for a movement of 5.
            EXPECT_EQ(dolly.m_PreviousPosition.getX(), 0.0f) << c.what;
        } else {
            // During the cooldown the drag touches nothing: even the unfinished way to the target
            // at 10 remains.
            EXPECT_EQ(dolly.m_Target.getX(), 10.0f) << c.what;
            EXPECT_EQ(dolly.m_PreviousPosition.getX(), -5.0f) << c.what;
        }
    }
}

TEST_F(SceneGameCameraTest, LookAtBlendsIntoFocusOnceAndBackQuickly)
{
    CameraScene scene;
    MapObject first(Symbol("OBJECT_TEST_LAMP"), Symbol("first"));
    MapObject second(Symbol("OBJECT_TEST_LAMP"), Symbol("second"));
    ZebWorld& world = *scene.GetZebWorld();
    gamecamera::SlowInSlowOutTransition& blend = scene.GetCameraBlend();

    // Nothing to let go of: nothing changes.
    blend.m_Elapsed = 0.7f;
    // With no target to release the call must return before it reaches the blend. The odd value
    // 0.7 is there to show it, since a restart would put it back to 0.
    scene.SetCameraLookAt(nullptr);
    EXPECT_EQ(blend.m_Elapsed, 0.7f);

    scene.SetCameraLookAt(&first);
    EXPECT_EQ(scene.GetCameraTarget(), &first);
    EXPECT_EQ(scene.GetGameCamera()->GetProfile(), world.GetFocusProfile());
    EXPECT_EQ(blend.m_Duration, SceneGame::kLookAtSeconds);
    EXPECT_EQ(blend.m_Elapsed, 0.0f) << "a real profile change starts the blend";

    // Already on the focus profile: the blend is not restarted.
    scene.SetCameraLookAt(&second);
    // Going from one object to another changes the target alone. The profile is the focus profile
    // already, so there is nothing to blend between.
    EXPECT_EQ(scene.GetCameraTarget(), &second);
    EXPECT_FALSE(blend.IsRunning());

    // Letting go returns to the profile of the current mode. That is a real profile change again,
    // so the blend starts from 0, now with the duration for looking back.
    scene.SetCameraLookAt(nullptr);
    EXPECT_EQ(scene.GetCameraTarget(), nullptr);
    EXPECT_EQ(scene.GetGameCamera()->GetProfile(), world.GetModeProfile());
    EXPECT_EQ(blend.m_Duration, SceneGame::kLookBackSeconds);
    EXPECT_EQ(blend.m_Elapsed, 0.0f);
}

TEST_F(SceneGameCameraTest, FollowEasesTheOffsetTowardsAMovingTarget)
{
    CameraScene scene;
    MapObject walker(Symbol("OBJECT_TEST_LAMP"), Symbol("walker"));
    walker.SetPos(Point3(100.0f, 0.0f, 200.0f));
    gamecamera::OffsetController& offset = *scene.GetZebWorld()->GetOffset();

    scene.SetMenuOpen(true);
    scene.SetCameraFollow(&walker);
    EXPECT_EQ(scene.GetCameraTarget(), nullptr) << "an open menu holds the camera";
    scene.SetMenuOpen(false);
    ASSERT_FALSE(scene.IsContextMenuOpen());

    // Counted after the refused attempt above, so the check below concerns the accepted follow
    // alone.
    const int clears = scene.m_FocusClears;
    scene.SetCameraFollow(&walker);
    EXPECT_EQ(scene.m_FocusClears, clears + 1);
    // The first frame on a new target takes over its position whole, without easing: x is 100
    // after a single update of 16 ms.
    scene.UpdateCamera(16);
    EXPECT_FLOAT_EQ(offset.m_Offset.getX(), 100.0f);

    // From here the target is already being followed, so its jump of 32 is eased. After 200 ms the
    // offset must lie strictly between 100 and 132; another second brings it to within 0.001.
    walker.SetPos(Point3(132.0f, 0.0f, 200.0f));
    scene.UpdateCamera(100);
    scene.UpdateCamera(100);
    EXPECT_GT(offset.m_Offset.getX(), 100.0f);
    EXPECT_LT(offset.m_Offset.getX(), 132.0f);
    for (int frame = 0; frame < 10; ++frame)
        scene.UpdateCamera(100);
    EXPECT_NEAR(offset.m_Offset.getX(), 132.0f, 1e-3f);
    EXPECT_FLOAT_EQ(offset.m_Offset.getZ(), 200.0f);
}

// A window covers the frames from its first up to but not including its last. The event on frame 3
// is absent from 0..3 and fires in 3..4, and the one on frame 10 waits for 10..11. Windows that
// follow on from each other therefore fire an event once, and an empty window such as 10..10 fires
// nothing.
TEST_F(SceneGameCameraTest, IntroEventsFireOnceByFrameWindow)
{
    CameraScene scene;
    EXPECT_FALSE(scene.ContinueIntroCamera()) << "no intro camera yet";
    const Symbol clip("ANIM_TEST_INTRO");
    // The intro's animation data file, as the content tools write it.
    test::AnimModelRow model;
    test::AnimChannelRow intro{"ANIM3D_TEST_INTRO", 0, 20, false, 0, false, false, {}, {}, {}};
    // Listed out of frame order on purpose of the windows below, which go by frame number. The
    // channel is called ANIM3D_TEST_INTRO while the clip started is ANIM_TEST_INTRO, so the events
    // fire only if both names lead to the same clip. The second channel's event on frame 1 must
    // stay silent although 0..3 covers it.
    intro.m_Triggers = {{"icon", 10}, {"layout:first", 3}, {"pause", 4}};
    test::AnimChannelRow other{"ANIM_OTHER", 0, 20, false, 0, false, false, {{"other", 1}}, {}, {}};
    model.m_Channels = {intro, other};
    const std::string path = zt::MakeTempDir("intro") + "/intro.bin";
    ASSERT_TRUE(test::AnimDataFile::WriteFile(path, test::AnimDataFile::Write(model)));
    scene.m_IntroData = scene.LoadSceneIntroAnimData("@" + path);
    ASSERT_TRUE(scene.m_IntroData);
    // Compares pointers: loading the same path again has to return the same object, not an equal
    // copy.
    EXPECT_EQ(scene.LoadSceneIntroAnimData("@" + path), scene.m_IntroData) << "shared through the cache";
    scene.StartAnimatingCamera("published/models/missing_intro.m3g");
    ASSERT_NE(scene.GetAnimatingCamera(), nullptr);
    // The events come from the animation data and not from the model, so the test asks of the
    // camera just that it exists and has its far distance.
    EXPECT_EQ(scene.GetAnimatingCamera()->GetFarDistance(), 50000);
    scene.GetAnimatingCamera()->StartAnim(clip, 0);

    struct Case {
        int32_t from;
        int32_t to;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        { 0, 3, {} },
        { 3, 4, { "layout:first" } },
        { 4, 10, { "pause" } },
        { 10, 10, {} },
        { 10, 11, { "icon" } },
    };
    for (const Case& c : cases) {
        scene.m_IntroEvents.clear();
        scene.FireIntroEvents(c.from, c.to);
        EXPECT_EQ(scene.m_IntroEvents, c.fired) << c.from << ".." << c.to;
    }

    // A tap goes on with a paused intro.
    scene.GetAnimatingCamera()->SetAnimSpeed(0);
    EXPECT_TRUE(scene.ContinueIntroCamera());
    EXPECT_EQ(scene.GetAnimatingCamera()->GetAnimSpeed(), gamecamera::GameCameraAnimating::kAnimSpeedNormal);
}

TEST_F(SceneGameCameraTest, ThePublishedIntroFliesInTheWorldsGraphAndFiresItsEventsByFrameWindow)
{
    CameraScene scene;
    auto world = std::make_shared<AimedCameraWorld>();
    scene.SetZebWorld(world);
    scene.Start(SceneGame::kStateTownmapIntro, SceneGame::kStateLoadingFirst);
    ASSERT_EQ(scene.GetStateAfterLoading(), SceneGame::kStateTownmapIntro);
    // The graph world preparation leaves, with the game camera active.
    world->SetViewport(0, 0, 320, 480);
    // Has to come before the graph is fetched and the intro starts: the checks below need a graph
    // that already holds the game camera as its active one.
    world->AimCamera(Point3(0.0f, 640.0f, 640.0f), Point3(0.0f, 0.0f, 0.0f));
    ::m3g::World* graph = world->GetWorld();

    const std::string intro = std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/models/camera_townmap_intro";
    scene.m_IntroData = scene.LoadSceneIntroAnimData(intro + ".bin");
    ASSERT_TRUE(scene.m_IntroData);
    scene.StartAnimatingCamera((intro + ".m3g").c_str());
    gamecamera::GameCameraAnimating* camera = scene.GetAnimatingCamera();
    ASSERT_NE(camera, nullptr);
    // The intro camera must be both the active camera and a child of the same graph, in place of
    // the game camera that was active until now.
    EXPECT_EQ(graph->GetActiveCamera(), camera->GetM3GCamera().get());
    EXPECT_EQ(camera->GetM3GCamera()->GetParent(), graph);
    camera->SetAspectRatio(320.0f / 480.0f);
    camera->StartAnim(Symbol("ANIM_TOWNMAP_INTRO_CAMERA"), 0);
    // Read once the clip has been started at time 0, so it is the eye's place on the clip's first
    // frame, to compare with the place at the end.
    const Point3 start = camera->GetLookFromPos();

    // Frames of 40 ms; each update fires the events of the frames it passed.
    struct Case {
        int32_t ms;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        { 40, {} },
        { 80, { "layout:hud_townmap_intro" } },
        { 3880, {} },
        { 40, { "icon" } },
        { 1000, { "pause" } },
        { 2000, {} },
    };
    int32_t elapsed = 0;
    for (const Case& c : cases) {
        scene.m_IntroEvents.clear();
        // With frames of 40 ms the running totals 40, 120, 4000, 4040, 5040 and 7040 ms stand for
        // frames 1, 3, 100, 101, 126 and 176. The step from 4000 to 4040 passes frame 100 alone
        // and catches "icon", which the long step up to 4000 must not fire yet.
        scene.UpdateCamera(c.ms);
        elapsed += c.ms;
        EXPECT_EQ(scene.m_IntroEvents, c.fired) << elapsed << " ms";
    }
    EXPECT_FALSE(camera->IsAnimPlaying()) << "the clip does not loop";
    // The camera flew in, and the world projects through it: the point it
    // aims at is the viewport's centre.
    EXPECT_LT(camera->GetLookFromPos().getY(), start.getY());
    const Point3 aim = world->CoordWorldToScreen(Point3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(aim.getX(), 160.0f, 0.5f);
    EXPECT_NEAR(aim.getY(), 240.0f, 0.5f);

    // A new intro camera takes the old one's place in the graph.
    scene.StartAnimatingCamera((intro + ".m3g").c_str());
    // The scene is asked for its camera again, because the pointer kept above belongs to the intro
    // camera that has just been replaced and must not be used from here on.
    EXPECT_EQ(graph->GetActiveCamera(), scene.GetAnimatingCamera()->GetM3GCamera().get());
    int introCameras = 0;
    for (int i = 0; i < graph->GetChildCount(); ++i)
        introCameras += graph->GetChild(i) == scene.GetAnimatingCamera()->GetM3GCamera().get() ? 1 : 0;
    EXPECT_EQ(introCameras, 1);
    EXPECT_EQ(graph->GetChildCount(), 2) << "the game camera and the new intro camera";
}

// A tap on a person or an object looks at it as its menu opens, and closing
// the menu looks at nothing; three of them in a row, across the lot, in each
// camera mode: every tapped one comes to the middle of the view, and stays
// there when its menu closes, at the zoom the player chose.
TEST_F(SceneGameCameraTest, ThreeTapsInARowBringEachTappedOneToTheMiddleAndKeepTheZoom)
{
    struct Case {
        int32_t m_Mode;
        // The developer's lot mode shares its focus with the older lot
        // camera, which a lot applies, and so looks at the tapped one at
        // that camera's zoom.
        bool m_KeepsZoom;
    };
    for (const Case c : { Case { 0, false }, Case { 1, true }, Case { 2, true } }) {
        SCOPED_TRACE(c.m_Mode);
        CameraScene scene;
        // The world projects through the game camera's node, as a prepared
        // location leaves it.
        auto world = std::make_shared<AimedCameraWorld>();
        // The constructor set up the camera for the world it had then. The new world needs the
        // viewport, the camera and the mode again, in that order, before the camera's node can be
        // put into a graph.
        scene.SetZebWorld(world);
        world->SetViewport(0, 0, 320, 480);
        scene.InitCamera();
        world->ApplyCameraMode(c.m_Mode);
        world->m_World = new ::m3g::World();
        ::m3g::Camera* node = scene.GetGameCamera()->GetM3GCamera().get();
        world->m_World->AddChild(node);
        world->m_World->SetActiveCamera(node);
        // The zoom the player pinched to, away from the file's.
        scene.SetZoom(0.35f);

        const gamecamera::Camera& camera = *scene.GetGameCamera();
        // Frames until the blend has ended and the camera stands still; the
        // count only guards against a camera that never settles.
        const auto settle = [&] {
            // Gives up after 600 frames of 33 ms, nearly 20 seconds of game time. A still eye is
            // not enough to stop: at the slow start of a blend it may move less than 0.01 in a
            // frame, so the transition must also be gone and the dolly must have reached its
            // target.
            Point3 last = camera.GetCurrentData().m_Position;
            for (int frame = 0; frame < 600; ++frame) {
                scene.UpdateCamera(33);
                const Point3 eye = camera.GetCurrentData().m_Position;
                const bool still = length(eye - last) < 0.01f;
                last = eye;
                const gamecamera::DollyController& dolly = scene.Dolly();
                if (still && !camera.GetTransition() && length(dolly.m_Target - dolly.m_Position) < 0.01f)
                    return true;
            }
            return false;
        };
        // Where the eye stands from the point it looks at: the zoom, the
        // pitch and the turn together.
        const auto eyeFrom = [&](const Point3& point) { return camera.GetCurrentData().m_Position - point; };
        ASSERT_TRUE(settle());
        // The reference for all three taps, taken with the camera at rest at the chosen zoom.
        // Being a vector from the looked-at point to the eye, it can be compared at any place on
        // the lot.
        const Vectormath::Aos::Vector3 view = eyeFrom(scene.Dolly().m_Position);

        qf::Ref<ZebObject> zeb = new ZebObject(nullptr, nullptr);
        zeb->SetPos(Point3(160.0f, 0.0f, -96.0f));
        MapObject lamp(Symbol("OBJECT_TEST_LAMP"), Symbol("lamp"));
        lamp.SetPos(Point3(-192.0f, 0.0f, 128.0f));
        MapObject chair(Symbol("OBJECT_TEST_CHAIR"), Symbol("chair"));
        chair.SetPos(Point3(224.0f, 0.0f, 192.0f));
        const std::pair<const char*, MapObject*> taps[] = { { "a Zeb", zeb.get() }, { "a lamp", &lamp },
                                                            { "a chair", &chair } };
        for (const auto& [what, tapped] : taps) {
            SCOPED_TRACE(what);
            // Taken from the object itself, since the point the camera follows need not be the
            // object's own position.
            const Point3 follow = tapped->GetCameraFollowPosition();
            // The second round passes null, as closing the menu does. The tapped point has to be
            // in the middle of the 320 x 480 view in both rounds, so letting go must not send the
            // camera back to where it was before.
            for (const bool menuOpen : { true, false }) {
                SCOPED_TRACE(menuOpen ? "menu open" : "menu closed");
                scene.SetCameraLookAt(menuOpen ? tapped : nullptr);
                ASSERT_TRUE(settle());
                const Point3 screen = world->CoordWorldToScreen(follow);
                EXPECT_NEAR(screen.getX(), 160.0f, 2.0f);
                EXPECT_NEAR(screen.getY(), 240.0f, 2.0f);
                if (c.m_KeepsZoom) {
                    // Compares the whole offset and allows 1 percent of its length, so a changed
                    // pitch or turn fails here as well as a changed distance.
                    EXPECT_LT(length(eyeFrom(follow) - view), length(view) * 0.01f) << "the zoom changed";
                }
            }
        }
        // Holds for mode 0 too: the focus there may show another distance, but the zoom the player
        // chose must stay stored as it was.
        EXPECT_NEAR(scene.GetZoom(), 0.35f, 1e-6f);
    }
}

// The dolly's target and position are both put on the clamped point, so it does not glide there.
// What takes time is the blend back to the mode's profile, which must be running afterwards.
TEST_F(SceneGameCameraTest, FocusOnAPositionJumpsThereAndBlendsBackToTheMainProfile)
{
    CameraScene scene;
    scene.FocusCameraOnPosition(Point3(64.0f, 0.0f, 96.0f));
    const Point3 expected = scene.Dolly().ClampToBounds(Point3(64.0f, 0.0f, 96.0f));
    EXPECT_EQ(scene.Dolly().m_Target.getX(), expected.getX());
    EXPECT_EQ(scene.Dolly().m_Position.getZ(), expected.getZ());
    EXPECT_EQ(scene.GetGameCamera()->GetProfile(), scene.GetZebWorld()->GetModeProfile());
    EXPECT_EQ(scene.GetCameraBlend().m_Duration, SceneGame::kLookAtSeconds);
    EXPECT_TRUE(scene.IsCameraTransitionRunning());
}

// In other states this pinch would take the zoom to 0.6, and the end of the gesture would start
// the cooldown. Both values staying as they were shows that the state is checked before either
// kind of input is handled.
TEST_F(SceneGameCameraTest, NothingNavigatesInTheIntroState)
{
    CameraScene scene;
    scene.StateTransition(SceneGame::kStateTownmapIntro);
    scene.SetZoom(0.5f);
    scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragUpdate, Pinch(200, 100));
    scene.ProcessInputCameraNavigation(Scene::kInputTwoFingerDragEnd, GameInputEventArg {});
    EXPECT_FLOAT_EQ(scene.GetZoom(), 0.5f);
    EXPECT_EQ(scene.GetNavigationCooldown(), 0);
}

// A camera with nothing to drive answers its frame at once; whatever it
// then gets to drive moves on the very next frame.
TEST_F(SceneGameCameraTest, AnIdleCameraIsDrivenOnTheFrameSomethingAppears)
{
    const std::string intro = std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/models/camera_townmap_intro.m3g";
    struct Case {
        const char* m_What;
        std::function<void(CameraScene&)> m_Appear;
        // Tells from the scene's own state whether the single frame after m_Appear moved the thing
        // that appeared.
        std::function<bool(CameraScene&)> m_Driven;
    };
    const Case cases[] = {
        { "the world's boom and dolly, without a game camera of the scene's",
          [](CameraScene& scene) {
              ZebWorld& world = *scene.GetZebWorld();
              // The camera is given to the world and not to the scene, so the scene still has no
              // game camera. The frame must drive the controllers even so.
              world.SetGameCamera(std::make_shared<gamecamera::Camera>(scene.GetCameraFilePath()));
              world.ApplyCameraMode(0);
              ASSERT_TRUE(world.GetBoomSpline() && world.GetDolly());
              // Puts the boom 5 above its saved height. A driven frame sets it back, which is what
              // the check looks for.
              world.GetBoomSpline()->m_Points[1].setY(world.GetSavedBoomHeight() + 5.0f);
          },
          [](CameraScene& scene) {
              const ZebWorld& world = *scene.GetZebWorld();
              return world.GetBoomSpline()->m_Points[1].getY() == world.GetSavedBoomHeight();
          } },
        { "an intro camera",
          [&intro](CameraScene& scene) {
              scene.StartAnimatingCamera(intro.c_str());
              scene.GetAnimatingCamera()->StartAnim(Symbol("ANIM_TOWNMAP_INTRO_CAMERA"), 0);
          },
          [](CameraScene& scene) { return scene.GetAnimatingCamera()->GetAnimTime() > 0; } },
        { "the scene's game camera, blending between two profiles",
          [](CameraScene& scene) {
              scene.InitCamera();
              gamecamera::Camera& camera = *scene.GetGameCamera();
              ASSERT_GE(camera.GetProfiles().size(), 2u);
              auto profile = camera.GetProfiles().begin();
              // The first call fixes the starting profile without a blend. The second is then sure
              // to be a real change, which is what starts the blend from 0.
              camera.SetProfile(profile->second, nullptr);
              camera.SetProfile(std::next(profile)->second, &scene.GetCameraBlend());
              scene.GetCameraBlend().m_Duration = 1.0f;
              ASSERT_EQ(scene.GetCameraBlend().m_Elapsed, 0.0f);
          },
          [](CameraScene& scene) { return scene.GetCameraBlend().m_Elapsed > 0.0f; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        CameraScene scene(false);
        // Two frames with nothing to drive come first, so that the camera has already answered as
        // idle when something appears.
        scene.UpdateCamera(16);
        scene.UpdateCamera(16);
        c.m_Appear(scene);
        // A failed ASSERT inside the lambda leaves just the lambda. Without this check the test
        // would go on with controllers or profiles that may not exist.
        if (::testing::Test::HasFatalFailure())
            return;
        scene.UpdateCamera(40);
        EXPECT_TRUE(c.m_Driven(scene));
    }
}

} // namespace
} // namespace qf::app
