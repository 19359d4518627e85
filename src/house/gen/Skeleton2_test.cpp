// The roof skeleton: the faces of hip roofs over simple outlines, merged
// events, and damaged outlines that must still give a result.
#include "house/gen/Skeleton2.h"
#include "house/gen/PlanPolygonTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

namespace qf::app {
namespace {

using Vectormath::Aos::Vector3;

// Height is left out, so two points that differ only in z read the same. The stream's default six
// significant digits also absorb float noise: a coordinate of 0.9999999 prints as 1, which lets
// the tests compare faces as exact text.
std::string SkeletonText(const Poly2& polygon)
{
    std::ostringstream text;
    for (unsigned int i = 0; i < polygon.size(); ++i)
        text << (i > 0 ? " " : "") << "(" << polygon[i].getX() << "," << polygon[i].getY() << ")";
    return text.str();
}

// Faces are joined in the order of m_Surfaces and each starts at its own corner 0, so a comparison
// with this text pins the face order and the starting corner as well as the shapes.
std::string SkeletonFaces(const Skeleton2& skeleton)
{
    std::string text;
    for (const Poly2& surface : skeleton.m_Surfaces)
        text += (text.empty() ? "" : "; ") + SkeletonText(surface);
    return text;
}

// Half the sum of the cross products of successive corners. The sign tells the winding: (0,0)
// (2,0) (1,1) sums to 2 and gives 1, while the same corners clockwise give -1.
float SkeletonArea(const Poly2& polygon)
{
    float twice = 0.0f;
    for (unsigned int i = 0; i < polygon.size(); ++i) {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[polygon.Next(i)];
        twice += a.getX() * b.getY() - a.getY() * b.getX();
    }
    return 0.5f * twice;
}

TEST(Skeleton2, HipRoofFacesOfSimpleOutlines)
{
    struct Case {
        const char* what;
        Poly2 outline;
        std::string faces;
    };
    // All edges move inward at the same speed, so in the square they meet 1 from each side, at
    // (1,1). In the 4 x 2 case the long sides meet after 1 tile, which leaves a ridge from (1,1)
    // to (3,1). Each face lists its eave, then goes on counter-clockwise, so the bottom face
    // reaches (3,1) before (1,1).
    const Case cases[] = {
        {"square: four triangles meeting at the apex", test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}),
         "(0,0) (2,0) (1,1); (2,0) (2,2) (1,1); (2,2) (0,2) (1,1); (0,2) (0,0) (1,1)"},
        {"4 x 2: two trapezoids along the ridge, two end triangles", test::PlanPolygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}}),
         "(0,0) (4,0) (3,1) (1,1); (4,0) (4,2) (3,1); (4,2) (0,2) (1,1) (3,1); (0,2) (0,0) (1,1)"},
    };
    for (const Case& c : cases) {
        const Skeleton2 skeleton(c.outline, false);
        EXPECT_FALSE(skeleton.m_Failed) << c.what;
        EXPECT_EQ(SkeletonFaces(skeleton), c.faces) << c.what;
    }

    // The apex of the square stands one tile above the eaves.
    const Skeleton2 square(test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), false);
    bool apex = false;
    // Several vertices may share a position; the one that is its own base stands for it. The
    // height has to be read here because the corners of the faces are all at height 0.
    for (const Skeleton2::Vertex* v : square.m_Vertices)
        apex = apex || (v->m_Base == v && Vectormath::Aos::length(v->m_Position - Vector3(1, 1, 1)) < 1e-4f);
    EXPECT_TRUE(apex);
}

// Every outline edge starts exactly one face, in outline order, and the
// faces tile the outline without overlap.
void ExpectOneFacePerEdge(const Poly2& outline, const Skeleton2& skeleton, float area, const char* what)
{
    EXPECT_FALSE(skeleton.m_Failed) << what;
    // A fatal check, since the loop below indexes m_Surfaces by outline edge. It leaves this
    // helper only, so the caller still goes on to its next outline.
    ASSERT_EQ(skeleton.m_Surfaces.size(), outline.size()) << what << ": " << SkeletonFaces(skeleton);
    float total = 0.0f;
    for (unsigned int i = 0; i < outline.size(); ++i) {
        const Poly2& face = skeleton.m_Surfaces[i];
        ASSERT_GE(face.size(), 3u) << what;
        // Both eaves go through the same text form, so rounding noise in a face's corners does not
        // count as a difference.
        EXPECT_EQ(SkeletonText(test::PlanPolygon({{face[0].getX(), face[0].getY()}, {face[1].getX(), face[1].getY()}})),
                  SkeletonText(test::PlanPolygon({{outline[i].getX(), outline[i].getY()},
                             {outline[outline.Next(i)].getX(), outline[outline.Next(i)].getY()}})))
            << what << " face " << i;
        // Each face must wind counter-clockwise. A clockwise one would count as negative in the
        // total and could hide an overlap elsewhere.
        EXPECT_GT(SkeletonArea(face), 0.0f) << what << " face " << i;
        total += SkeletonArea(face);
    }
    EXPECT_NEAR(total, area, 1e-3f) << what << ": " << SkeletonFaces(skeleton);
}

TEST(Skeleton2, EveryEdgeOfAnLShapedOrTurnedOutlineGetsOneFace)
{
    struct Case {
        const char* what;
        Poly2 outline;
        float area;
    };
    // The areas are worked out by hand: the L is 4 x 4 less 2 x 2, so 12; the long foot is 6 x 2
    // plus 2 x 1, so 14; the T is 6 x 2 plus 2 x 2, so 16; the turned square has diagonals of 2,
    // so 2.
    const Case cases[] = {
        {"L", test::PlanPolygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}), 12.0f},
        {"L with a long foot", test::PlanPolygon({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 3}, {0, 3}}), 14.0f},
        {"T", test::PlanPolygon({{0, 0}, {6, 0}, {6, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}), 16.0f},
        {"square turned 45 degrees", test::PlanPolygon({{1, 0}, {2, 1}, {1, 2}, {0, 1}}), 2.0f},
    };
    // The temporary skeleton lives until the call returns, so the helper may hold it by reference.
    for (const Case& c : cases)
        ExpectOneFacePerEdge(c.outline, Skeleton2(c.outline, false), c.area, c.what);
}

TEST(Skeleton2, EventsCloserThanATenthAreHandledAsOne)
{
    // The ends of a 2.05 x 2 rectangle meet 0.05 apart: one event, so four
    // triangles share one apex; at 2.2 x 2 the ridge is kept.
    struct Case {
        float width;
        std::vector<unsigned int> corners;
    };
    // Ridge ends lie 1 in from each short side: at x = 1 and 1.05 for the first width, at 1 and
    // 1.2 for the second. Counts follow the outline edges, so the long sides come first and third
    // and gain a fourth corner when the ridge survives.
    const Case cases[] = {{2.05f, {3, 3, 3, 3}}, {2.2f, {4, 3, 4, 3}}};
    for (const Case& c : cases) {
        const Skeleton2 skeleton(test::PlanPolygon({{0, 0}, {c.width, 0}, {c.width, 2}, {0, 2}}), false);
        EXPECT_FALSE(skeleton.m_Failed) << c.width;
        std::vector<unsigned int> corners;
        for (const Poly2& face : skeleton.m_Surfaces)
            corners.push_back(face.size());
        EXPECT_EQ(corners, c.corners) << c.width << ": " << SkeletonFaces(skeleton);
    }
}

TEST(Skeleton2, HolesTakePartOnlyWhenAsked)
{
    Poly2 courtyard = test::PlanPolygon({{0, 0}, {6, 0}, {6, 6}, {0, 6}});
    // The hole runs clockwise, against the outline, so the roof region lies to the left of its
    // edges too.
    courtyard.m_Holes.push_back(test::PlanPolygon({{2, 2}, {2, 4}, {4, 4}, {4, 2}}));

    const Skeleton2 outer(courtyard, false);
    EXPECT_FALSE(outer.m_Failed);
    EXPECT_EQ(outer.m_Surfaces.size(), 4u);

    const Skeleton2 both(courtyard, true);
    EXPECT_FALSE(both.m_Failed) << SkeletonFaces(both);
    // Four faces rise from the outer edges and four from the edges of the hole.
    EXPECT_EQ(both.m_Surfaces.size(), 8u) << SkeletonFaces(both);
    float area = 0.0f;
    for (const Poly2& face : both.m_Surfaces)
        area += SkeletonArea(face);
    // The faces cover the 6 x 6 square less the 2 x 2 hole: 36 - 4 = 32.
    EXPECT_NEAR(area, 32.0f, 1e-3f) << SkeletonFaces(both);
}

TEST(Skeleton2, DamagedOutlinesGiveAResult)
{
    struct Case {
        const char* what;
        Poly2 outline;
    };
    const Case cases[] = {
        {"empty", Poly2()},
        {"one corner", test::PlanPolygon({{1, 1}})},
        {"two corners", test::PlanPolygon({{0, 0}, {2, 0}})},
        {"all corners on one point", test::PlanPolygon({{1, 1}, {1, 1}, {1, 1}, {1, 1}})},
        {"all corners on one line", test::PlanPolygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}})},
        {"zero-length edge", test::PlanPolygon({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}})},
        {"collinear corner", test::PlanPolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}})},
        {"clockwise", test::PlanPolygon({{0, 0}, {0, 2}, {2, 2}, {2, 0}})},
        {"self-touching corners", test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}})},
        {"bow tie", test::PlanPolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
        {"spike", test::PlanPolygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 6}, {2, 2}, {0, 2}})},
    };
    // Nothing is asked of m_Failed here: the constructor must return, and a face it does trace
    // must stay within 32 corners. An outline that yields no faces passes.
    for (const Case& c : cases) {
        for (const bool withHoles : {false, true}) {
            Poly2 outline = c.outline;
            // The outline serves as its own hole, so with holes on, every edge has an exact double
            // with the same winding, a harder case than the damaged outline alone.
            outline.m_Holes.push_back(c.outline);
            const Skeleton2 skeleton(outline, withHoles);
            for (const Poly2& face : skeleton.m_Surfaces)
                EXPECT_LE(face.size(), 32u) << c.what;
        }
    }
    // A repeated corner is no edge: the roof is that of the outline without it.
    struct Repeat {
        const char* what;
        Poly2 outline;
        std::string faces;
    };
    // In the second case the corner at (0,0.001) would print as 0.001, so the expected text holds
    // only if that near repeat is dropped and not just rounded away.
    const Repeat repeats[] = {
        {"repeated corner", test::PlanPolygon({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}),
         "(0,0) (2,0) (1,1); (2,0) (2,2) (1,1); (2,2) (0,2) (1,1); (0,2) (0,0) (1,1)"},
        {"last corner repeats the first", test::PlanPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0.001f}}),
         "(0,0) (2,0) (1,1); (2,0) (2,2) (1,1); (2,2) (0,2) (1,1); (0,2) (0,0) (1,1)"},
    };
    for (const Repeat& r : repeats) {
        const Skeleton2 skeleton(r.outline, false);
        EXPECT_FALSE(skeleton.m_Failed) << r.what;
        EXPECT_EQ(SkeletonFaces(skeleton), r.faces) << r.what;
    }
    // A straight corner merges its two edges into one face.
    const Skeleton2 straight(test::PlanPolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), false);
    EXPECT_FALSE(straight.m_Failed);
    // The straight corner (1,0) stays in the face, so corners 0 to 1 cover just the first half of
    // this eave. The at() call throws if no face was traced, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(SkeletonText(straight.m_Surfaces.at(0)), "(0,0) (1,0) (2,0) (1,1)");
}

TEST(Skeleton2, AWavefrontThatDoesNotSettleStopsFailedAndKeepsItsTracedFaces)
{
    // A self-crossing outline with a hole across it: its events never run
    // out, so the loop stops after 14 * 14 + 16 of them.
    Poly2 outline = test::PlanPolygon(
        {{3, 0}, {2, 2}, {0, 1}, {0, 2}, {2, 3}, {1, 1}, {0, 2}, {3, 1}, {2, 2}, {1, 2}, {2, 1}});
    // The 3 corners of the hole and the 11 of the outline make the 14 in the limit, which comes to
    // 212 events.
    outline.m_Holes.push_back(test::PlanPolygon({{3, 1}, {1, 1}, {0, 2}}));
    const Skeleton2 skeleton(outline, true);
    EXPECT_TRUE(skeleton.m_Failed);
    // A failed skeleton may still carry faces, so callers cannot take m_Failed to mean that
    // m_Surfaces is empty.
    EXPECT_FALSE(skeleton.m_Surfaces.empty());
}

} // namespace
} // namespace qf::app
