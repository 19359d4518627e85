// The game camera in closed form over the camera-basic set (round numbers:
// 90 degrees of view, booms on evenly spaced straight points, a 200 x 200
// dolly box), the orientation blend's two branches, and the camera's
// chosen behaviour where the file's numbers would divide by zero or are not
// numbers at all.
#include "worldview/ui/gamecamera/Camera.h"

#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/CameraData.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/PerspectiveController.h"
#include "worldview/ui/gamecamera/PitchController.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"
#include "worldview/ui/gamecamera/YawController.h"

#include "DatabaseBuilder.h"
#include "TestAppEngine.h"
#include "TestSupport.h"

#include "game/ISceneGame.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "symbols/Tweaks.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

using namespace qf::app::gamecamera;
using qf::app::Tweaks;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

std::string CameraBasicFile()
{
    return std::string("@") + ZT_CAMERA_BASIC_DIR + "/data/camera.sb";
}

// The lot's pitch limits, set for a test and put back after it.
class PitchTuning {
public:
    PitchTuning(float minimum, float maximum) : m_Min(Tweaks::CAMERA_PITCH_MIN), m_Max(Tweaks::CAMERA_PITCH_MAX)
    {
        Tweaks::CAMERA_PITCH_MIN = minimum;
        Tweaks::CAMERA_PITCH_MAX = maximum;
    }
    ~PitchTuning()
    {
        Tweaks::CAMERA_PITCH_MIN = m_Min;
        Tweaks::CAMERA_PITCH_MAX = m_Max;
    }

private:
    float m_Min;
    float m_Max;
};

void ExpectVector(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

TEST(GameCameraClosedForm, HouseProfileSitsOnTheBoomAndProjectsAtNinetyDegrees)
{
    // Level (the lot's pitch is the tuning's minimum), unturned: the camera
    // stands on the boom behind the dolly at the origin and looks along -Z.
    PitchTuning level(0.0f, 0.0f);
    Camera camera(CameraBasicFile());
    ASSERT_TRUE(camera.IsLoaded());
    auto boom = camera.ResolveController<BoomSplineController>("boomSplineHouse");
    ASSERT_NE(boom, nullptr);
    camera.SetProfile(camera.ResolveProfile("houseMode"), nullptr);

    struct Case {
        float splineTime;
        float z;
    };
    // P1 = 100, P2 = 200 on evenly spaced points: the boom runs linearly.
    for (const Case c : {Case{0.0f, 100.0f}, Case{1.0f, 200.0f}, Case{0.5f, 150.0f}}) {
        SCOPED_TRACE(c.splineTime);
        boom->m_SplineTime = c.splineTime;
        EXPECT_EQ(camera.Update(0.016f), 17 | 32 | 48 | 64);
        const CameraData& data = camera.GetCurrentData();
        ExpectVector(Vector3(data.m_Position), Vector3(0.0f, 0.0f, c.z), 1e-4f, "position");
        ExpectVector(rotate(data.m_Orientation, Vector3(0.0f, 0.0f, -1.0f)), Vector3(0.0f, 0.0f, -1.0f), 1e-6f,
                     "looks along -Z");
    }
    boom->m_SplineTime = 0.0f;
    camera.Update(0.016f);

    // fov 90: the cotangent of half of it is 1; near 10, far 1000; the aspect
    // stays 1 without a game layer.
    const Matrix4 expected(Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                           Vector4(0.0f, 0.0f, 1010.0f / -990.0f, -1.0f),
                           Vector4(0.0f, 0.0f, 2.0f * 10.0f * 1000.0f / -990.0f, 0.0f));
    const Matrix4& projection = camera.GetCurrentData().m_Projection;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(projection[column][row], expected[column][row], 1e-5f) << column << "," << row;

    // The planes in their stored order, inward normals of a camera looking
    // along -Z from z 100 with 90 degrees of view.
    const float h = 1.0f / std::sqrt(2.0f);
    const Vector3 normals[Frustum::kPlaneCount] = {
        Vector3(0.0f, -h, -h), Vector3(0.0f, h, -h), Vector3(-h, 0.0f, -h),
        Vector3(h, 0.0f, -h),  Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, 1.0f)};
    const float distances[Frustum::kPlaneCount] = {100.0f * h, 100.0f * h, 100.0f * h, 100.0f * h, 90.0f, 900.0f};
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        SCOPED_TRACE(i);
        ExpectVector(camera.GetFrustum().GetPlane(i).getXYZ(), normals[i], 1e-5f, "normal");
        EXPECT_NEAR(camera.GetFrustum().GetPlane(i).getW(), distances[i], 1e-3f);
    }

    // Ten to a thousand units in front, as wide as it is far.
    struct Sight {
        Point3 point;
        bool inside;
    };
    const Sight sights[] = {
        {Point3(0.0f, 0.0f, 0.0f), true},     {Point3(0.0f, 0.0f, 95.0f), false},
        {Point3(0.0f, 0.0f, -899.0f), true},  {Point3(0.0f, 0.0f, -901.0f), false},
        {Point3(99.0f, 0.0f, 0.0f), true},    {Point3(101.0f, 0.0f, 0.0f), false},
        {Point3(0.0f, -99.0f, 0.0f), true},   {Point3(0.0f, -101.0f, 0.0f), false},
    };
    for (const Sight& s : sights)
        EXPECT_EQ(camera.GetFrustum().TestPoint(s.point, 0.0f), s.inside)
            << s.point.getX() << " " << s.point.getY() << " " << s.point.getZ();
}

TEST(GameCameraClosedForm, BlendOfOneAndAQuarterSecondsEndsOnItsFrameWithOneCallback)
{
    PitchTuning level(0.0f, 0.0f);
    Camera camera(CameraBasicFile());
    camera.SetProfile(camera.ResolveProfile("houseMode"), nullptr);
    camera.Update(0.125f);

    // The town profile's own frame, to compare the end of the blend with.
    Camera reference(CameraBasicFile());
    reference.SetProfile(reference.ResolveProfile("townMode"), nullptr);
    reference.Update(0.125f);

    SlowInSlowOutTransition transition;
    transition.m_Duration = 1.25f;
    int ended = 0;
    transition.SetOnTransitionEnd([&ended] { ++ended; });
    camera.SetProfile(camera.ResolveProfile("townMode"), &transition);
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(camera.Update(0.125f), 0);
        EXPECT_EQ(ended, frame == 10 ? 1 : 0);
        EXPECT_EQ(camera.GetTransition() == nullptr, frame == 10);
    }
    const CameraData& data = camera.GetCurrentData();
    const CameraData& town = reference.GetCurrentData();
    ExpectVector(Vector3(data.m_Position), Vector3(town.m_Position), 1e-3f, "the town's position");
    EXPECT_NEAR(std::fabs(dot(data.m_Orientation, town.m_Orientation)), 1.0f, 1e-6f);
    for (int i = 0; i < Frustum::kPlaneCount; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(data.m_Frustum.GetPlane(i)[k], town.m_Frustum.GetPlane(i)[k], 1e-3f) << i << "," << k;
    EXPECT_NE(camera.Update(0.125f), 0) << "after the blend the profile's own bits";
    EXPECT_EQ(ended, 1);
}

TEST(GameCameraClosedForm, OrientationBlendTurnsTheStartRoundAndGoesStraightWhenClose)
{
    const float pi = std::numbers::pi_v<float>;
    const Quat identity = Quat::identity();
    struct Case {
        const char* name;
        Quat from;
        Quat to;
        float s;
        Quat expected;
    };
    const float half = std::sin(0.005f);
    const Case cases[] = {
        // The far side of a quarter turn: the start is negated, so the
        // result lies on the target's side, half way: an eighth turn.
        {"negative dot", identity, -Quat::rotationY(pi * 0.5f), 0.5f,
         Quat(0.0f, -std::sin(pi / 8.0f), 0.0f, -std::cos(pi / 8.0f))},
        // 0.01 radians apart (dot above 0.999): the weights are linear and
        // the result is not renormalised.
        {"nearly equal", identity, Quat::rotationY(0.01f), 0.5f,
         Quat(0.0f, 0.5f * half, 0.0f, 0.5f + 0.5f * std::cos(0.005f))},
        {"the ends", Quat::rotationX(0.3f), Quat::rotationY(1.2f), 1.0f, Quat::rotationY(1.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = CameraSlerp(c.from, c.to, c.s);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], c.expected[i], 1e-6f) << i;
    }
}

// A camera file of its own, in the database's text form.
std::string WriteCameraJson(const std::string& objects)
{
    const std::string json = std::string(R"({"structs": [
        {"name": "PerspectiveController", "fields": [{"name": "name", "type": "TYPE_CSTRING"},
            {"name": "fov", "type": "TYPE_FLOAT"}, {"name": "near", "type": "TYPE_FLOAT"},
            {"name": "far", "type": "TYPE_FLOAT"}]},
        {"name": "BoomSplineController", "fields": [{"name": "name", "type": "TYPE_CSTRING"},
            {"name": "splineTime", "type": "TYPE_FLOAT"}, {"name": "spline", "type": "TYPE_OBJECT"}]}
        ], "objects": [)") + objects + "]}";
    qf::serialization::Database database;
    std::string error;
    EXPECT_TRUE(zdb::DatabaseBuilder::Build(json.data(), json.size(), database, error)) << error;
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    EXPECT_TRUE(database.Save(stream));
    const std::string path = zt::MakeTempDir("camera-odd") + "/camera.sb";
    EXPECT_TRUE(zt::WriteFile(path, std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize())));
    return "@" + path;
}

std::string PointJson(float z)
{
    return R"({"kind": "object", "fields": [{"name": "x", "type": "TYPE_FLOAT", "value": 0.0},
        {"name": "y", "type": "TYPE_FLOAT", "value": 0.0}, {"name": "z", "type": "TYPE_FLOAT", "value": )" +
           std::to_string(z) + "}]}";
}

TEST(GameCameraMends, FileNumbersThatAreNotFiniteReadAsZeroAndOddSplinesAsNoPoints)
{
    // Objects: 0 root, 1 the projection with an infinite near and an
    // undefined far distance, 2-4
    // three points, 5 their list, 6 a boom on it, 7 the controller list.
    const std::string path = WriteCameraJson(
        R"({"kind": "object", "fields": [{"name": "Controllers", "type": "TYPE_OBJECT", "value": 7}]},
        {"kind": "struct", "struct": "PerspectiveController",
         "values": {"name": "lens", "fov": 90.0, "near": "0x7f800000", "far": "0x7fc00000"}},)" +
        PointJson(100.0f) + "," + PointJson(200.0f) + "," + PointJson(300.0f) + "," +
        R"({"kind": "array", "type": "TYPE_OBJECT", "elements": [2, 3, 4]},
        {"kind": "struct", "struct": "BoomSplineController", "values": {"name": "boom", "splineTime": 0.5, "spline": 5}},
        {"kind": "array", "type": "TYPE_OBJECT", "elements": [1, 6]})");
    Camera camera(path);
    auto lens = camera.ResolveController<PerspectiveController>("lens");
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->m_Fov, 90.0f);
    EXPECT_EQ(lens->m_Near, 0.0f) << "infinite";
    EXPECT_EQ(lens->m_Far, 0.0f) << "not a number";
    auto boom = camera.ResolveController<BoomSplineController>("boom");
    ASSERT_NE(boom, nullptr);
    for (int i = 0; i < 4; ++i)
        ExpectVector(boom->m_Points[i], Vector3(0.0f, 0.0f, 0.0f), 0.0f, "three points read as none");
}

TEST(GameCameraMends, BoomAtThePivotOrStraightAboveKeepsAWholeRotation)
{
    BoomSplineController boom;
    boom.m_Points[1] = Vector3(0.0f, 100.0f, 100.0f);
    boom.m_Points[2] = Vector3(0.0f, 200.0f, 200.0f);
    CameraData slanted;
    boom.Update(slanted, 0.016f);

    struct Case {
        const char* name;
        Vector3 p1;
        Vector3 forward;  // the camera's -Z, world
        Vector3 side;     // its +X
    };
    const float r = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        // At the pivot: the look-back of the frame before.
        {"at the pivot", Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, -r, -r), Vector3(1.0f, 0.0f, 0.0f)},
        {"straight above", Vector3(0.0f, 100.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
        {"straight below", Vector3(0.0f, -100.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boom.m_Points[1] = c.p1;
        boom.m_SplineTime = 0.0f;
        CameraData data;
        boom.Update(data, 0.016f);
        const Quat q = data.m_Orientation;
        EXPECT_NEAR(length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(std::isfinite(q.getX()) && std::isfinite(q.getW()));
        ExpectVector(rotate(q, Vector3(0.0f, 0.0f, -1.0f)), c.forward, 1e-5f, "forward");
        ExpectVector(rotate(q, Vector3(1.0f, 0.0f, 0.0f)), c.side, 1e-5f, "side");
        boom.m_Points[1] = Vector3(0.0f, 100.0f, 100.0f);
        boom.Update(slanted, 0.016f);
    }
}

TEST(GameCameraMends, NoDecelerationMeansNoCoastingAndNoDurationEndsTheBlendAtOnce)
{
    CameraData data;
    for (float deceleration : {0.0f, -2.0f}) {
        SCOPED_TRACE(deceleration);
        // The dolly neither eases towards nor away from its target, and a
        // released drag stops where it is.
        DollyController dolly;
        dolly.SetBounds(Point3(-100.0f, 0.0f, -100.0f), Point3(100.0f, 0.0f, 100.0f));
        dolly.m_Deceleration = deceleration;
        dolly.ResetTargetPosition(Point3(10.0f, 0.0f, 0.0f), true, true);
        dolly.Update(data, 0.1f);
        dolly.ResetTargetPosition(Point3(50.0f, 0.0f, 0.0f), false, false);
        for (int frame = 0; frame < 3; ++frame)
            dolly.Update(data, 0.1f);
        EXPECT_FLOAT_EQ(dolly.m_Position.getX(), 10.0f);
        dolly.CalculateTargetFromVelocity();
        EXPECT_FLOAT_EQ(dolly.m_Target.getX(), 10.0f);

        // The yaw keeps the rotation it was given: no coasting.
        YawController yaw;
        yaw.m_Deceleration = deceleration;
        yaw.IncrementYaw(0.2f, false);
        const Quat turned = yaw.m_Rotation;
        for (int frame = 0; frame < 3; ++frame)
            yaw.Update(data, 0.016f);
        EXPECT_NEAR(dot(yaw.m_Rotation, turned), 1.0f, 1e-6f);
    }

    // A blend of no duration, or a negative one: the new profile's output
    // at once, its callback once.
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        SlowInSlowOutTransition transition;
        transition.m_Duration = duration;
        int ended = 0;
        transition.SetOnTransitionEnd([&ended] { ++ended; });
        CameraData from, to, out;
        to.m_Position = Point3(0.0f, 0.0f, 42.0f);
        to.m_Orientation = Quat::rotationY(1.0f);
        EXPECT_EQ(transition.Update(from, to, out, 0.016f), 1);
        EXPECT_EQ(transition.Update(from, to, out, 0.016f), 1);
        EXPECT_EQ(ended, 1);
        EXPECT_FLOAT_EQ(out.m_Position.getZ(), 42.0f);
        EXPECT_NEAR(dot(out.m_Orientation, to.m_Orientation), 1.0f, 1e-6f);
    }
}

class MapModeScene final : public qf::app::ISceneGame {
public:
    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    qf::app::MapObject* CreateObjectOnWorldTile(const qf::app::Symbol&, const qf::app::Tile&, int32_t,
                                                qf::app::Symbol, qf::app::ObjectRecord, bool) override
    {
        return nullptr;
    }
    bool IsMapMode() const override { return m_MapMode; }
    bool m_MapMode = false;
};

TEST(PitchController, LotPitchFollowsTheTuningOffTheTownMap)
{
    PitchTuning tuning(-60.0f, -25.0f);
    Camera camera(CameraBasicFile());
    auto house = camera.ResolveController<PitchController>("pitchHouse");
    auto town = camera.ResolveController<PitchController>("pitchTown");
    auto old = camera.ResolveController<PitchController>("oldStylePitch");
    ASSERT_TRUE(house && town && old);
    // The file's pitch and limits are not read for the lot's pitch.
    EXPECT_EQ(house->m_Pitch, -60.0f);
    EXPECT_EQ(house->m_Min, -60.0f);
    EXPECT_EQ(house->m_Max, -25.0f);
    EXPECT_EQ(town->m_Pitch, -45.0f) << "the town's pitch is the file's";
    EXPECT_EQ(old->m_Min, -60.0f);
    EXPECT_EQ(old->m_Max, -30.0f);

    qf::app::TestAppEngine engine;
    MapModeScene scene;
    engine.SetSceneGame(&scene);
    Tweaks::CAMERA_PITCH_MIN = -70.0f;
    Tweaks::CAMERA_PITCH_MAX = -20.0f;
    struct Case {
        bool mapMode;
        float min;
        float max;
    };
    // Town limits stay while the map shows; off it every pitch controller
    // that runs takes the tuning's.
    for (const Case c : {Case{true, -60.0f, -25.0f}, Case{false, -70.0f, -20.0f}}) {
        SCOPED_TRACE(c.mapMode);
        scene.m_MapMode = c.mapMode;
        CameraData data;
        house->m_Min = -60.0f;
        house->m_Max = -25.0f;
        EXPECT_EQ(house->Update(data, 0.016f), 32);
        EXPECT_EQ(house->m_Min, c.min);
        EXPECT_EQ(house->m_Max, c.max);
        EXPECT_EQ(house->m_Pitch, -60.0f) << "not clamped here";
    }
}

} // namespace
