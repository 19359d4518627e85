// Tests of the geometric primitives: axis flags, ray and axis-aligned plane
// intersection (parallel and non-finite cases included), bounding boxes and
// angle normalisation.
#include "qf/math/AABB.h"
#include "qf/math/AAPlane3D.h"
#include "qf/math/Angle.h"
#include "qf/math/Axis.h"
#include "qf/math/Ray3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using Vectormath::Aos::Vector3;
namespace Axis = qf::math::Axis;
using qf::math::AABB;
using qf::math::AAPlane3D;
using qf::math::Ray3D;

TEST(Axis, CountAndIndexOfFlags)
{
    struct Case {
        uint32_t flags;
        int count;
        int index;
    };
    // The index is that of the lowest axis flag set, so X with Z gives 0 and Y with Z gives 1. Bit
    // 8 is no axis and is ignored by both functions. An index of 0 stands for X as well as for no
    // axis at all; only the count tells them apart.
    const Case cases[] = {
        {0, 0, 0},
        {Axis::X, 1, 0},
        {Axis::Y, 1, 1},
        {Axis::Z, 1, 2},
        {Axis::X | Axis::Z, 2, 0},
        {Axis::Y | Axis::Z, 2, 1},
        {Axis::X | Axis::Y | Axis::Z, 3, 0},
        {8, 0, 0},
        {8 | Axis::Z, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Axis::Count(c.flags), c.count) << c.flags;
        EXPECT_EQ(Axis::AxisToIndex(c.flags), c.index) << c.flags;
    }
}

TEST(Ray3D, IntersectionWithAxisAlignedPlane)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector3 start, direction;
        Axis::AxisFlag axis;
        float value;
        bool hit;
        float t;
        Vector3 point;
    };
    // Serves both as the initial output and as the expected point of a miss, so a failed call that
    // writes to the point is caught.
    const Vector3 untouched(9.0f, 9.0f, 9.0f);
    // t counts lengths of the direction vector, not units of distance: from x = 0 to the plane x =
    // 2 with a direction x of 2, t is 1 and the point is (2, 2, 1). In the overflow row 1e30 /
    // 1e-30 exceeds the float range. In the infinite row t is a finite 1, but x becomes infinite,
    // so the point itself has to be checked too.
    const Case cases[] = {
        {"down onto the floor", Vector3(0, 5, 0), Vector3(0, -1, 0), Axis::Y, 0.0f, true, 5.0f, Vector3(0, 0, 0)},
        {"pointing away", Vector3(0, 5, 0), Vector3(0, 1, 0), Axis::Y, 0.0f, false, -1.0f, untouched},
        {"starting on the plane", Vector3(3, 0, -2), Vector3(0, -1, 0), Axis::Y, 0.0f, true, 0.0f, Vector3(3, 0, -2)},
        {"unnormalised direction", Vector3(0, 1, 1), Vector3(2, 1, 0), Axis::X, 2.0f, true, 1.0f, Vector3(2, 2, 1)},
        {"z plane", Vector3(1, 1, 0), Vector3(0.5f, 0, -2), Axis::Z, -4.0f, true, 2.0f, Vector3(2, 1, -4)},
        {"several flags use x", Vector3(0, 0, 0), Vector3(1, 1, 1), Axis::AxisFlag(Axis::X | Axis::Y), 3.0f, true, 3.0f,
         Vector3(3, 3, 3)},
        {"no flag uses x", Vector3(-1, 0, 0), Vector3(1, 0, 0), Axis::AxisFlag(0), 1.0f, true, 2.0f, Vector3(1, 0, 0)},
        // Parallel to the plane: on it the start is the answer; off it the
        // division by zero has no point to give.
        {"parallel on the plane", Vector3(1, 2, 3), Vector3(1, 0, 0), Axis::Y, 2.0f, true, 0.0f, Vector3(1, 2, 3)},
        {"parallel below", Vector3(1, 2, 3), Vector3(1, 0, 0), Axis::Y, 5.0f, false, -1.0f, untouched},
        {"parallel above", Vector3(1, 2, 3), Vector3(1, 0, 0), Axis::Y, -5.0f, false, -1.0f, untouched},
        {"zero direction", Vector3(1, 2, 3), Vector3(0, 0, 0), Axis::Z, 0.0f, false, -1.0f, untouched},
        {"t overflows", Vector3(0, 0, 0), Vector3(0, 1e-30f, 0), Axis::Y, 1e30f, false, -1.0f, untouched},
        {"infinite direction elsewhere", Vector3(0, 0, 0), Vector3(inf, 1, 0), Axis::Y, 1.0f, false, -1.0f, untouched},
        {"not-a-number direction", Vector3(0, 0, 0), Vector3(0, nan, 0), Axis::Y, 1.0f, false, -1.0f, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ray3D ray(c.start, c.direction);
        const AAPlane3D plane(c.axis, c.value);
        // No case expects 42, so the comparison below proves that t is written on a hit and on a
        // miss alike.
        float t = 42.0f;
        Vector3 point = untouched;
        EXPECT_EQ(ray.IntersectionPoint(plane, t, point), c.hit);
        EXPECT_EQ(t, c.t);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(point[i], c.point[i]) << i;
        // The overload without t must agree on the result and also leave its output alone on a
        // miss, hence the fresh sentinel.
        Vector3 other = untouched;
        EXPECT_EQ(ray.IntersectionPoint(plane, other), c.hit);
        EXPECT_EQ(other[1], point[1]);
    }
}

// Rounding in start + t * direction must not leave the point off the plane.
TEST(Ray3D, PointLiesExactlyOnThePlane)
{
    // None of these decimals is exact in binary, so start + t * direction may round to a neighbour
    // of the plane's value.
    const float values[] = {0.7f, 0.9f, 1.3f, -2.9f, 1000.1f};
    for (float value : values) {
        // The direction has a negative y and positive x and z. The positive values are therefore
        // hit on x and z and missed on y, while -2.9 is hit on y alone.
        const Ray3D ray(Vector3(0.1f, 0.2f, 0.3f), Vector3(0.3f, -0.7f, 0.11f));
        for (Axis::AxisFlag axis : {Axis::X, Axis::Y, Axis::Z}) {
            Vector3 point;
            // t and the point carry no initial value and may be read only after the call has
            // returned true.
            float t;
            const int i = Axis::AxisToIndex(axis);
            if (ray.IntersectionPoint(AAPlane3D(axis, value), t, point)) {
                // Exact equality is intended: a tolerance would hide the rounding this test looks
                // for.
                EXPECT_EQ(point[i], value);
                EXPECT_GT(t, 0.0f);
            }
        }
    }
}

TEST(AABB, EmptyBoxCenterAndDimensions)
{
    // The empty box has its limits inverted. Its size, -FLT_MAX - FLT_MAX, overflows to minus
    // infinity, while the two limits cancel to a centre of 0.
    const AABB empty;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(empty.m_Min[i], FLT_MAX);
        EXPECT_EQ(empty.m_Max[i], -FLT_MAX);
        EXPECT_EQ(empty.GetDimensions()[i], -std::numeric_limits<float>::infinity());
        EXPECT_EQ(empty.GetCenter()[i], 0.0f);
    }
    // On x the box runs from -1 to 3, which gives centre 1 and size 4; the three axes differ so
    // that a mix-up shows.
    const AABB box(Vector3(-1, 2, 3), Vector3(3, 4, 11));
    const Vector3 center = box.GetCenter(), size = box.GetDimensions();
    const float expectedCenter[] = {1, 3, 7}, expectedSize[] = {4, 2, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(center[i], expectedCenter[i]);
        EXPECT_EQ(size[i], expectedSize[i]);
    }
}

TEST(Angle, NormaliseDegrees)
{
    struct Case {
        float degrees;
        float expected;
    };
    // Both ends of the range are valid results: 180 and -180 stay as they are, while 540 loses two
    // turns to become -180 and -540 gains two to become 180. 1000 loses three turns, 1080 degrees,
    // and gives -80.
    const Case cases[] = {
        {190.0f, -170.0f}, {540.0f, -180.0f}, {-190.0f, 170.0f}, {180.0f, 180.0f}, {-180.0f, -180.0f},
        {0.0f, 0.0f}, {-0.5f, -0.5f}, {180.5f, -179.5f}, {360.0f, 0.0f}, {720.0f, 0.0f},
        {-540.0f, 180.0f}, {-720.0f, 0.0f}, {1000.0f, -80.0f}, {-1000.0f, 80.0f}, {1e8f, -80.0f},
        // Just below an odd multiple of 180 the rounded turn count is one too
        // many; the result still stays within range.
        {899.99994f, 179.99994f}, {-899.99994f, -179.99994f}, {1619.99988f, 179.99988f},
        // Huge angles reduce exactly instead of losing whole turns.
        {3e9f, 120.0f}, {-3e9f, -120.0f}, {1e30f, 120.0f}, {-7.5e12f, -40.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::math::normaliseAngleDegrees(c.degrees), c.expected) << c.degrees;

    // The sweep passes through more than 27 turns at a step that does not divide 360, checking
    // only the range; ASSERT ends it at the first failure.
    for (float x = -5000.0f; x <= 5000.0f; x += 0.37f) {
        const float r = qf::math::normaliseAngleDegrees(x);
        ASSERT_TRUE(r >= -180.0f && r <= 180.0f) << x;
    }
    // An infinite angle has no remainder, so it gives not-a-number, as a not-a-number input does,
    // and not some angle within the range.
    EXPECT_TRUE(std::isnan(qf::math::normaliseAngleDegrees(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(qf::math::normaliseAngleDegrees(std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
