// The build-mode camera over the published game camera, held still: the
// profile switch, the eased zoom and glide, keeping a point on screen, the
// pan near the view's edges, and the shift for the phone list.
#include "buildmode/live/BuildMode.h"

#include "game/ISceneGame.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "savegame/ObjectRecord.h"
#include "symbols/Tweaks.h"
#include "vectormath/Matrix4.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/Frustum.h"
#include "worldview/ui/gamecamera/OffsetController.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const std::string kPublishedCamera = std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb";
constexpr int32_t kViewWidth = 1024;
constexpr int32_t kViewHeight = 768;

// A scene that only hands out its camera transition.
class CameraTransitionScene : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    gamecamera::CameraTransition* GetCameraTransition() override { return &m_Transition; }
    gamecamera::SlowInSlowOutTransition m_Transition;
};

// The lot's world with the published game camera in its scene graph, its
// profiles resolved as on a lot, over a 1024 x 768 view.
class CameraWorld : public ZebWorld {
public:
    CameraWorld()
    {
        SetViewport(0, 0, kViewWidth, kViewHeight);
        SetGameCamera(std::make_shared<gamecamera::Camera>(kPublishedCamera));
        ApplyCameraMode(0);
        m_World = new ::m3g::World();
        ::m3g::Camera* node = GetGameCamera()->GetM3GCamera().get();
        m_World->AddChild(node);
        m_World->SetActiveCamera(node);
    }

    // Holds the camera's node looking at `lookAt` from a fixed offset above
    // and behind it, as the dolly carries the camera: screen and world
    // points convert through it until the next frame of the camera.
    void LookAt(const Point3& lookAt)
    {
        const Point3 eye = lookAt + Vector3(0.0f, 600.0f, 400.0f);
        const Matrix4 cameraToWorld =
            orthoInverse(Matrix4::lookAt(eye, lookAt, Vector3(0.0f, 1.0f, 0.0f)));
        gamecamera::Camera& camera = *GetGameCamera();
        camera.GetWorldTransform()->SetMatrix(cameraToWorld);
        camera.GetWorldTransformCopy()->SetMatrix(cameraToWorld);
        camera.GetViewTransform()->SetMatrix(inverse(cameraToWorld));
        ::m3g::Camera* node = camera.GetM3GCamera().get();
        node->SetTransform(camera.GetWorldTransform().get());
        node->SetPerspective(45.0f, float(kViewWidth) / float(kViewHeight), 10.0f, 5000.0f);
    }
};

// Sets a tuning value for one test and restores it afterwards.
class TweakOverride {
public:
    TweakOverride(float& value, float set) : m_Value(value), m_Saved(value) { value = set; }
    ~TweakOverride() { m_Value = m_Saved; }
    TweakOverride(const TweakOverride&) = delete;
    TweakOverride& operator=(const TweakOverride&) = delete;

private:
    float& m_Value;
    float m_Saved;
};

float Ease(float elapsedMs)
{
    const float u = std::min(1.0f, elapsedMs / 225.0f);
    return u * u * u * (6.0f * u * u - 15.0f * u + 10.0f);
}

class BuildModeCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_World.GetGameCamera()->IsLoaded());
        m_Mode.Init(&m_Scene, &m_World);
        m_Mode.SetBuildModeCamera(true);
        // Switched without a running blend, so the camera stands where its
        // build profile puts it.
        m_World.GetGameCamera()->Update(0.0f);
        ASSERT_TRUE(m_World.GetBuildProfile());
        m_Dolly = m_World.GetBuildProfile()->GetController<gamecamera::DollyController>();
        ASSERT_TRUE(m_Dolly);
        // Wide limits, so that no clamp hides a move.
        m_Dolly->SetBounds(Point3(-1.0e5f, -1.0e5f, -1.0e5f), Point3(1.0e5f, 1.0e5f, 1.0e5f));
        m_Dolly->ResetTargetPosition(Point3(0.0f, 0.0f, 0.0f), true, true);
        m_World.LookAt(m_Dolly->m_Target);
    }

    // Runs a glide to its end; the camera follows the dolly there.
    void FinishGlide()
    {
        m_Mode.UpdateCameraMovement(300);
        m_World.LookAt(m_Dolly->m_Target);
    }
    const gamecamera::Frustum& Frustum() const { return m_World.GetGameCamera()->GetFrustum(); }

    // The shipped zoom range of the build-mode offset, which the world gives
    // the camera when it resolves the lot's profiles.
    TweakOverride m_MinZoom {Tweaks::CAMERA_MIN_ZOOM_BUILD_MODE_IPHONE, 0.2f};
    TweakOverride m_MaxZoom {Tweaks::CAMERA_MAX_ZOOM_BUILD_MODE_IPHONE, 1.0f};
    CameraTransitionScene m_Scene;
    CameraWorld m_World;
    BuildMode m_Mode;
    std::shared_ptr<gamecamera::DollyController> m_Dolly;
};

void ExpectNear(const Point3& actual, const Point3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR(actual.getZ(), expected.getZ(), tolerance) << what;
}

TEST_F(BuildModeCameraTest, SwitchesBetweenTheBuildAndHouseProfilesThroughTheScenesTransition)
{
    gamecamera::Camera& camera = *m_World.GetGameCamera();
    EXPECT_EQ(camera.GetProfile(), m_World.GetBuildProfile());
    EXPECT_EQ(camera.GetProfile()->GetName(), "buildMode");
    m_Mode.SetBuildModeCamera(false);
    EXPECT_EQ(camera.GetProfile()->GetName(), "houseMode");
    EXPECT_EQ(camera.GetTransition(), &m_Scene.m_Transition);
    m_Mode.SetBuildModeCamera(true);
    EXPECT_EQ(camera.GetProfile()->GetName(), "buildMode");
}

TEST_F(BuildModeCameraTest, ZoomsEasedOver225MsAndIgnoresARepeatedRequest)
{
    const std::shared_ptr<gamecamera::OffsetController> offset = m_World.GetBuildOffset();
    ASSERT_TRUE(offset);
    ASSERT_EQ(m_World.GetBuildProfile()->GetController<gamecamera::OffsetController>(), offset)
        << "the build profile's offset is the one the zoom buttons read";
    offset->m_Weight = 1.0f;
    EXPECT_TRUE(m_Mode.IsZoomedOut());

    m_Mode.AdjustZoomLevel(true);
    m_Mode.UpdateCameraZoom(100);
    EXPECT_NEAR(offset->m_Weight, 1.0f - 0.5f * Ease(100.0f), 1e-5f);
    // Zooming in again while on the way changes nothing.
    m_Mode.AdjustZoomLevel(true);
    m_Mode.UpdateCameraZoom(60);
    const float at160 = 1.0f - 0.5f * Ease(160.0f);
    EXPECT_NEAR(offset->m_Weight, at160, 1e-5f);
    EXPECT_EQ(m_Mode.IsZoomedOut(), at160 > 0.75f);
    // Zooming out restarts from where the blend is, towards 1.
    m_Mode.AdjustZoomLevel(false);
    m_Mode.UpdateCameraZoom(112);
    EXPECT_NEAR(offset->m_Weight, at160 + (1.0f - at160) * Ease(112.0f), 1e-5f);
    m_Mode.UpdateCameraZoom(112);
    // 224 ms are not past the end: the zoom still writes the blend.
    offset->m_Weight = 0.2f;
    m_Mode.UpdateCameraZoom(1);
    EXPECT_FLOAT_EQ(offset->m_Weight, 1.0f);
    EXPECT_TRUE(m_Mode.IsZoomedOut());
    // Past 224 ms it has ended and leaves the blend alone.
    offset->m_Weight = 0.9f;
    m_Mode.UpdateCameraZoom(16);
    EXPECT_FLOAT_EQ(offset->m_Weight, 0.9f);

    // A completed zoom in stands at 0.5; the blend passes 0.75 on the way.
    offset->m_Weight = 1.0f;
    m_Mode.AdjustZoomLevel(true);
    bool sawZoomedOut = false;
    for (int frame = 0; frame < 20; ++frame) {
        m_Mode.UpdateCameraZoom(16);
        EXPECT_EQ(m_Mode.IsZoomedOut(), offset->m_Weight > 0.75f);
        sawZoomedOut = sawZoomedOut || m_Mode.IsZoomedOut();
    }
    EXPECT_TRUE(sawZoomedOut);
    EXPECT_FLOAT_EQ(offset->m_Weight, 0.5f);
    EXPECT_FALSE(m_Mode.IsZoomedOut());
}

TEST_F(BuildModeCameraTest, GlidesTheLookAtPointEasedAndEndsPast224Ms)
{
    const Point3 start = m_Dolly->m_Target;
    const Point3 goal(200.0f, 0.0f, -120.0f);
    m_Mode.SetCameraTarget(goal, false);
    ExpectNear(m_Mode.GetCameraTarget(), goal, 1e-4f, "heading for the goal");
    m_Mode.UpdateCameraMovement(90);
    ExpectNear(m_Dolly->m_Target, start + (goal - start) * Ease(90.0f), 1e-3f, "eased");
    m_Mode.UpdateCameraMovement(134);
    // At 224 ms the glide still runs; the next frame ends it on the goal.
    m_Dolly->m_Target = start;
    m_Mode.UpdateCameraMovement(1);
    ExpectNear(m_Dolly->m_Target, goal, 1e-3f, "arrived");
    m_Dolly->m_Target = start;
    m_Mode.UpdateCameraMovement(16);
    ExpectNear(m_Dolly->m_Target, start, 1e-3f, "ended: the dolly is left alone");
    ExpectNear(m_Mode.GetCameraTarget(), start, 1e-3f, "after the glide, where the dolly looks");
}

TEST_F(BuildModeCameraTest, KeepsAPointOnScreenByMovingJustEnoughToBringIt50PixelsInsideTheCentralHalf)
{
    const float w = float(kViewWidth);
    const float h = float(kViewHeight);
    struct Case {
        const char* name;
        float sx, sy;
        // Where the point is drawn once the camera has arrived.
        float ex, ey;
    } cases[] = {
        {"already in the central half", 0.6f * w, 0.4f * h, 0.6f * w, 0.4f * h},
        {"far to the right", 0.95f * w, 0.5f * h, 0.75f * w - 50.0f, 0.5f * h},
        {"low on the left", 0.1f * w, 0.9f * h, 0.25f * w + 50.0f, 0.75f * h - 50.0f},
        {"above the central half", 0.5f * w, 0.2f * h, 0.5f * w, 0.25f * h + 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Dolly->ResetTargetPosition(Point3(0.0f, 0.0f, 0.0f), true, true);
        m_World.LookAt(m_Dolly->m_Target);
        const Point3 before = m_Dolly->m_Target;
        const Point3 point = m_World.CoordScreenToWorldAtFloor(int32_t(c.sx), int32_t(c.sy), 0);
        m_Mode.SetCameraTarget(point, true);
        if (c.sx == c.ex && c.sy == c.ey)
            ExpectNear(m_Mode.GetCameraTarget(), before, 1e-3f, "the camera stays");
        FinishGlide();
        const Point3 drawn = m_World.CoordWorldToScreen(point);
        EXPECT_NEAR(drawn.getX(), c.ex, 1.5f);
        EXPECT_NEAR(drawn.getY(), c.ey, 1.5f);
    }
}

// A point whose signed distances to the planes `first` and `second` are d1
// and d2 and which lies midway between the planes of the other pair.
Point3 PointAtDistances(const gamecamera::Frustum& frustum, int first, int second, float d1, float d2)
{
    const int other = first == gamecamera::Frustum::kTop ? gamecamera::Frustum::kRight : gamecamera::Frustum::kTop;
    const Vector4 p1 = frustum.GetPlane(first);
    const Vector4 p2 = frustum.GetPlane(second);
    const Vector4 q1 = frustum.GetPlane(other);
    const Vector4 q2 = frustum.GetPlane(other + 1);
    // Rows n . p = r, solved by Cramer's rule.
    const Vector3 rows[3] = {p1.getXYZ(), p2.getXYZ(), q1.getXYZ() - q2.getXYZ()};
    const float r[3] = {d1 - p1.getW(), d2 - p2.getW(), q2.getW() - q1.getW()};
    const auto det = [](const Vector3& a, const Vector3& b, const Vector3& c) { return dot(a, cross(b, c)); };
    const Vector3 cx(rows[0].getX(), rows[1].getX(), rows[2].getX());
    const Vector3 cy(rows[0].getY(), rows[1].getY(), rows[2].getY());
    const Vector3 cz(rows[0].getZ(), rows[1].getZ(), rows[2].getZ());
    const Vector3 cr(r[0], r[1], r[2]);
    const float d = det(cx, cy, cz);
    return Point3(det(cr, cy, cz) / d, det(cx, cr, cz) / d, det(cx, cy, cr) / d);
}

float Distance(const gamecamera::Frustum& frustum, int plane, const Point3& point)
{
    const Vector4 p = frustum.GetPlane(plane);
    return dot(p.getXYZ(), Vector3(point)) + p.getW();
}

TEST_F(BuildModeCameraTest, PansCubicallyOnXAndLinearlyOnZNearTheEdgesOfTheView)
{
    TweakOverride speed(Tweaks::BUILDMODE_CAMERA_SPEED, 12.0f);
    const float step = 12.0f * 0.1f; // 100 ms
    constexpr int kTop = gamecamera::Frustum::kTop;
    constexpr int kRight = gamecamera::Frustum::kRight;
    struct Case {
        const char* name;
        float threshold;
        // The pair the distances are given for (the other pair is midway).
        int pair;
        float d1, d2;
        float dx, dz;
    } cases[] = {
        {"ratio 0.25 on the first pair: 0.5 cubed", 0.5f, kTop, 1.0f, 4.0f, -0.125f * step, 0.0f},
        {"the same towards the other plane", 0.5f, kTop, 4.0f, 1.0f, 0.125f * step, 0.0f},
        {"within the threshold", 0.5f, kTop, 1.0f, 1.5f, 0.0f, 0.0f},
        {"the second pair pans linearly", 0.5f, kRight, 1.0f, 4.0f, 0.0f, -0.5f * step},
        {"the second pair, other way", 0.5f, kRight, 8.0f, 1.0f, 0.0f, 0.75f * step},
        {"no threshold", 0.0f, kRight, 2.0f, 4.0f, 0.0f, -0.5f * step},
        // A threshold of 1 would divide by zero: nothing pans, even past a plane.
        {"threshold 1, past a plane", 1.0f, kTop, -1.0f, 4.0f, 0.0f, 0.0f},
        {"threshold 1, past the other pair's plane", 1.0f, kRight, 4.0f, -2.0f, 0.0f, 0.0f},
        {"the middle of the view", 0.1f, kTop, 3.0f, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweakOverride threshold(Tweaks::BUILDMODE_CAMERA_SCROLL_THRESHOLD, c.threshold);
        const int second = c.pair + 1;
        const Point3 point = PointAtDistances(Frustum(), c.pair, second, c.d1, c.d2);
        ASSERT_NEAR(Distance(Frustum(), c.pair, point), c.d1, 1e-2f);
        ASSERT_NEAR(Distance(Frustum(), second, point), c.d2, 1e-2f);
        const Point3 before = m_Dolly->m_Target;
        m_Mode.MoveCameraTowardsInteractionPoint(100, point);
        const Point3 after = m_Dolly->m_Target;
        EXPECT_NEAR(after.getX() - before.getX(), c.dx, 1e-3f);
        EXPECT_NEAR(after.getZ() - before.getZ(), c.dz, 1e-3f);
        EXPECT_EQ(after.getY(), before.getY());
    }

    // A point at zero distance from both planes of each pair would divide 0
    // by 0: neither axis pans. The camera's planes are set so that the
    // distances are exactly zero (on a real view this is the line through
    // the eye, where rounding never gives two zeros).
    TweakOverride threshold(Tweaks::BUILDMODE_CAMERA_SCROLL_THRESHOLD, 0.1f);
    auto& planes = const_cast<gamecamera::Frustum&>(Frustum());
    planes.SetPlane(kTop, Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    planes.SetPlane(gamecamera::Frustum::kBottom, Vector4(-1.0f, 0.0f, 0.0f, 0.0f));
    planes.SetPlane(kRight, Vector4(0.0f, 0.0f, 1.0f, 0.0f));
    planes.SetPlane(gamecamera::Frustum::kLeft, Vector4(0.0f, 0.0f, -1.0f, 0.0f));
    const Point3 between(0.0f, 25.0f, 0.0f);
    for (int plane = kTop; plane <= gamecamera::Frustum::kLeft; ++plane)
        ASSERT_EQ(Distance(Frustum(), plane, between), 0.0f) << plane;
    const Point3 before = m_Dolly->m_Target;
    m_Mode.MoveCameraTowardsInteractionPoint(100, between);
    const Point3 after = m_Dolly->m_Target;
    EXPECT_EQ(after.getX(), before.getX());
    EXPECT_EQ(after.getZ(), before.getZ());
}

TEST_F(BuildModeCameraTest, ThePhoneListShiftsTheViewOnceAndShiftsItBackOnce)
{
    const Point3 centre = m_World.CoordScreenToWorld(kViewWidth / 2, kViewHeight / 2);
    const Point3 right = m_World.CoordScreenToWorld(kViewWidth * 3 / 4, kViewHeight / 2);
    // Without a shift, going off answers the point under the centre.
    ExpectNear(m_Mode.UpdateCameraForIPhoneListGoingOff(), centre, 1e-2f, "no shift yet");

    m_Mode.UpdateCameraForIPhoneListComingOn();
    ExpectNear(m_Mode.GetCameraTarget(), right, 1e-2f, "a quarter of the view to the right");
    FinishGlide();
    m_Mode.UpdateCameraForIPhoneListComingOn();
    ExpectNear(m_Mode.GetCameraTarget(), right, 1e-2f, "the second opening shifts nothing");

    const Point3 left = m_World.CoordScreenToWorld(kViewWidth / 4, kViewHeight / 2);
    ExpectNear(m_Mode.UpdateCameraForIPhoneListGoingOff(), left, 1e-2f, "shifted back");
    ExpectNear(m_Mode.GetCameraTarget(), left, 1e-2f, "heading back");
    FinishGlide();
    const Point3 nowCentre = m_World.CoordScreenToWorld(kViewWidth / 2, kViewHeight / 2);
    ExpectNear(m_Mode.UpdateCameraForIPhoneListGoingOff(), nowCentre, 1e-2f, "only once");
    ExpectNear(m_Mode.GetCameraTarget(), left, 1e-2f, "and the camera stays");
}

} // namespace
} // namespace qf::app
