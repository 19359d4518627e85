// Placement order, fullness and clearing of the rectangle packer.
#include "qf/BoxAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Rect = qf::BaseRectangle<int>;

// Runs the packer through tables of requests, then clears and refills an area, then fills one with
// small squares. Steps of a case share one allocator, so each expected slot depends on the
// placements before it. Exact positions can be tested because the packer tries the first
// sub-region before the second and splits by a fixed rule.
struct Step {
    int width;
    int height;
    bool placed;
    Rect expected; // meaningful when placed
};

struct Case {
    const char* name;
    int areaWidth;
    int areaHeight;
    std::vector<Step> steps;
};

// No placement can produce this value, as slots start at 0 or above and have positive sizes;
// finding it afterwards proves that a refused request left `out` alone.
const Rect kUntouched{-7, -7, -7, -7};

TEST(BoxAllocator, PlacesRequestsInOrder)
{
    // In the first case 64x32 leaves 192 across and 224 down, so the area is cut into a 256x32
    // strip and the 256x224 rest. The strip is then cut at x = 64. Later 64 and 128 wide requests
    // continue along the strip, and 256x224 takes the rest whole.
    const std::vector<Case> cases = {
        {"fills a page in four placements", 256, 256,
         {{64, 32, true, {0, 0, 64, 32}},
          {64, 32, true, {64, 0, 64, 32}},
          {256, 224, true, {0, 32, 256, 224}},
          {128, 32, true, {128, 0, 128, 32}},
          {64, 32, false, {}},
          {1, 1, false, {}}}},
        {"exact size uses the root", 256, 256,
         {{256, 256, true, {0, 0, 256, 256}}, {1, 1, false, {}}}},
        {"too wide leaves the area empty", 256, 256,
         {{257, 1, false, {}}, {1, 257, false, {}}, {256, 256, true, {0, 0, 256, 256}}}},
        {"wider leftover splits vertically first", 100, 10,
         {{10, 10, true, {0, 0, 10, 10}}, {90, 10, true, {10, 0, 90, 10}}, {1, 1, false, {}}}},
        {"empty and negative requests are refused", 16, 16,
         {{0, 0, false, {}}, {0, 4, false, {}}, {-1, 4, false, {}}, {4, -1, false, {}},
          {16, 16, true, {0, 0, 16, 16}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qf::BoxAllocator allocator(c.areaWidth, c.areaHeight);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            Rect out = kUntouched;
            EXPECT_EQ(allocator.Alloc(step.width, step.height, out), step.placed);
            EXPECT_EQ(out, step.placed ? step.expected : kUntouched);
        }
    }
}

TEST(BoxAllocator, ClearEmptiesTheWholeArea)
{
    qf::BoxAllocator allocator(256, 256);
    Rect out;
    ASSERT_TRUE(allocator.Alloc(256, 256, out));
    ASSERT_FALSE(allocator.Alloc(1, 1, out));
    allocator.Clear();
    ASSERT_TRUE(allocator.Alloc(64, 32, out));
    EXPECT_EQ(out, (Rect{0, 0, 64, 32}));
    allocator.Clear();
    // Fits only if clearing removed the split made by the 64x32 placement, since a divided region
    // cannot hold the full size.
    ASSERT_TRUE(allocator.Alloc(256, 256, out));
    EXPECT_EQ(out, (Rect{0, 0, 256, 256}));
}

TEST(BoxAllocator, PlacedRectanglesNeverOverlap)
{
    // Many small placements build a deep tree; every slot must be distinct
    // and inside the area, and the area must fill up exactly.
    qf::BoxAllocator allocator(64, 64);
    std::vector<Rect> placed;
    Rect out;
    while (allocator.Alloc(4, 4, out))
        placed.push_back(out);
    // 64 * 64 / (4 * 4) = 256, so a smaller count would mean wasted space.
    ASSERT_EQ(placed.size(), 256u);
    // One flag per unit cell, row by row. Since 256 squares of 16 cells equal the whole area, the
    // absence of overlap also proves there are no gaps.
    std::vector<bool> covered(64 * 64, false);
    for (const Rect& r : placed) {
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_LE(r.x + r.width, 64);
        ASSERT_LE(r.y + r.height, 64);
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                ASSERT_FALSE(covered[y * 64 + x]);
                covered[y * 64 + x] = true;
            }
    }
}

} // namespace
