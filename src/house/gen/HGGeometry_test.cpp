// Segment intersection, three planes, distance to a line, shadow direction.
#include "house/gen/HGGeometry.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// A false result has two meanings, which the cases keep apart. When the lines meet outside the
// segments, t and u are still written: t = 2 and u = 0.5 for a crossing at x = 2 on a segment of
// length 1. When the directions are near parallel, as with a cross product of 0.009, nothing is
// written. Overlapping collinear segments fall in the second group and count as no meeting.
TEST(HGGeometry, SegmentIntersectionReportsPositionsAndTreatsNearParallelAsMiss)
{
    constexpr float kUnwritten = -7.0f;
    struct Case {
        const char* what;
        Vector3 a, b, c, d;
        bool result;
        float t, u; // kUnwritten: left as it was
    };
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 3, 0}, true, 0.5f, 0.25f},
        {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, 1.0f, 0.0f},
        {"touching at both starts", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, true, 0.0f, 0.0f},
        {"lines meet beyond the segments", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false, 2.0f, 0.5f},
        {"height is ignored", {0, 0, 5}, {2, 0, -5}, {1, -1, 9}, {1, 1, 0}, true, 0.5f, 0.5f},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, kUnwritten, kUnwritten},
        {"cross product below 0.01", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -0.991f, 0}, false, kUnwritten, kUnwritten},
        {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, kUnwritten, kUnwritten},
    };
    for (const Case& c : cases) {
        // Both are reset for each case, so a value written by the case before cannot pass for an
        // untouched one.
        float t = kUnwritten;
        float u = kUnwritten;
        EXPECT_EQ(HGSegmentSegmentIntersection(c.a, c.b, c.c, c.d, t, u), c.result) << c.what;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
        EXPECT_NEAR(u, c.u, 1e-5f) << c.what;
    }
}

TEST(HGGeometry, ThreePlanesMeetInOnePointUnlessTheirNormalsAreDependent)
{
    // Only the coordinate along each normal counts, so the 9s in the points are noise that must
    // not reach the result (2, 3, 4).
    Vector3 out(-1, -1, -1);
    ASSERT_TRUE(HGTriPlaneIntersection(Vector3(2, 9, 9), Vector3(1, 0, 0), Vector3(9, 3, 9), Vector3(0, 1, 0),
                                       Vector3(9, 9, 4), Vector3(0, 0, 1), out));
    EXPECT_NEAR(out.getX(), 2.0f, 1e-5f);
    EXPECT_NEAR(out.getY(), 3.0f, 1e-5f);
    EXPECT_NEAR(out.getZ(), 4.0f, 1e-5f);

    // Two 45-degree planes rising from x = 0 and x = 2 towards each other
    // meet the upright plane y = 0 on the ridge at (1, 0, 1).
    const float k = 0.70710678f;
    ASSERT_TRUE(HGTriPlaneIntersection(Vector3(0, 0, 0), Vector3(-k, 0, k), Vector3(2, 0, 0), Vector3(k, 0, k),
                                       Vector3(0, 0, 0), Vector3(0, 1, 0), out));
    EXPECT_NEAR(out.getX(), 1.0f, 1e-5f);
    EXPECT_NEAR(out.getY(), 0.0f, 1e-5f);
    EXPECT_NEAR(out.getZ(), 1.0f, 1e-5f);

    // The earlier calls wrote to this vector, so it is reset before checking that a failure leaves
    // it alone. The first two normals are equal, which makes the determinant 0.
    out = Vector3(-1, -1, -1);
    EXPECT_FALSE(HGTriPlaneIntersection(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0),
                                        Vector3(0, 0, 0), Vector3(0, 0, 1), out));
    EXPECT_EQ(out.getX(), -1.0f);
    EXPECT_EQ(out.getY(), -1.0f);
    EXPECT_EQ(out.getZ(), -1.0f);
}

// The height case has its foot at (1, 0, 0), leaving offsets of 3 in the plan and 4 upward, hence
// 5. The unclipped case has s = 10 on a line of length 1, so the foot is (10, 0) and the distance
// 3. A line of 0.09 has a squared length of 0.0081, below the 0.01 limit, so the distance is
// measured to its first point.
TEST(HGGeometry, DistanceToLineProjectsInThePlanAndMeasuresInThreeDimensions)
{
    struct Case {
        const char* what;
        Vector3 p, a, b;
        float distance;
    };
    const Case cases[] = {
        {"beside the line", {1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 2.0f},
        {"the line is not clipped", {10, -3, 0}, {0, 0, 0}, {1, 0, 0}, 3.0f},
        {"height counts in the distance", {1, 3, 4}, {0, 0, 0}, {4, 0, 0}, 5.0f},
        {"a line shorter than 0.1 is its first point", {3, 4, 0}, {0, 0, 0}, {0.09f, 0, 0}, 5.0f},
        {"on the line", {2, 2, 0}, {0, 0, 0}, {1, 1, 0}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HGDistanceToLine(c.p, c.a, c.b), c.distance, 1e-5f) << c.what;
}

// Quarter turns in both directions fix the sense of rotation, since 90 and -90 degrees give
// opposite vectors.
TEST(HGGeometry, ShadowDirectionTurnsAboutTheVertical)
{
    struct Case {
        int angle;
        float x, y;
    };
    const Case cases[] = {{0, -0.70710677f, 0.70710677f}, {90, -0.70710677f, -0.70710677f},
                          {-90, 0.70710677f, 0.70710677f}, {180, 0.70710677f, -0.70710677f}};
    for (const Case& c : cases) {
        const Vector3 direction = HGShadowDirection(c.angle);
        // A tolerance is needed because the degree conversion is rounded, so the cosine of a
        // quarter turn is not exactly 0; z is a constant 0 and can be compared exactly.
        EXPECT_NEAR(direction.getX(), c.x, 1e-5f) << c.angle;
        EXPECT_NEAR(direction.getY(), c.y, 1e-5f) << c.angle;
        EXPECT_EQ(direction.getZ(), 0.0f) << c.angle;
    }
}

} // namespace
} // namespace qf::app
