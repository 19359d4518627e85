// The outline of a house's rooms or pools: rectangles from the record,
// united by the library, holes found for their outlines, islands lifted out.
#include "house/gen/OutlineGenerator.h"

#include "house/live/HouseTestSupport.h"

#include "vectormath/Matrix4.h"
#include "vectormath/Vector3.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using OutlineGeneratorTest = test::HouseTest;
using Vectormath::Aos::Vector3;

// A polygon written as "(x,y) (x,y) ...", to the hundredth (a turned
// rectangle carries float noise).
void OutlinePolygonText(std::ostringstream& text, const Poly2& polygon)
{
    for (unsigned int i = 0; i < polygon.size(); ++i) {
        // Adding 0.0f turns a negative zero into a plain one: -0.001 rounds to -0, which would
        // print as "-0" and fail the text comparison.
        const auto coordinate = [](float value) { return std::round(value * 100.0f) / 100.0f + 0.0f; };
        text << (i ? " " : "") << "(" << coordinate(polygon[i].getX()) << "," << coordinate(polygon[i].getY()) << ")";
    }
}

// Outlines joined by " / ", each followed by its holes after " | ", so a
// failing case prints the whole result.
std::string OutlineText(const std::vector<Poly2>& outlines)
{
    std::ostringstream text;
    for (size_t i = 0; i < outlines.size(); ++i) {
        // The separator goes in front of every outline but the first, so an empty list gives an
        // empty string, which is what the cases without ground-storey rooms expect.
        text << (i ? " / " : "");
        OutlinePolygonText(text, outlines[i]);
        for (const Poly2& hole : outlines[i].m_Holes) {
            text << " | ";
            OutlinePolygonText(text, hole);
            // Holes of holes are lifted out as outlines of their own.
            EXPECT_TRUE(hole.m_Holes.empty());
        }
    }
    return text.str();
}

// Twice the signed area: positive for a counter-clockwise polygon.
float OutlineTwiceArea(const Poly2& polygon)
{
    // Sums the cross products of neighbouring corners; the index wraps so that the last corner
    // pairs with the first. The square (0,0) (2,0) (2,2) (0,2) gives 0 + 4 + 4 + 0 = 8, twice its
    // area of 4, and the same corners in reverse order give -8.
    float area = 0.0f;
    for (unsigned int i = 0; i < polygon.size(); ++i) {
        const Vector3 a = polygon[i];
        const Vector3 b = polygon[(i + 1) % polygon.size()];
        area += a.getX() * b.getY() - b.getX() * a.getY();
    }
    return area;
}

// The rooms of a plan drawn in rows (plan y grows downward, one character a
// tile): every letter is one room, the rectangle around its tiles; capitals
// stand on storey 0, small letters on storey 1; '.' is open ground.
std::vector<Footprint> PlanRooms(const std::vector<std::string>& plan)
{
    std::vector<Footprint> rooms;
    // Rooms come out in letter order, capitals first, wherever they stand in the plan. The range
    // also runs over the punctuation between 'Z' and 'a', which the isalpha test drops.
    for (char letter = 'A'; letter <= 'z'; ++letter) {
        if (!std::isalpha(static_cast<unsigned char>(letter)))
            continue;
        // The box starts inside out, so the first tile found sets all four bounds; x1 still at -1
        // afterwards means the plan has no such letter.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (int y = 0; y < int(plan.size()); ++y)
            for (int x = 0; x < int(plan[y].size()); ++x)
                if (plan[y][x] == letter) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0)
            continue;
        const int storey = std::isupper(static_cast<unsigned char>(letter)) ? 0 : 1;
        // The bounds are inclusive, hence the + 1. In "overlapping rooms" A is seen at x 0 to 2
        // and y 0 to 2, giving a 3 x 3 room at (0, 0) that also covers the tiles drawn as B, which
        // is how a plan expresses an overlap.
        rooms.push_back(Footprint(storey, x0, y0, x1 - x0 + 1, y1 - y0 + 1));
    }
    return rooms;
}

TEST_F(OutlineGeneratorTest, PlansUniteIntoOutlinesWithTheirHoles)
{
    struct Case {
        const char* name;
        std::vector<std::string> plan;
        bool expand;
        int rotation;
        const char* outlines;
    };
    // The text is compared exactly, so each expectation also fixes the order of the outlines and
    // the corner each one starts from, not just its shape.
    const Case cases[] = {
        {"one room passes unchanged", {"......", "......", "......", "......", "......", "..AAAA", "..AAAA", "..AAAA"},
         false, 0, "(2,5) (6,5) (6,8) (2,8)"},
        {"one room with eaves", {"......", "......", "......", "......", "......", "..AAAA", "..AAAA", "..AAAA"}, true,
         0, "(1.5,4.5) (6.5,4.5) (6.5,8.5) (1.5,8.5)"},
        {"one room turned by 90 degrees", {"......", "......", "......", "......", "......", "..AAAA", "..AAAA", "..AAAA"},
         false, 90, "(-8,2) (-5,2) (-5,6) (-8,6)"},
        {"two rooms sharing a wall", {"AAABB", "AAABB"}, false, 0, "(0,0) (5,0) (5,2) (0,2)"},
        {"two rooms sharing a wall, with eaves", {"AAABB", "AAABB"}, true, 0,
         "(-0.5,-0.5) (5.5,-0.5) (5.5,2.5) (-0.5,2.5)"},
        {"an L of two rooms", {"AAAAB..", "AAAAB..", "AAAAB..", "AAAAB..", "....BBB", "....BBB"}, false, 0,
         "(7,6) (4,6) (4,4) (0,4) (0,0) (7,0)"},
        {"overlapping rooms", {"AAA.", "ABBB", "ABBB", ".BBB"}, false, 0,
         "(3,1) (4,1) (4,4) (1,4) (1,3) (0,3) (0,0) (3,0)"},
        {"four rooms round a courtyard", {"AAB", "D.B", "DCC"}, false, 0,
         "(0,0) (3,0) (3,3) (0,3) | (2,2) (2,1) (1,1) (1,2)"},
        {"an island in the courtyard", {"AAAAA", "D...B", "D.E.B", "D...B", "CCCCC"}, false, 0,
         "(5,5) (0,5) (0,0) (5,0) | (1,1) (1,4) (4,4) (4,1) / (3,3) (2,3) (2,2) (3,2)"},
        {"a gap of one tile keeps two outlines", {"AA...", "AA.BB", "...BB"}, false, 0,
         "(5,3) (3,3) (3,1) (5,1) / (2,2) (0,2) (0,0) (2,0)"},
        {"rooms meeting at one corner", {"A.", ".B"}, false, 0, "(2,2) (1,2) (1,1) (2,1) / (1,1) (0,1) (0,0) (1,0)"},
        {"a room on storey 1 is left out", {"AAbb", "AAbb"}, false, 0, "(0,0) (2,0) (2,2) (0,2)"},
        {"only rooms on storey 1", {"aa"}, false, 0, ""},
        {"no room", {}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HouseRecord> record = NewRecord();
        // The expected turn is the town rotation less 90 degrees. With rotation 90 the record
        // holds 180, and corners (2,5) and (6,8) turn to (-5,2) and (-8,6), so the box runs from
        // (-8,2) to (-5,6). Cases with rotation 0 pass false for turning below.
        record->SetTownRot(c.rotation + 90);
        for (const Footprint& room : PlanRooms(c.plan))
            AddRoom(record, room);
        const OutlineGenerator generator(record, c.expand, c.rotation != 0, true);
        EXPECT_EQ(OutlineText(generator.m_Outlines), c.outlines);
        // Outlines turn counter-clockwise, their holes clockwise.
        for (const Poly2& outline : generator.m_Outlines) {
            EXPECT_GT(OutlineTwiceArea(outline), 0.0f);
            for (const Poly2& hole : outline.m_Holes)
                EXPECT_LT(OutlineTwiceArea(hole), 0.0f);
        }
    }
}

TEST_F(OutlineGeneratorTest, PoolsAreUnitedOnlyWhenAskedInsteadOfRooms)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    AddRoom(record, Footprint(0, 0, 0, 2, 2));
    // The two pools share the edge at x = 7, so they must merge into one outline from x = 5 to 8.
    record->AddPool(Footprint(0, 5, 0, 2, 3), 0.0f, Symbol(), Symbol(), Symbol());
    record->AddPool(Footprint(0, 7, 0, 1, 3), 0.0f, Symbol(), Symbol(), Symbol());

    // The record holds a room and pools at once; the last argument picks which of them is
    // outlined, and the other kind must not appear in the result.
    EXPECT_EQ(OutlineText(OutlineGenerator(record, false, false, true).m_Outlines), "(0,0) (2,0) (2,2) (0,2)");
    EXPECT_EQ(OutlineText(OutlineGenerator(record, false, false, false).m_Outlines), "(5,0) (8,0) (8,3) (5,3)");
    EXPECT_TRUE(OutlineGenerator(nullptr, false, false, true).m_Outlines.empty());
}

TEST(OutlineGenerator, TheLibrarySeesTenthsOfATileAndALoneRectangleSkipsIt)
{
    // Without a record the generator starts empty, so the quads added by hand are its only input.
    OutlineGenerator generator(nullptr, false, false, true);
    Vector3 first(0.0f, 0.0f, 0.0f);
    Vector3 second(1.05f, 1.0f, 0.0f);
    generator.AddQuad(first, second, Vectormath::Aos::Matrix4::identity(), false, false);
    generator.Generate();
    EXPECT_EQ(OutlineText(generator.m_Outlines), "(0,0) (1.05,0) (1.05,1) (0,1)");

    // Through the library 1.05 becomes 10 tenths: cut toward zero.
    Vector3 third(3.0f, 0.0f, 0.0f);
    Vector3 fourth(4.0f, 1.0f, 0.0f);
    generator.AddQuad(third, fourth, Vectormath::Aos::Matrix4::identity(), false, false);
    // The first quad is still held, so this run has two and no longer takes the lone-rectangle
    // path. The outlines are replaced rather than appended: the first one now ends at 1 instead of
    // 1.05.
    generator.Generate();
    EXPECT_EQ(OutlineText(generator.m_Outlines), "(1,1) (0,1) (0,0) (1,0) / (4,1) (3,1) (3,0) (4,0)");

    // A tenth stored as a float just below it (0.7 is 0.69999999) keeps
    // its tenths.
    OutlineGenerator tenths(nullptr, false, false, true);
    // Two separate rectangles are needed here, since one alone would pass unchanged and never be
    // converted to tenths.
    for (const auto& [x0, x1] : {std::pair{0.0f, 0.7f}, {2.3f, 3.0f}}) {
        Vector3 low(x0, 0.0f, 0.0f);
        Vector3 high(x1, 1.0f, 0.0f);
        tenths.AddQuad(low, high, Vectormath::Aos::Matrix4::identity(), false, false);
    }
    tenths.Generate();
    EXPECT_EQ(OutlineText(tenths.m_Outlines), "(0.7,1) (0,1) (0,0) (0.7,0) / (3,1) (2.3,1) (2.3,0) (3,0)");
}

TEST(OutlineGenerator, TurningRewritesTheCornersAsMinimumAndMaximum)
{
    OutlineGenerator generator(nullptr, false, false, true);
    Vector3 first(1.0f, 2.0f, 0.0f);
    Vector3 second(3.0f, 5.0f, 0.0f);
    // A half turn about z.
    generator.AddQuad(first, second, Vectormath::Aos::Matrix4::rotationZ(3.14159265f), true, true);
    // The half turn takes (1,2) to (-1,-2) and (3,5) to (-3,-5), which swaps the roles of the
    // corners: the minimum (-3,-5) must land in the first argument and the maximum (-1,-2) in the
    // second.
    EXPECT_NEAR(first.getX(), -3.0f, 1e-5f);
    EXPECT_NEAR(first.getY(), -5.0f, 1e-5f);
    EXPECT_NEAR(second.getX(), -1.0f, 1e-5f);
    EXPECT_NEAR(second.getY(), -2.0f, 1e-5f);
    ASSERT_EQ(generator.m_Quads.size(), 1u);
    // The stored quad is half a tile larger on each side, while the corners handed back above stay
    // without the eaves.
    EXPECT_EQ(OutlineText({generator.m_Quads[0]}), "(-3.5,-5.5) (-0.5,-5.5) (-0.5,-1.5) (-3.5,-1.5)");
}

TEST_F(OutlineGeneratorTest, RoomsWithoutTilesAreSkipped)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    // A width of zero and, in the next room, a negative depth both leave no tiles; the third room
    // shows that a negative position is still valid.
    AddRoom(record, Footprint(0, 0, 0, 0, 3));
    AddRoom(record, Footprint(0, 5, 5, 2, -1));
    AddRoom(record, Footprint(0, -3, -2, 1, 1));
    const OutlineGenerator generator(record, false, false, true);
    // Counting the quads shows that the empty rooms are dropped before the union, not merely lost
    // in it.
    EXPECT_EQ(generator.m_Quads.size(), 1u);
    EXPECT_EQ(OutlineText(generator.m_Outlines), "(-3,-2) (-2,-2) (-2,-1) (-3,-1)");
}

TEST_F(OutlineGeneratorTest, RoomsAtTheEdgeOfTheIntegerRangeDoNotWrap)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    // The far edge is 2147483600 + 2147483647 = 4294967247; in 32 bits that would wrap to -49.
    AddRoom(record, Footprint(0, 2147483600, 0, 2147483647, 1));
    AddRoom(record, Footprint(0, 0, 0, 1, 1));
    const OutlineGenerator generator(record, false, false, true);
    ASSERT_EQ(generator.m_Outlines.size(), 2u);
    // The far room ends beyond the 32-bit range instead of wrapping below 0.
    float farthest = 0.0f;
    for (const Poly2& outline : generator.m_Outlines)
        for (unsigned int i = 0; i < outline.size(); ++i)
            farthest = std::max(farthest, outline[i].getX());
    // The bound lies above the largest 32-bit signed value and just below the true edge, leaving
    // room for float rounding.
    EXPECT_GT(farthest, 4.0e9f);
}

} // namespace
} // namespace qf::app
