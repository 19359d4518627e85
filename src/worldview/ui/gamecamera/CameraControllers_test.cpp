// The controllers' rules that the scene relies on: the dolly's clamp, jump
// and glide; the yaw's turn with and without inertia; the boom's ends.
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/CameraData.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/YawController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using qf::app::gamecamera::CameraData;
using qf::app::gamecamera::DollyController;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

void ExpectPoint(const Point3& actual, const Point3& expected, const char* what)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), 1e-4f) << what;
    EXPECT_NEAR(actual.getY(), expected.getY(), 1e-4f) << what;
    EXPECT_NEAR(actual.getZ(), expected.getZ(), 1e-4f) << what;
}

// Puts a dolly in the box (0..200, 0..0, 0..200), standing at (100, 0, 100)
// after a step from (90, 0, 100).
void MoveDolly(DollyController& dolly)
{
    dolly.SetBounds(Point3(0.0f, 0.0f, 0.0f), Point3(200.0f, 0.0f, 200.0f));
    dolly.m_Deceleration = 4.0f;
    dolly.m_PreviousPosition = Point3(90.0f, 0.0f, 100.0f);
    dolly.m_Position = dolly.m_Target = Point3(100.0f, 0.0f, 100.0f);
}

TEST(DollyController, ResetTargetPositionClampsAndJumpsAsAsked)
{
    struct Case {
        const char* name;
        Point3 point;
        bool jump;
        bool clearVelocity;
        Point3 target;
        Point3 position;
        Point3 previous;
    };
    const Point3 here(100.0f, 0.0f, 100.0f);
    const Point3 before(90.0f, 0.0f, 100.0f);
    const Case cases[] = {
        {"glide: only the target moves", Point3(150.0f, 0.0f, 50.0f), false, false,
         Point3(150.0f, 0.0f, 50.0f), here, before},
        {"clamped into the box", Point3(-50.0f, 30.0f, 900.0f), false, false,
         Point3(0.0f, 0.0f, 200.0f), here, before},
        {"jump keeps the last step as velocity", Point3(150.0f, 0.0f, 50.0f), true, false,
         Point3(150.0f, 0.0f, 50.0f), Point3(150.0f, 0.0f, 50.0f), here},
        {"jump with cleared velocity", Point3(150.0f, 0.0f, 50.0f), true, true,
         Point3(150.0f, 0.0f, 50.0f), Point3(150.0f, 0.0f, 50.0f), Point3(150.0f, 0.0f, 50.0f)},
        {"clamped jump", Point3(500.0f, 0.0f, 100.0f), true, true,
         Point3(200.0f, 0.0f, 100.0f), Point3(200.0f, 0.0f, 100.0f), Point3(200.0f, 0.0f, 100.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DollyController dolly;
        MoveDolly(dolly);
        dolly.ResetTargetPosition(c.point, c.jump, c.clearVelocity);
        ExpectPoint(dolly.m_Target, c.target, "target");
        ExpectPoint(dolly.m_Position, c.position, "position");
        ExpectPoint(dolly.m_PreviousPosition, c.previous, "previous");
        EXPECT_EQ(dolly.m_Snap, c.jump);
    }
}

TEST(DollyController, EasesGlidesAndStaysInTheSphere)
{
    // With deceleration × dt = 0.5 the dolly covers half the way per frame;
    // the jump's frame does not ease.
    DollyController dolly;
    MoveDolly(dolly);
    CameraData data;
    dolly.ResetTargetPosition(Point3(100.0f, 0.0f, 100.0f), true, true);
    dolly.m_Target = Point3(140.0f, 0.0f, 100.0f);
    dolly.Update(data, 0.125f);
    ExpectPoint(dolly.m_Position, Point3(100.0f, 0.0f, 100.0f), "the jump's frame");
    dolly.Update(data, 0.125f);
    ExpectPoint(dolly.m_Position, Point3(120.0f, 0.0f, 100.0f), "half way");
    ExpectPoint(data.m_Position, Point3(220.0f, 0.0f, 200.0f), "the frame moves by the position, twice");

    // Released: the last step of 20 in 0.125 s glides on by velocity / deceleration.
    dolly.CalculateTargetFromVelocity();
    ExpectPoint(dolly.m_Target, Point3(160.0f, 0.0f, 100.0f), "glide target");

    // A corner of the box lies outside the sphere of radius 100 around the
    // box's centre: the position is pulled onto it.
    dolly.ResetTargetPosition(Point3(200.0f, 0.0f, 200.0f), true, true);
    dolly.Update(data, 0.125f);
    const float r = 100.0f / std::sqrt(2.0f);
    ExpectPoint(dolly.m_Position, Point3(100.0f + r, 0.0f, 100.0f + r), "on the sphere");

    // A dolly without deceleration would glide without end: it stays put.
    dolly.m_Deceleration = 0.0f;
    dolly.ResetTargetPosition(Point3(100.0f, 0.0f, 100.0f), true, false);
    dolly.CalculateTargetFromVelocity();
    ExpectPoint(dolly.m_Target, Point3(100.0f, 0.0f, 100.0f), "no deceleration");

    // Before any frame there is no velocity to glide on.
    DollyController fresh;
    MoveDolly(fresh);
    fresh.CalculateTargetFromVelocity();
    ExpectPoint(fresh.m_Target, Point3(100.0f, 0.0f, 100.0f), "no frame yet");
}

TEST(YawController, TurnsWithoutInertiaOnceAndCoastsWithIt)
{
    qf::app::gamecamera::YawController yaw;
    yaw.m_Yaw = 170.0f;
    yaw.m_Deceleration = 2.0f;
    CameraData data;

    yaw.IncrementYaw(std::numbers::pi_v<float>, true);
    EXPECT_NEAR(yaw.m_Yaw, -10.0f, 1e-3f);
    const auto turned = yaw.m_Rotation;
    for (int frame = 0; frame < 3; ++frame)
        yaw.Update(data, 0.016f);
    EXPECT_NEAR(dot(yaw.m_Rotation, turned), 1.0f, 1e-6f) << "no coasting";

    // A turn of 0.1 with inertia goes on by 0.1 / 2, 0.1 / 4, ... per frame.
    qf::app::gamecamera::YawController coasting;
    coasting.m_Deceleration = 2.0f;
    auto angle = [](const Vectormath::Aos::Quat& q) { return 2.0f * std::atan2(q.getY(), q.getW()); };
    coasting.IncrementYaw(0.1f, false);
    float expected = 0.1f;
    for (float step : {0.05f, 0.025f, 0.0125f}) {
        coasting.Update(data, 0.016f);
        expected += step;
        EXPECT_NEAR(angle(coasting.m_Rotation), expected, 1e-4f);
    }

    // Without deceleration a turn does not slow down: the camera holds.
    coasting.m_Deceleration = 0.0f;
    const auto held = coasting.m_Rotation;
    coasting.IncrementYaw(0.1f, false);
    coasting.Update(data, 0.016f);
    EXPECT_NEAR(angle(coasting.m_Rotation), angle(held) + 0.1f, 1e-4f);
}

TEST(BoomSplineController, ZoomEndsSitOnTheInnerControlPoints)
{
    qf::app::gamecamera::BoomSplineController boom;
    boom.m_Points[0] = Vector3(0.0f, 50.0f, 100.0f);
    boom.m_Points[1] = Vector3(0.0f, 100.0f, 200.0f);
    boom.m_Points[2] = Vector3(0.0f, 300.0f, 400.0f);
    boom.m_Points[3] = Vector3(0.0f, 500.0f, 800.0f);
    for (int end = 0; end < 2; ++end) {
        const Vector3 b = boom.Evaluate(float(end));
        EXPECT_FLOAT_EQ(b.getY(), boom.m_Points[1 + end].getY());
        EXPECT_FLOAT_EQ(b.getZ(), boom.m_Points[1 + end].getZ());
    }
    // The camera sits on the boom and looks back at the pivot (its -Z).
    CameraData data;
    boom.m_SplineTime = 0.0f;
    boom.Update(data, 0.016f);
    const Vector3 forward = rotate(data.m_Orientation, Vector3(0.0f, 0.0f, -1.0f));
    const Vector3 toPivot = normalize(-Vector3(data.m_Position));
    EXPECT_NEAR(dot(forward, toPivot), 1.0f, 1e-5f);
}

} // namespace
