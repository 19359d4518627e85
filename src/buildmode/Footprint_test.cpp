// The footprint's derived rectangles, its world centre, its random start and
// the walk over its tiles.
#include "buildmode/Footprint.h"

#include "game/Random.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace qf::app {
namespace {

// A footprint of `levels` storeys (two unless given).
Footprint TwoStoreys(int32_t floor, int32_t x, int32_t z, int32_t width, int32_t depth, int32_t levels = 2)
{
    // The constructor sets one storey, so the count is set afterwards. It is not checked: 0 gives
    // a footprint without storeys, which the tests below use.
    Footprint footprint(floor, x, z, width, depth);
    footprint.m_FloorCount = levels;
    return footprint;
}

TEST(Footprint, DerivedRectangles)
{
    // Equality compares all six fields, and the expected footprints are built with one storey, so
    // each case checks the storey count too. Insetting x 2, z 3, 4 x 5 by 1 moves the corner to
    // (3, 4) and takes 2 off each size, giving 2 x 3; a width of 3 inset by 2 becomes -1.
    struct Case {
        const char* what;
        Footprint got;
        Footprint expected;
    } cases[] = {
        { "level +1 of two storeys", TwoStoreys(0, 2, 3, 4, 5).GetLevelFootprint(1), Footprint(1, 2, 3, 4, 5) },
        { "level -1", Footprint(0, 2, 3, 4, 5).GetLevelFootprint(-1), Footprint(-1, 2, 3, 4, 5) },
        { "inset 1 keeps the first storey only", TwoStoreys(1, 2, 3, 4, 5).GetInset(1), Footprint(1, 3, 4, 2, 3) },
        { "expanded keeps the first storey only", TwoStoreys(1, 2, 3, 4, 5).GetExpanded(1), Footprint(1, 1, 2, 6, 7) },
        { "inset by more than half the width", Footprint(0, 0, 0, 3, 9).GetInset(2), Footprint(0, 2, 2, -1, 5) },
        { "from a rectangle", Footprint(2, BaseRectangle<int>{ -4, 6, 3, 1 }), Footprint(2, -4, 6, 3, 1) },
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
    // The corner is the tile minus size / 2. Size 4 around 10 starts at 8 and ends at 11, two
    // tiles before and one after; size -3 halves to -1, so the corner moves from 0 to 1.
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
        {"4 around (10, 10) covers 8 to 11", Footprint::CreateCentered(Tile(10, 10, 0), 4), Footprint(0, 8, 8, 4, 4)},
        {"halves truncate toward zero", Footprint::CreateCentered(Tile(0, 0, 0), -3), Footprint(0, 1, 1, -3, -3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, c.expected) << c.what;

    // Resetting the rectangle keeps the storeys.
    Footprint rect = TwoStoreys(1, 2, 3, 4, 5);
    // Only the corner and the sizes are replaced. The first storey 1 and the count of 2 must
    // survive, which is why the expected footprint has its count set by hand.
    rect.ResetRect(BaseRectangle<int>{ -3, 7, 10, 2 });
    Footprint expected(1, -3, 7, 10, 2);
    expected.m_FloorCount = 2;
    EXPECT_EQ(rect, expected);
}

TEST(Footprint, CentreInWorldSpaceStandsOnTheViewedStoreyItCovers)
{
    const std::optional<int32_t> noWorld;
    // The expected numbers follow from 32 units per tile and 96 per storey. For x 2, z 3, 2 x 3 on
    // storey 1: x = (2 + 1) * 32 = 96, z = (3 + 1.5) * 32 = 144, y = 96. Storeys 1 to 3 viewed
    // from 5 clamp to 1 + 3 - 1 = 3, so y = 288.
    struct Case {
        const char* what;
        Footprint footprint;
        std::optional<int32_t> viewed;
        float x, y, z;
    } cases[] = {
        { "one tile, no world", Footprint(0, 0, 0, 1, 1), noWorld, 16.0f, 0.0f, 16.0f },
        { "storey 1, no world", Footprint(1, 2, 3, 2, 3), noWorld, 96.0f, 96.0f, 144.0f },
        { "negative tiles", Footprint(0, -2, -1, 1, 2), noWorld, -48.0f, 0.0f, 0.0f },
        { "the far end of the grid", Footprint(0, 2147483647, 0, 1, 1), noWorld, 68719476736.0f, 0.0f, 16.0f },
        { "storey 1 while 0 is viewed", Footprint(1, 0, 0, 1, 1), 0, 16.0f, 96.0f, 16.0f },
        { "storey 1 while 2 is viewed", Footprint(1, 0, 0, 1, 1), 2, 16.0f, 96.0f, 16.0f },
        { "storeys 1 to 3 while 2 is viewed", TwoStoreys(1, 0, 0, 1, 1, 3), 2, 16.0f, 192.0f, 16.0f },
        { "storeys 1 to 3 while 5 is viewed", TwoStoreys(1, 0, 0, 1, 1, 3), 5, 16.0f, 288.0f, 16.0f },
        { "storeys 1 to 3 while 0 is viewed", TwoStoreys(1, 0, 0, 1, 1, 3), 0, 16.0f, 96.0f, 16.0f },
        { "no storeys while 3 is viewed", TwoStoreys(1, 0, 0, 1, 1, 0), 3, 16.0f, 96.0f, 16.0f },
    };
    TestAppEngine engine;
    for (const Case& c : cases) {
        RecordingSceneGame scene;
        // An empty value stands for a scene without a world; the centre then falls back to the
        // footprint's first storey.
        scene.m_ViewedFloor = c.viewed;
        engine.SetSceneGame(&scene);
        const Vectormath::Aos::Point3 centre = c.footprint.GetCenterInWorldSpace();
        EXPECT_FLOAT_EQ(centre.getX(), c.x) << c.what;
        EXPECT_FLOAT_EQ(centre.getY(), c.y) << c.what;
        EXPECT_FLOAT_EQ(centre.getZ(), c.z) << c.what;
        // The scene lives for one round only, so the engine must let go of its pointer before the
        // scene is destroyed.
        engine.SetSceneGame(nullptr);
    }
}

// Takes the iterator by value, so the caller's own stays where it was and can be checked or walked
// again.
std::vector<Tile> Walk(Footprint::TileIterator it)
{
    std::vector<Tile> tiles;
    for (; !it.IsDone(); ++it)
        tiles.push_back(*it);
    return tiles;
}

TEST(Footprint, RandomStartLiesOnTheFirstStoreyAndWalksOnToTheEnd)
{
    // A fixed seed makes the draws below the same on every run, so the check that each start turns
    // up does not pass or fail by chance.
    Random::Seed(46);
    const Footprint footprint = TwoStoreys(3, 10, 20, 3, 2);
    const std::vector<Tile> whole = Walk(Footprint::TileIterator(footprint, Tile::Zero));
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int i = 0; i < 200; ++i) {
        const Footprint::TileIterator start = footprint.GetRandomStart();
        const Tile offset = start.GetOffset();
        ASSERT_GE(offset.m_X, 0);
        ASSERT_LT(offset.m_X, 3);
        ASSERT_GE(offset.m_Z, 0);
        ASSERT_LT(offset.m_Z, 2);
        // Offsets count from the footprint's first tile, so 0 here means storey 3 in the world.
        ASSERT_EQ(offset.m_Floor, 0);
        seen.insert({ offset.m_X, offset.m_Z });
        // The rest of the walk is the whole walk's tail: nothing before the
        // start comes back.
        const std::vector<Tile> rest = Walk(start);
        ASSERT_FALSE(rest.empty());
        // Compares from the back, so `rest` has to match the end of `whole`. Of the 12 tiles, a
        // start at column 1, row 0 skips 2 and leaves 10. A start on the first storey leaves at
        // least 7 and at most 12, so the comparison stays inside `whole`.
        ASSERT_TRUE(std::equal(rest.rbegin(), rest.rend(), whole.rbegin()));
    }
    // 3 columns by 2 rows give 6 possible starts, and all must have been drawn; a start stuck in
    // one row or column would fail here.
    EXPECT_EQ(seen.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*Footprint(1, 7, 8, 1, 1).GetRandomStart(), Tile(7, 8, 1));
    // With a width of 0 the empty check comes before the random draw, so no number is asked for
    // from an empty range.
    EXPECT_TRUE(Footprint(0, 5, 5, 0, 4).GetRandomStart().IsDone());
}

TEST(Footprint, TileIteratorWalksRowsThenColumnsThenStoreysAndNeverWraps)
{
    // Tiles are listed as x, z, storey, with z changing fastest. Starting at offset (1, 1, 0) in a
    // 2 x 2 x 2 footprint passes over the first 3 tiles and leaves 5, and the second storey starts
    // again at its first tile.
    struct Case {
        const char* what;
        Footprint footprint;
        Tile start;
        std::vector<Tile> tiles;
    } cases[] = {
        { "2 x 3 from its first tile", Footprint(0, 10, 20, 2, 3), Tile::Zero,
          { { 10, 20, 0 }, { 10, 21, 0 }, { 10, 22, 0 }, { 11, 20, 0 }, { 11, 21, 0 }, { 11, 22, 0 } } },
        { "two storeys", TwoStoreys(1, 4, 7, 2, 2), Tile::Zero,
          { { 4, 7, 1 }, { 4, 8, 1 }, { 5, 7, 1 }, { 5, 8, 1 }, { 4, 7, 2 }, { 4, 8, 2 }, { 5, 7, 2 }, { 5, 8, 2 } } },
        { "from the middle to the end", TwoStoreys(1, 4, 7, 2, 2), Tile(1, 1, 0),
          { { 5, 8, 1 }, { 4, 7, 2 }, { 4, 8, 2 }, { 5, 7, 2 }, { 5, 8, 2 } } },
        { "from the last tile", Footprint(0, 10, 20, 2, 3), Tile(1, 2, 0), { { 11, 22, 0 } } },
        { "a start outside the columns", Footprint(0, 10, 20, 2, 3), Tile(2, 0, 0), {} },
        { "a start before the rows", Footprint(0, 10, 20, 2, 3), Tile(0, -1, 0), {} },
        { "a start above the storeys", Footprint(0, 10, 20, 2, 3), Tile(0, 0, 1), {} },
        { "no columns", Footprint(0, 1, 1, 0, 3), Tile::Zero, {} },
        { "negative rows", Footprint(0, 1, 1, 3, -1), Tile::Zero, {} },
        { "an inset past the middle", TwoStoreys(0, 0, 0, 1, 1).GetInset(1), Tile::Zero, {} },
        { "no storeys", TwoStoreys(0, 0, 0, 2, 2, 0), Tile::Zero, {} },
        { "the empty footprint", Footprint::Empty, Tile::Zero, {} },
    };
    for (const Case& c : cases) {
        Footprint::TileIterator it(c.footprint, c.start);
        EXPECT_EQ(Walk(it), c.tiles) << c.what;
        if (c.tiles.empty()) {
            // Walk advanced a copy, so `it` is still as constructed. An unusable start puts the
            // level at the storey count, which makes the iterator done before any step.
            EXPECT_EQ(*it, Tile::NotSet) << c.what;
            // Stepping a finished walk changes nothing, so a caller that goes one step too far
            // does not start it again.
            ++it;
            EXPECT_TRUE(it.IsDone()) << c.what;
        }
    }
}

TEST(Footprint, EmptyFootprintLiesOnNoStorey)
{
    EXPECT_EQ(Footprint::Empty.m_X, 2147483647);
    EXPECT_EQ(Footprint::Empty.m_Z, 2147483647);
    EXPECT_EQ(Footprint::Empty.m_Floor, 2147483647);
    EXPECT_EQ(Footprint::Empty.m_Width, 0);
    EXPECT_EQ(Footprint::Empty.m_Depth, 0);
    // The storey count is 1, as the constructor sets it; the footprint is empty because its width
    // and depth are 0.
    EXPECT_EQ(Footprint::Empty.m_FloorCount, 1);
    EXPECT_TRUE(Footprint::Empty.IsEmpty());
}

} // namespace
} // namespace qf::app
