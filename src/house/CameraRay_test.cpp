// The picking ray's box test: the first point of the box within the ray's
// range, the faces the ray runs along, and boxes behind or out of reach.
#include "house/CameraRay.h"

#include <gtest/gtest.h>


namespace qf::app {
namespace {

using RayPoint = Vectormath::Aos::Point3;
using RayVector = Vectormath::Aos::Vector3;

// Runs HitsBox over a table of rays against one box, checking both the verdict and the distance.
// Distances are in multiples of the direction's length, not in world units.
TEST(CameraRay, HitsBoxAtTheFirstPointWithinTheRange)
{
    // The box reaches from -1 to 1 on each axis, so a unit ray along z from z = -10 enters at
    // distance 9 and leaves at 11.
    const RayPoint low(-1.0f, -1.0f, -1.0f);
    const RayPoint high(1.0f, 1.0f, 1.0f);
    struct Case {
        const char* m_Name;
        RayPoint m_Start;
        RayVector m_Direction;
        float m_Near;
        float m_Far;
        RayPoint m_Low;
        RayPoint m_High;
        bool m_Hit;
        float m_Distance;
    };
    // With near at 9.5 the entry at 9 is not beyond it, so the exit at 11 is reported. The ray
    // passing beside the box is inside the x slab from 9 to 11 but inside the y slab only from -40
    // to -20; the ranges do not overlap, so it misses.
    const Case cases[] = {
        { "straight on", RayPoint(0.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f, 100.0f, low, high, true, 9.0f },
        { "a direction of length 2 halves the distance", RayPoint(0.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 2.0f),
          0.0f, 100.0f, low, high, true, 4.5f },
        { "far exactly at the hit still counts", RayPoint(0.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f, 9.0f,
          low, high, true, 9.0f },
        { "far short of the box", RayPoint(0.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f, 8.5f, low, high,
          false, 0.0f },
        { "near past the front face: the back face", RayPoint(0.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 9.5f,
          100.0f, low, high, true, 11.0f },
        { "starting inside: where it leaves", RayPoint(0.0f, 0.0f, 0.0f), RayVector(1.0f, 0.0f, 0.0f), 0.0f, 100.0f,
          low, high, true, 1.0f },
        { "the box behind the start", RayPoint(0.0f, 0.0f, 10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f, 100.0f, low,
          high, false, 0.0f },
        { "running along a face inside the slab", RayPoint(1.0f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f,
          100.0f, low, high, true, 9.0f },
        { "parallel outside the slab", RayPoint(1.5f, 0.0f, -10.0f), RayVector(0.0f, 0.0f, 1.0f), 0.0f, 100.0f, low,
          high, false, 0.0f },
        { "passing beside the box", RayPoint(-10.0f, 3.0f, 0.0f), RayVector(1.0f, 0.1f, 0.0f), 0.0f, 100.0f, low, high,
          false, 0.0f },
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the cases share the same expectations.
        SCOPED_TRACE(c.m_Name);
        CameraRay ray;
        ray.m_Start = c.m_Start;
        ray.m_Direction = c.m_Direction;
        ray.m_Near = c.m_Near;
        ray.m_Far = c.m_Far;
        // No hit in the table can give -1, as each near value is at least 0, so finding it
        // unchanged shows that a miss wrote nothing.
        float distance = -1.0f;
        // Leaves epsilon at its default of 0, so the box is tested at its exact size.
        EXPECT_EQ(ray.HitsBox(c.m_Low, c.m_High, distance), c.m_Hit);
        if (c.m_Hit)
            EXPECT_FLOAT_EQ(distance, c.m_Distance);
        else
            EXPECT_EQ(distance, -1.0f) << "a miss leaves the distance alone";
    }
}

} // namespace
} // namespace qf::app
