// The attribute layer: tiles centred on (0, 0), the keep-and-set rule, reads
// of 0x78 outside and writes there ignored, rectangles clipped at the edge.
#include "worldgrid/AttributeLayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qf::app {
namespace {

// Drives AttributeLayer through its public calls only: each test builds a small layer, writes
// words by single tile or by rectangle, and reads them back through GetAttributes or the raw
// cells. Most checks run from case tables, and the streamed coordinates or masks tell which row
// failed. The two limits stand for the farthest tiles a caller can name, where adding a half size
// or a width would overflow 32 bits.
constexpr int32_t kLayerIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kLayerIntMin = std::numeric_limits<int32_t>::min();

TEST(AttributeLayer, TilesAreCentredOnTheOrigin)
{
    AttributeLayer layer(64, 32, 0);
    EXPECT_EQ(layer.GetHalfWidth(), 32);
    EXPECT_EQ(layer.GetHalfHeight(), 16);
    // Both ends of each axis are probed: with 64 columns the half width is 32, so x runs from -32
    // to 31, and 32 and -33 are the first tiles outside.
    struct Case {
        int32_t x, z;
        bool inside;
    } cases[] = {
        {31, 15, true}, {-32, -16, true}, {0, 0, true}, {32, 0, false}, {0, 16, false}, {-33, 0, false},
        {0, -17, false}, {kLayerIntMax, kLayerIntMax, false}, {kLayerIntMin, kLayerIntMin, false},
    };
    for (const Case& c : cases) {
        // An outside write must leave no trace, so the read after it still gives 0x78. The inside
        // writes stay in the layer for the cell checks after the loop.
        layer.SetAttributes(c.x, c.z, 0, 0x5);
        EXPECT_EQ(layer.Contains(c.x, c.z), c.inside) << c.x << "," << c.z;
        EXPECT_EQ(layer.GetAttributes(c.x, c.z), c.inside ? 0x5u : 0x78u) << c.x << "," << c.z;
    }
    // (-32, -16) is the first cell, (31, 15) the last.
    EXPECT_EQ(layer.GetCells()[0], 0x5u);
    EXPECT_EQ(layer.GetCells()[64 * 32 - 1], 0x5u);
    // Cells run row by row: tile (0, 0) is column 0 + 32 of row 0 + 16, index 32 + 64 * 16 = 1056.
    EXPECT_EQ(layer.GetCells()[32 + 64 * 16], 0x5u);

    // An odd size puts the extra tile on the positive side.
    AttributeLayer odd(3, 3, 7);
    EXPECT_TRUE(odd.Contains(-1, -1));
    EXPECT_TRUE(odd.Contains(1, 1));
    EXPECT_FALSE(odd.Contains(2, 0));
    EXPECT_EQ(odd.GetAttributes(1, 1), 7u);

    // A layer without tiles holds nothing.
    AttributeLayer empty(0, 5, 1);
    EXPECT_FALSE(empty.Contains(0, 0));
    EXPECT_EQ(empty.GetAttributes(0, 0), 0x78u);
    // Nothing is expected of these two calls except that they return, since there is no cell to
    // write.
    empty.PaintAttributes(-10, -10, 20, 20, 0, 1);
    empty.PaintAll(0, 1);
}

TEST(AttributeLayer, WordsFollowKeepAndSet)
{
    // The new word is (before & keep) | set: 0xABCD without bit 0x800 is 0xA3CD, whose lowest bit
    // was already set.
    struct Case {
        uint32_t before, keep, set, after;
    } cases[] = {
        {0xABCD, 0, 0, 0},                 // cleared
        {0xABCD, 0xFFFFFFFF, 0, 0xABCD},   // unchanged
        {0xABCD, 0xFFFFFFFF, 0x10000, 0x1ABCD},
        {0xABCD, ~0x800u, 0x1, 0xA3CD},
        {0xABCD, 0, 0x78, 0x78},
        {0x1FF000 | 0x81, 0x1FF000, 0x800, 0x1FF800},
    };
    for (const Case& c : cases) {
        AttributeLayer layer(2, 2, c.before);
        layer.SetAttributes(0, 0, c.keep, c.set);
        EXPECT_EQ(layer.GetAttributes(0, 0), c.after) << std::hex << c.before << " " << c.keep << " " << c.set;
        // The neighbour must still hold its old word, which shows that SetAttributes touched one
        // cell; PaintAll then brings it to the same result.
        EXPECT_EQ(layer.GetAttributes(-1, -1), c.before);
        layer.PaintAll(c.keep, c.set);
        EXPECT_EQ(layer.GetAttributes(-1, -1), c.after);
    }
    AttributeLayer layer(4, 4, 9);
    // Clear replaces the word: mixing 3 into the old 9 would give 0xB.
    layer.Clear(3);
    for (int32_t x = -2; x < 2; ++x)
        for (int32_t z = -2; z < 2; ++z)
            EXPECT_EQ(layer.GetAttributes(x, z), 3u);
}

TEST(AttributeLayer, RectanglesPaintOnlyTheirTilesInsideTheLayer)
{
    // The far edges are exclusive: x = 1, z = -5, 10 by 4 covers rows -5 to -2 and columns 1 to
    // 10, which leaves one tile, (1, -2).
    struct Case {
        int32_t x, z, width, depth;
        const char* painted; // rows z = -2..1, columns x = -2..1
    } cases[] = {
        {-1, -1, 2, 1, "....|.##.|....|...."},
        {0, 0, 0, 3, "....|....|....|...."},
        {0, 0, 3, 0, "....|....|....|...."},
        {0, 0, -1, 2, "....|....|....|...."},
        // Over the edge: only the tiles inside.
        {1, -5, 10, 4, "...#|....|....|...."},
        {-3, 1, 2, 8, "....|....|....|#..."},
        {-100, -100, 200, 200, "####|####|####|####"},
        {kLayerIntMax, kLayerIntMax, kLayerIntMax, kLayerIntMax, "....|....|....|...."},
        // The widest rectangle from the smallest tile ends just before -1.
        {kLayerIntMin, kLayerIntMin, kLayerIntMax, kLayerIntMax, "#...|....|....|...."},
    };
    for (const Case& c : cases) {
        AttributeLayer layer(4, 4, 0x10);
        layer.PaintAttributes(c.x, c.z, c.width, c.depth, 0x10, 0x1);
        std::string grid;
        for (int32_t z = -2; z < 2; ++z) {
            if (z > -2)
                grid += '|';
            for (int32_t x = -2; x < 2; ++x) {
                const uint32_t word = layer.GetAttributes(x, z);
                // A painted tile is (0x10 & 0x10) | 0x1 = 0x11; a '?' exposes a word that is
                // neither old nor painted.
                grid += word == 0x11 ? '#' : (word == 0x10 ? '.' : '?');
            }
        }
        EXPECT_EQ(grid, c.painted) << c.x << "," << c.z << " " << c.width << "x" << c.depth;
    }
}

} // namespace
} // namespace qf::app
