// The free ray tests: the plane's parameter whatever its sign, no meeting
// when the ray runs (nearly) along the plane, and the box grown by its
// epsilon through the ray's own box test.
#include "house/Intersection.h"

#include "house/CameraRay.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using IntersectionPoint = Vectormath::Aos::Point3;
using IntersectionVector = Vectormath::Aos::Vector3;

// The direction is stored as given, without normalising, so the plane tests can use directions
// longer than 1 and see t shrink to match. The near distance is 0, which leaves the far distance
// as the only range limit a case chooses.
CameraRay IntersectionRay(const IntersectionPoint& start, const IntersectionVector& direction, float farDistance)
{
    CameraRay ray;
    ray.m_Start = start;
    ray.m_Direction = direction;
    ray.m_Near = 0.0f;
    ray.m_Far = farDistance;
    return ray;
}

// Expected t follows (plane - normal . start) / (direction . normal), with normal . start = 100
// for the floor-like cases. Slanting down gives (96 - 100) / -0.5 = 8. The wall case uses normal
// +x, where the start contributes 0, so 32 / 2 = 16. The two cases at -0.01 and -0.0099 stand on
// either side of kIntersectionParallel: a product equal to the limit still meets the plane.
TEST(Intersection, APlaneIsMetAtAnyParameterUnlessTheRayRunsAlongIt)
{
    struct Case {
        const char* m_Name;
        IntersectionVector m_Direction;
        IntersectionVector m_Normal;
        float m_Plane;
        bool m_Meets;
        float m_T;
    };
    // Rays from (0, 100, 0) with a far distance of 1: the range plays no part.
    const Case cases[] = {
        {"straight down onto the floor", IntersectionVector(0.0f, -1.0f, 0.0f), IntersectionVector(0.0f, 1.0f, 0.0f),
         0.0f, true, 100.0f},
        {"a direction of length 4 quarters t", IntersectionVector(0.0f, -4.0f, 0.0f),
         IntersectionVector(0.0f, 1.0f, 0.0f), 0.0f, true, 25.0f},
        {"a plane above the start: negative t", IntersectionVector(0.0f, -1.0f, 0.0f),
         IntersectionVector(0.0f, 1.0f, 0.0f), 196.0f, true, -96.0f},
        {"slanting down", IntersectionVector(3.0f, -0.5f, 0.0f), IntersectionVector(0.0f, 1.0f, 0.0f), 96.0f, true,
         8.0f},
        {"just steep enough", IntersectionVector(1.0f, -0.01f, 0.0f), IntersectionVector(0.0f, 1.0f, 0.0f), 99.0f,
         true, 100.0f},
        {"nearly level", IntersectionVector(1.0f, -0.0099f, 0.0f), IntersectionVector(0.0f, 1.0f, 0.0f), 0.0f, false,
         0.0f},
        {"level", IntersectionVector(1.0f, 0.0f, 0.0f), IntersectionVector(0.0f, 1.0f, 0.0f), 0.0f, false, 0.0f},
        {"a wall plane x = 32", IntersectionVector(2.0f, 0.0f, 0.0f), IntersectionVector(1.0f, 0.0f, 0.0f), 32.0f,
         true, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const CameraRay ray = IntersectionRay(IntersectionPoint(0.0f, 100.0f, 0.0f), c.m_Direction, 1.0f);
        // A value that is no case's expected result, so a write on the failing path would show up
        // below.
        float t = -7.0f;
        EXPECT_EQ(Intersection(ray, c.m_Normal, c.m_Plane, t), c.m_Meets);
        if (c.m_Meets)
            EXPECT_FLOAT_EQ(t, c.m_T);
        else
            EXPECT_EQ(t, -7.0f) << "no meeting leaves t alone";
    }
}

// The near face lies at z = -1, so a ray from z = -10 travels 9 to it; epsilon 0.5 moves the face
// to -1.5 and the distance to 8.5. Sideways, a start at x = 1.2 misses the side at 1 but falls
// inside 1.25 once epsilon is 0.25, while 1.3 stays outside.
TEST(Intersection, ABoxIsGrownByItsEpsilonOnEverySide)
{
    const IntersectionVector low(-1.0f, -1.0f, -1.0f);
    const IntersectionVector high(1.0f, 1.0f, 1.0f);
    struct Case {
        const char* m_Name;
        IntersectionPoint m_Start;
        float m_Epsilon;
        bool m_Hit;
        float m_Distance;
    };
    // Rays along +z from z = -10.
    const Case cases[] = {
        {"through the middle", IntersectionPoint(0.0f, 0.0f, -10.0f), 0.0f, true, 9.0f},
        {"through the middle, epsilon moves the face", IntersectionPoint(0.0f, 0.0f, -10.0f), 0.5f, true, 8.5f},
        {"beside the box", IntersectionPoint(1.2f, 0.0f, -10.0f), 0.0f, false, 0.0f},
        {"beside the box within epsilon", IntersectionPoint(1.2f, 0.0f, -10.0f), 0.25f, true, 8.75f},
        {"beside the box past epsilon", IntersectionPoint(1.3f, 0.0f, -10.0f), 0.25f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The direction has length 1, so the expected distances are in plain units, and the far
        // distance of 100 lies beyond each expected hit.
        const CameraRay ray = IntersectionRay(c.m_Start, IntersectionVector(0.0f, 0.0f, 1.0f), 100.0f);
        float distance = -1.0f;
        EXPECT_EQ(Intersection(ray, low, high, distance, c.m_Epsilon), c.m_Hit);
        // The same box goes straight to the ray's own test, so swapped corners or a dropped
        // epsilon in the free function would make the two answers differ.
        float boxDistance = -1.0f;
        EXPECT_EQ(ray.HitsBox(IntersectionPoint(low), IntersectionPoint(high), boxDistance, c.m_Epsilon), c.m_Hit)
            << "the free test is the ray's own";
        // Distances are compared on a hit only; the 0 in the table's miss rows is a filler and
        // promises nothing about the output.
        if (c.m_Hit) {
            EXPECT_FLOAT_EQ(distance, c.m_Distance);
            EXPECT_FLOAT_EQ(boxDistance, c.m_Distance);
        }
    }
}

} // namespace
} // namespace qf::app
