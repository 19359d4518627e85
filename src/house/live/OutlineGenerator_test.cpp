// The outline of a house's rooms: united footprints with their holes, in one
// orientation, start vertex and order whatever the rooms' order.
#include "house/gen/OutlineGenerator.h"

#include "house/live/HouseTestSupport.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using OutlineGeneratorTest = test::HouseTest;

// An outline written as "(x,y) (x,y) ... | hole | hole", outlines joined by
// " / ", so a failing case prints the whole result.
std::string OutlineText(const std::vector<OutlineGenerator::Outline>& outlines)
{
    std::ostringstream text;
    const auto polygon = [&](const OutlineGenerator::Polygon& points) {
        for (size_t i = 0; i < points.size(); ++i)
            text << (i ? " " : "") << "(" << points[i].m_X << "," << points[i].m_Y << ")";
    };
    for (size_t i = 0; i < outlines.size(); ++i) {
        text << (i ? " / " : "");
        polygon(outlines[i].m_Outer);
        for (const OutlineGenerator::Polygon& hole : outlines[i].m_Holes) {
            text << " | ";
            polygon(hole);
        }
    }
    return text.str();
}

TEST_F(OutlineGeneratorTest, RoomFootprintsUniteIntoOrientedOutlinesWithHoles)
{
    struct Case {
        const char* name;
        std::vector<Footprint> rooms;
        const char* outlines;
    };
    const Case cases[] = {
        {"two rooms sharing a whole edge", {Footprint(0, 0, 0, 3, 2), Footprint(0, 3, 0, 2, 2)},
         "(0,0) (5,0) (5,2) (0,2)"},
        {"two rooms sharing part of an edge make an L", {Footprint(0, 0, 0, 4, 4), Footprint(0, 4, 0, 3, 6)},
         "(0,0) (7,0) (7,6) (4,6) (4,4) (0,4)"},
        {"overlapping rooms", {Footprint(0, 0, 0, 3, 3), Footprint(0, 1, 1, 3, 3)},
         "(0,0) (3,0) (3,1) (4,1) (4,4) (1,4) (1,3) (0,3)"},
        {"a ring of rooms around a courtyard",
         {Footprint(0, 0, 0, 2, 1), Footprint(0, 2, 0, 1, 2), Footprint(0, 1, 2, 2, 1), Footprint(0, 0, 1, 1, 2)},
         "(0,0) (3,0) (3,3) (0,3) | (1,1) (1,2) (2,2) (2,1)"},
        {"a room alone in the courtyard is an outline of its own",
         {Footprint(0, 0, 0, 5, 1), Footprint(0, 0, 4, 5, 1), Footprint(0, 0, 1, 1, 3), Footprint(0, 4, 1, 1, 3),
          Footprint(0, 2, 2, 1, 1)},
         "(0,0) (5,0) (5,5) (0,5) | (1,1) (1,4) (4,4) (4,1) / (2,2) (3,2) (3,3) (2,3)"},
        {"a one-tile gap keeps two outlines, the first row first",
         {Footprint(0, 3, 1, 2, 2), Footprint(0, 0, 0, 2, 2)},
         "(0,0) (2,0) (2,2) (0,2) / (3,1) (5,1) (5,3) (3,3)"},
        {"rooms meeting at one corner stay apart", {Footprint(0, 1, 1, 1, 1), Footprint(0, 0, 0, 1, 1)},
         "(0,0) (1,0) (1,1) (0,1) / (1,1) (2,1) (2,2) (1,2)"},
        {"only ground-floor rooms count", {Footprint(0, 0, 0, 2, 2), Footprint(1, 2, 0, 2, 2)},
         "(0,0) (2,0) (2,2) (0,2)"},
        {"rooms without tiles are skipped",
         {Footprint(0, 0, 0, 0, 3), Footprint(0, 5, 5, 2, -1), Footprint(0, -3, -2, 1, 1)},
         "(-3,-2) (-2,-2) (-2,-1) (-3,-1)"},
        {"no room", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HouseRecord> record = NewRecord();
        for (const Footprint& room : c.rooms)
            AddRoom(record, room);
        EXPECT_EQ(OutlineText(OutlineGenerator(record, false, false, true).GetOutlines()), c.outlines);

        // The same rooms the other way round give the same outlines.
        const std::shared_ptr<HouseRecord> reversed = NewRecord();
        for (auto room = c.rooms.rbegin(); room != c.rooms.rend(); ++room)
            AddRoom(reversed, *room);
        EXPECT_EQ(OutlineText(OutlineGenerator(reversed, false, false, true).GetOutlines()), c.outlines);
    }
}

TEST_F(OutlineGeneratorTest, PoolsAreUnitedOnlyWhenAskedInsteadOfRooms)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    AddRoom(record, Footprint(0, 0, 0, 2, 2));
    record->AddPool(Footprint(0, 5, 0, 2, 3), 0.0f, Symbol(), Symbol(), Symbol());
    record->AddPool(Footprint(0, 7, 0, 1, 3), 0.0f, Symbol(), Symbol(), Symbol());

    EXPECT_EQ(OutlineText(OutlineGenerator(record, false, false, true).GetOutlines()), "(0,0) (2,0) (2,2) (0,2)");
    EXPECT_EQ(OutlineText(OutlineGenerator(record, false, false, false).GetOutlines()), "(5,0) (8,0) (8,3) (5,3)");
    EXPECT_TRUE(OutlineGenerator(nullptr, false, false, true).GetOutlines().empty());
}

TEST_F(OutlineGeneratorTest, RoomsAtTheEdgeOfTheIntegerRangeDoNotWrap)
{
    const std::shared_ptr<HouseRecord> record = NewRecord();
    AddRoom(record, Footprint(0, 2147483600, 0, 2147483647, 1));
    AddRoom(record, Footprint(0, 0, 0, 1, 1));
    const OutlineGenerator generator(record, false, false, true);
    const std::vector<OutlineGenerator::Outline>& outlines = generator.GetOutlines();
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines[0].m_Outer.front(), (OutlineGenerator::Point{0.0f, 0.0f}));
    // The far room ends beyond the 32-bit range instead of wrapping below 0.
    EXPECT_GT(outlines[1].m_Outer[1].m_X, 4.0e9f);
}

} // namespace
} // namespace qf::app
