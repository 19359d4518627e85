// Plan polygons: corner tests, point inside, hole merging and ear clipping.
#include "house/gen/Poly2.h"
#include "house/gen/PlanPolygonTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// "(x,y) (x,y) ..." of the points, for whole-sequence comparisons.
std::string Text(const std::vector<Vector3>& points)
{
    std::ostringstream text;
    // The stream position is not above zero until something is written, so the first point gets no
    // leading space and an empty list gives an empty string.
    for (const Vector3& p : points)
        text << (text.tellp() > 0 ? " " : "") << "(" << p.getX() << "," << p.getY() << ")";
    return text.str();
}

// Positive when a, b, c run counter-clockwise and zero when they are collinear: (0, 0), (4, 0),
// (0, 3) gives 6.
float SignedArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return 0.5f * ((b.getX() - a.getX()) * (c.getY() - a.getY()) - (b.getY() - a.getY()) * (c.getX() - a.getX()));
}

// An L of six corners, counter-clockwise; its reflex corner is (1, 1).
const Poly2 kL = test::PlanPolygon({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

// The L's edges are 2, 1, 1, 1, 1 and 2 long, which makes the expected perimeter of 8.
TEST(Poly2, PerimeterToNextAndReflexCorners)
{
    const Poly2 square = test::PlanPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FLOAT_EQ(square.Perimeter(), 4.0f);
    EXPECT_FLOAT_EQ(kL.Perimeter(), 8.0f);
    EXPECT_EQ(Poly2().Perimeter(), 0.0f);

    // Corner 3 is the last one, so its next corner wraps to (0, 0) and the direction from (0, 1)
    // points straight down.
    const Vector3 closing = square.ToNext(3);
    EXPECT_FLOAT_EQ(closing.getX(), 0.0f);
    EXPECT_FLOAT_EQ(closing.getY(), -1.0f);

    struct Case {
        const char* what;
        Poly2 polygon;
        std::vector<bool> reflex;
    };
    const Case cases[] = {
        {"unit square", square, {false, false, false, false}},
        {"L", kL, {false, false, false, true, false, false}},
        {"a straight corner is not reflex", test::PlanPolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}}), {false, false, false, false}},
        {"clockwise: every convex corner reads reflex", test::PlanPolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}),
         {true, true, true, true}},
    };
    for (const Case& c : cases)
        for (unsigned int i = 0; i < c.polygon.size(); ++i)
            EXPECT_EQ(c.polygon.Reflex(i), c.reflex[i]) << c.what << " corner " << i;
}

// Holes are held by value, so copying a polygon copies them too; changing the copy's hole corner
// from 4 to 5 must leave the source at 4.
TEST(Poly2, CopyingCopiesHolesDeeply)
{
    Poly2 outline = test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    outline.m_Holes.push_back(test::PlanPolygon({{4, 4}, {6, 4}, {6, 6}, {4, 6}}));
    Poly2 copy = outline;
    copy.m_Holes[0][0] = Vector3(5, 5, 0);
    EXPECT_EQ(outline.m_Holes[0][0].getX(), 4.0f);
}

TEST(Poly2, PointInsideTriangleAndPolygon)
{
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case {
        const char* what;
        Vector3 p;
        bool inside;
    };
    // A point on an edge gives a cross product of zero and passes, while a point on a corner has
    // no direction from that corner and fails.
    const Case triangleCases[] = {
        {"a corner", {0, 0, 0}, false},
        {"another corner", {1, 0, 0}, false},
        {"on an edge", {0.5f, 0, 0}, true},
        {"on the sloped edge", {0.5f, 0.5f, 0}, true},
        {"inside", {0.2f, 0.2f, 0}, true},
        {"outside", {0.8f, 0.8f, 0}, false},
        {"below", {0.5f, -0.1f, 0}, false},
    };
    for (const Case& t : triangleCases) {
        EXPECT_EQ(PointInside(t.p, a, b, c), t.inside) << "triangle: " << t.what;
        // A polygon of three corners uses the same test.
        EXPECT_EQ(PointInside(test::PlanPolygon({{0, 0}, {1, 0}, {0, 1}}), t.p), t.inside) << "3-gon: " << t.what;
    }

    // With six corners the L goes through the crossing count rather than the triangle test. The
    // probe to (1.5, 1.5) crosses the left side and the notch's upright side, two edges, so the
    // point is outside.
    const Case lCases[] = {
        {"in the foot", {1.5f, 0.5f, 0}, true},
        {"in the stem", {0.5f, 1.5f, 0}, true},
        {"in the notch", {1.5f, 1.5f, 0}, false},
        {"left of it", {-1, 0.5f, 0}, false},
        {"right of it", {3, 0.5f, 0}, false},
    };
    for (const Case& t : lCases)
        EXPECT_EQ(PointInside(kL, t.p), t.inside) << "L: " << t.what;
    EXPECT_FALSE(PointInside(Poly2(), Vector3(0, 0, 0)));
}

TEST(Poly2, MergeHoleBridgesFromTheRightmostHoleCorner)
{
    struct Case {
        const char* what;
        Poly2 outline;
        Poly2 hole;
        std::string merged;
    };
    // In the second case the ray from (5, 4) hits the right side, whose end is (10, 10). Reflex
    // corner (7, 6) lies in the triangle (5, 4), (10, 0), (10, 10), so the bridge goes there. In
    // the third case the ray starts at x = 22, right of every outline edge.
    const Case cases[] = {
        {"square with a square hole: the ray's edge ends at the bridge corner",
         test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), test::PlanPolygon({{4, 4}, {6, 4}, {6, 6}, {4, 6}}),
         "(6,4) (4,4) (4,6) (6,6) (6,4) (10,10) (0,10) (0,0) (10,0) (10,10)"},
        {"a reflex corner hides the edge's end: the bridge goes to it",
         test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {7, 6}, {0, 10}}), test::PlanPolygon({{3, 3}, {5, 4}, {4, 5}}),
         "(5,4) (3,3) (4,5) (5,4) (7,6) (0,10) (0,0) (10,0) (10,10) (7,6)"},
        {"a hole outside the outline meets no edge: corner 0", test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
         test::PlanPolygon({{20, 4}, {22, 4}, {22, 6}, {20, 6}}),
         "(22,4) (20,4) (20,6) (22,6) (22,4) (0,0) (10,0) (10,10) (0,10) (0,0)"},
    };
    for (const Case& c : cases) {
        Poly2 out;
        // `out` starts with a hole so that the last check can tell whether `MergeHole` touches the
        // hole list.
        out.m_Holes.push_back(c.hole);
        MergeHole(c.outline, c.hole, out);
        EXPECT_EQ(Text(out.m_Points), c.merged) << c.what;
        EXPECT_EQ(out.size(), c.outline.size() + c.hole.size() + 2) << c.what;
        EXPECT_EQ(out.m_Holes.size(), 1u) << c.what << ": only the points are written";
    }
}

// Each hole adds its four corners and two repeated ones, giving 4 + 6 + 6 = 16. The hole merged
// last is written at the front, so the first point reveals the order of merging.
TEST(Poly2, MergeHolesTakesTheHoleReachingFurthestRightFirst)
{
    Poly2 outline = test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    outline.m_Holes.push_back(test::PlanPolygon({{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
    outline.m_Holes.push_back(test::PlanPolygon({{6, 6}, {8, 6}, {8, 8}, {6, 8}}));
    Poly2 out;
    MergeHoles(outline, out);
    // The right hole was merged into the outline first, so the left hole's
    // bridge now starts the result; every corner plus two per hole.
    EXPECT_EQ(out.size(), 4u + 6u + 6u);
    EXPECT_EQ(Text({out[0]}), "(2,1)");
    EXPECT_TRUE(out.m_Holes.empty());

    // A polygon without holes must come through with the same corners in the same order.
    Poly2 plain;
    MergeHoles(kL, plain);
    EXPECT_EQ(Text(plain.m_Points), Text(kL.m_Points));
}

TEST(Poly2, TriangulateGivesCounterClockwiseTrianglesCoveringThePolygon)
{
    std::vector<Vector3> out;
    Triangulate(test::PlanPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), out);
    // Corner 0 is the first ear, written as previous, corner, next; the three corners left over
    // form the second triangle.
    EXPECT_EQ(Text(out), "(0,1) (0,0) (1,0) (1,0) (1,1) (0,1)");

    Poly2 withHole = test::PlanPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    withHole.m_Holes.push_back(test::PlanPolygon({{4, 4}, {6, 4}, {6, 6}, {4, 6}}));
    struct Case {
        const char* what;
        Poly2 polygon;
        size_t points;
        float area;
    };
    // The point counts follow 3 * (n - 2): the L has 6 corners and gives 12, the holed square 4 +
    // 4 + 2 = 10 and gives 24, the last case 5 and gives 9. The hole takes 4 from an area of 100.
    const Case cases[] = {
        {"L", kL, 12, 3.0f},
        {"triangle", test::PlanPolygon({{0, 0}, {4, 0}, {0, 3}}), 3, 6.0f},
        {"square with a hole", withHole, 24, 96.0f},
        {"collinear corners", test::PlanPolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), 9, 4.0f},
    };
    for (const Case& c : cases) {
        Triangulate(c.polygon, out);
        ASSERT_EQ(out.size(), c.points) << c.what;
        float area = 0.0f;
        // The size assertion above has to come first, because this loop reads three points at a
        // time.
        for (size_t i = 0; i < out.size(); i += 3) {
            const float triangle = SignedArea(out[i], out[i + 1], out[i + 2]);
            // Zero is accepted because a straight corner is not reflex and may be clipped as a
            // flat ear. Checking each sign matters, as the sum alone could hide a reversed
            // triangle behind an oversized one.
            EXPECT_GE(triangle, 0.0f) << c.what << " triangle " << i / 3;
            area += triangle;
        }
        EXPECT_NEAR(area, c.area, 1e-4f) << c.what;
    }
}

TEST(Poly2, TriangulateDropsCornersNoEarCanTake)
{
    struct Case {
        const char* what;
        Poly2 polygon;
        size_t points;
    };
    // Clockwise corners all read as reflex, so the first search finds no ear and four or five
    // corners remain, which is not a whole triangle. Two corners are refused before the search
    // starts.
    const Case cases[] = {
        {"clockwise square: every corner reflex", test::PlanPolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 0},
        {"clockwise pentagon", test::PlanPolygon({{0, 0}, {0, 2}, {1, 3}, {2, 2}, {2, 0}}), 0},
        {"too few corners", test::PlanPolygon({{0, 0}, {1, 0}}), 0},
    };
    // The leftover point shows that `Triangulate` clears old output even when it has nothing to
    // write.
    std::vector<Vector3> out{Vector3(9, 9, 9)};
    for (const Case& c : cases) {
        Triangulate(c.polygon, out);
        EXPECT_EQ(out.size(), c.points) << c.what;
        EXPECT_EQ(out.size() % 3, 0u) << c.what;
    }
}

} // namespace
} // namespace qf::app
