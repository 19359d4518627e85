// The footprint's derived rectangles, its world centre, its random start and
// the walk over its tiles.
#include "buildmode/Footprint.h"

#include "game/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace qf::app {
namespace {

Footprint TwoStoreys(int32_t floor, int32_t x, int32_t z, int32_t width, int32_t depth)
{
    Footprint footprint(floor, x, z, width, depth);
    footprint.m_FloorCount = 2;
    return footprint;
}

TEST(Footprint, DerivedRectangles)
{
    struct Case {
        const char* what;
        Footprint got;
        Footprint expected;
    } cases[] = {
        { "level +1 of two storeys", TwoStoreys(0, 2, 3, 4, 5).GetLevelFootprint(1), Footprint(1, 2, 3, 4, 5) },
        { "level -1", Footprint(0, 2, 3, 4, 5).GetLevelFootprint(-1), Footprint(-1, 2, 3, 4, 5) },
        { "inset 1 keeps the storeys", TwoStoreys(1, 2, 3, 4, 5).GetInset(1), TwoStoreys(1, 3, 4, 2, 3) },
        { "inset past the middle holds no tile", Footprint(0, 0, 0, 1, 1).GetInset(1), Footprint(0, 1, 1, -1, -1) },
        { "expanded by 2", Footprint(0, -1, 4, 3, 1).GetExpanded(2), Footprint(0, -3, 2, 7, 5) },
        { "expanded by 0", Footprint(2, 5, 6, 7, 8).GetExpanded(0), Footprint(2, 5, 6, 7, 8) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_TRUE(Footprint(0, 0, 0, 1, 1).GetInset(1).IsEmpty());
}

TEST(Footprint, CenteredSquaresAndResetRectangles)
{
    struct Case {
        const char* what;
        Footprint made;
        Footprint expected;
    } cases[] = {
        {"6 around (3, 4)", Footprint::CreateCentered(Tile(3, 4, 0), 6), Footprint(0, 0, 1, 6, 6)},
        {"an odd size keeps the tile off centre", Footprint::CreateCentered(Tile(0, 0, 2), 5),
         Footprint(2, -2, -2, 5, 5)},
        {"1 is the tile itself", Footprint::CreateCentered(Tile(-7, 9, 1), 1), Footprint(1, -7, 9, 1, 1)},
        {"0 holds no tile", Footprint::CreateCentered(Tile(5, 5, 0), 0), Footprint(0, 5, 5, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, c.expected) << c.what;

    // Resetting the rectangle keeps the storeys.
    Footprint rect = TwoStoreys(1, 2, 3, 4, 5);
    rect.ResetRect(-3, 7, 10, 2);
    Footprint expected(1, -3, 7, 10, 2);
    expected.m_FloorCount = 2;
    EXPECT_EQ(rect, expected);
}

TEST(Footprint, CentreInWorldSpace)
{
    struct Case {
        Footprint footprint;
        float x, y, z;
    } cases[] = {
        { Footprint(0, 0, 0, 1, 1), 16.0f, 0.0f, 16.0f },
        { Footprint(1, 2, 3, 2, 3), 96.0f, 96.0f, 144.0f },
        { Footprint(0, -2, -1, 1, 2), -48.0f, 0.0f, 0.0f },
        { Footprint(0, 2147483647, 0, 1, 1), 68719476736.0f, 0.0f, 16.0f },
    };
    for (const Case& c : cases) {
        const Vectormath::Aos::Point3 centre = c.footprint.GetCenterInWorldSpace();
        EXPECT_FLOAT_EQ(centre.getX(), c.x);
        EXPECT_FLOAT_EQ(centre.getY(), c.y);
        EXPECT_FLOAT_EQ(centre.getZ(), c.z);
    }
}

TEST(Footprint, RandomStartLiesOnTheFirstStorey)
{
    Random::Seed(46);
    const Footprint footprint = TwoStoreys(3, 10, 20, 3, 2);
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int i = 0; i < 200; ++i) {
        const Tile start = footprint.GetRandomStart();
        ASSERT_GE(start.m_X, 0);
        ASSERT_LT(start.m_X, 3);
        ASSERT_GE(start.m_Z, 0);
        ASSERT_LT(start.m_Z, 2);
        ASSERT_EQ(start.m_Floor, 0);
        seen.insert({ start.m_X, start.m_Z });
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Footprint(0, 5, 5, 0, 4).GetRandomStart(), Tile::Zero);
}

std::vector<Tile> Walk(const Footprint& footprint, const Tile& start)
{
    std::vector<Tile> tiles;
    for (Footprint::TileIterator it(footprint, start); !it.IsDone(); ++it)
        tiles.push_back(*it);
    return tiles;
}

TEST(Footprint, TileIteratorWalksRowsThenStoreysFromTheStartAndWraps)
{
    const Footprint footprint = TwoStoreys(1, 4, 7, 2, 2);
    const std::vector<Tile> fromOrigin = {
        { 4, 7, 1 }, { 5, 7, 1 }, { 4, 8, 1 }, { 5, 8, 1 }, { 4, 7, 2 }, { 5, 7, 2 }, { 4, 8, 2 }, { 5, 8, 2 },
    };
    EXPECT_EQ(Walk(footprint, Tile::Zero), fromOrigin);
    const std::vector<Tile> fromMiddle = {
        { 5, 8, 1 }, { 4, 7, 2 }, { 5, 7, 2 }, { 4, 8, 2 }, { 5, 8, 2 }, { 4, 7, 1 }, { 5, 7, 1 }, { 4, 8, 1 },
    };
    EXPECT_EQ(Walk(footprint, Tile(1, 1, 0)), fromMiddle);
    // A start outside the rectangle is brought into it: (-1, 3) is (1, 1).
    EXPECT_EQ(Walk(footprint, Tile(-1, 3, 0)), fromMiddle);
}

TEST(Footprint, TileIteratorOfAnEmptyFootprintIsDoneAtOnce)
{
    for (const Footprint& empty : { Footprint(0, 1, 1, 0, 3), Footprint(0, 1, 1, 3, -1), TwoStoreys(0, 0, 0, 1, 1).GetInset(1) }) {
        Footprint::TileIterator it(empty, Tile(0, 0, 0));
        EXPECT_TRUE(it.IsDone());
        EXPECT_EQ(*it, Tile::NotSet);
        ++it;
        EXPECT_TRUE(it.IsDone());
    }
    Footprint none(0, 0, 0, 2, 2);
    none.m_FloorCount = 0;
    EXPECT_TRUE(Walk(none, Tile::Zero).empty());
}

} // namespace
} // namespace qf::app
