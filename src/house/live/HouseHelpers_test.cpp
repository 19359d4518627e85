// The house geometry helpers: tile corners, wall texture coordinates, clip
// rectangles, the ray's box test, the ground floor's area and mesh alpha.
#include "house/live/HouseHelpers.h"

#include "house/CameraRay.h"
#include "house/Intersection.h"
#include "house/live/HouseTestSupport.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The comparison allows a few units of float rounding. A failure is reported at the lines below
// rather than at the caller's, so the printed values have to tell which point was wrong.
void ExpectPoint(const Point3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.getX(), x);
    EXPECT_FLOAT_EQ(actual.getY(), y);
    EXPECT_FLOAT_EQ(actual.getZ(), z);
}

TEST(HouseHelpers, TileToWorldGivesTheTilesCornerNotItsCentre)
{
    // The arguments are column 3, row -2 and storey 1, so the corner is (3 x 32, 1 x 96, -2 x 32)
    // = (96, 96, -64). The negative row checks that tiles before the origin scale the same way.
    const Tile tile(3, -2, 1);
    ExpectPoint(HG_TileToWorld(tile), 96.0f, 96.0f, -64.0f);
    // The offset goes on top of the storey's height and leaves x and z alone: 96 + 12.5 = 108.5.
    ExpectPoint(HG_TileToWorld_OffsetY(tile, 12.5f), 96.0f, 108.5f, -64.0f);
    // The world's conversion is half a tile further in x and z.
    ExpectPoint(TileToWorld(tile), 112.0f, 96.0f, -48.0f);
}

TEST(HouseHelpers, PanelCoordinatesTakeAThirdOfTheTextureByVariantMirroredForSideOne)
{
    const ClipRect start{0.0625f, 0.0f, 0.9375f, 1.0f};
    const ClipRect band{0.0f, 0.875f, 1.0f, 0.125f};
    // Expected values are those of side 0. A panel's u is (variant mod 3 + x) / 3 and its v is 1 -
    // y, because the rectangle measures y from the top while v grows upwards. The bottom band, y
    // 0.875 and height 0.125, therefore runs from v 0.125 down to 0. Variant 2 with the first
    // sixteenth clipped starts at u 2.0625 / 3 and still ends at 1.
    struct Case {
        const char* what;
        int variant;
        ClipRect rect;
        float expected[8];
    } cases[] = {
        {"variant 0, whole", 0, {0, 0, 1, 1}, {0, 1, 1.0f / 3, 1, 0, 0, 1.0f / 3, 0}},
        {"variant 1, whole", 1, {0, 0, 1, 1}, {1.0f / 3, 1, 2.0f / 3, 1, 1.0f / 3, 0, 2.0f / 3, 0}},
        {"variant 4 is variant 1", 4, {0, 0, 1, 1}, {1.0f / 3, 1, 2.0f / 3, 1, 1.0f / 3, 0, 2.0f / 3, 0}},
        {"variant 2, start clipped", 2, start,
         {2.0f / 3 + 0.0625f / 3, 1, 1, 1, 2.0f / 3 + 0.0625f / 3, 0, 1, 0}},
        {"variant 0, bottom band", 0, band, {0, 0.125f, 1.0f / 3, 0.125f, 0, 0, 1.0f / 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float side0[8];
        float side1[8];
        FillTexCoordsClipped(false, c.variant, 0, c.rect, side0);
        FillTexCoordsClipped(false, c.variant, 1, c.rect, side1);
        for (int i = 0; i < 8; ++i) {
            // The tolerance is absolute because the thirds may be rounded differently here and in
            // the helper, and some expected values are zero, where a relative comparison would
            // allow next to nothing.
            EXPECT_NEAR(side0[i], c.expected[i], 1e-6f) << i;
            // Side 1 negates u and keeps v.
            EXPECT_NEAR(side1[i], i % 2 == 0 ? -c.expected[i] : c.expected[i], 1e-6f) << i;
        }
    }
    // The unclipped form is side 0 over the whole texture.
    float whole[8];
    float clipped[8];
    // Both arrays are compared exactly, without a tolerance, so the short form has to arrive at
    // the very same floats as the long form with side 0 and the full rectangle.
    FillTexCoords(false, 1, whole);
    FillTexCoordsClipped(false, 1, 0, ClipRect{0, 0, 1, 1}, clipped);
    EXPECT_EQ(std::vector<float>(whole, whole + 8), std::vector<float>(clipped, clipped + 8));
}

TEST(HouseHelpers, TopCoordinatesAddressTheStripsAtTheTexturesRightEdge)
{
    // Variants 0 and 2 lie in the outer strip, each a ninth of the height: variant 2 covers v 2/9
    // to 3/9. There v changes from left to right and u from top to bottom. Variants 3 and 4 share
    // one piece of the inner strip, v 0 to 1/3, with the axes the usual way round. The inner strip
    // ends at u 0.978515625, just short of the outer one's 0.98046875.
    struct Case {
        int variant;
        float expected[8];
    } cases[] = {
        {0, {0.9970703125f, 0, 0.9970703125f, 1.0f / 9, 0.98046875f, 0, 0.98046875f, 1.0f / 9}},
        {2, {0.9970703125f, 2.0f / 9, 0.9970703125f, 3.0f / 9, 0.98046875f, 2.0f / 9, 0.98046875f, 3.0f / 9}},
        {3, {0.978515625f, 0, 0.9609375f, 0, 0.978515625f, 1.0f / 3, 0.9609375f, 1.0f / 3}},
        {4, {0.978515625f, 0, 0.9609375f, 0, 0.978515625f, 1.0f / 3, 0.9609375f, 1.0f / 3}},
    };
    for (const Case& c : cases) {
        float out[8];
        // A top ignores the side and the rectangle.
        FillTexCoordsClipped(true, c.variant, 1, ClipRect{0.5f, 0.5f, 0.25f, 0.25f}, out);
        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "variant " << c.variant << " value " << i;
    }
}

TEST(HouseHelpers, ClipRectanglesMergeToTheirIntersection)
{
    const ClipRect start{0.0625f, 0.0f, 0.9375f, 1.0f};
    const ClipRect end{0.0f, 0.0f, 0.9375f, 1.0f};
    const ClipRect corner{0.0f, 0.0f, 0.25f, 0.25f};
    const ClipRect apart{0.5f, 0.5f, 0.1f, 0.1f};
    // The merge takes the larger left edge and the smaller right edge. Start and end give 0.0625
    // to 0.9375, a width of 0.875. The rectangles apart give a left edge of 0.5 and a right edge
    // of 0.25, so the width is -0.25, which a caller can recognise as no overlap.
    struct Case {
        const char* what;
        const ClipRect* a;
        const ClipRect* b;
        ClipRect expected;
    } cases[] = {
        {"start and end", &start, &end, {0.0625f, 0.0f, 0.875f, 1.0f}},
        {"only the first", &start, nullptr, start},
        {"only the second", nullptr, &end, end},
        // No clamping: rectangles apart give a negative size.
        {"apart", &corner, &apart, {0.5f, 0.5f, -0.25f, -0.25f}},
        {"neither", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        const ClipRect merged = MergeClipRects(c.a, c.b);
        EXPECT_FLOAT_EQ(merged.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(merged.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(merged.width, c.expected.width) << c.what;
        EXPECT_FLOAT_EQ(merged.height, c.expected.height) << c.what;
    }
}

TEST(HouseHelpers, WallClipRectanglesAreTheFixedFive)
{
    const WallClipRects& rects = GetWallClipRects();
    // Two calls have to return the same object, not equal copies, so a pointer to one of its
    // rectangles holds beyond the call.
    EXPECT_EQ(&rects, &GetWallClipRects());
    // Exact equality works here because every value is a multiple of a sixteenth, which a float
    // holds without rounding.
    EXPECT_EQ(rects.m_Band, (ClipRect{0.0f, 0.875f, 1.0f, 0.125f}));
    EXPECT_EQ(rects.m_Whole, (ClipRect{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(rects.m_Start, (ClipRect{0.0625f, 0.0f, 0.9375f, 1.0f}));
    EXPECT_EQ(rects.m_End, (ClipRect{0.0f, 0.0f, 0.9375f, 1.0f}));
    EXPECT_EQ(rects.m_BothEnds, (ClipRect{0.0625f, 0.0f, 0.875f, 1.0f}));
}

// The landed ray tests, against the parallel rays of the box test.
TEST(HouseHelpers, ARayParallelToABoxFaceMissesOutsideItsSlabAndIgnoresTheAxisInside)
{
    // The box is one tile wide and deep and one storey high. Each ray below runs along one axis,
    // so two of its direction components are zero and those slabs can only be decided by where the
    // ray starts.
    const Vector3 minimum(0.0f, 0.0f, 0.0f);
    const Vector3 maximum(32.0f, 96.0f, 32.0f);
    struct Case {
        const char* what;
        Point3 start;
        Vector3 direction;
        bool hit;
        float distance;
    } cases[] = {
        {"along z, inside the x and y slabs", Point3(16, 48, -100), Vector3(0, 0, 1), true, 100.0f},
        {"along z, beside the x slab", Point3(40, 48, -100), Vector3(0, 0, 1), false, 0},
        {"along z, above the y slab", Point3(16, 100, -100), Vector3(0, 0, 1), false, 0},
        {"along x, inside", Point3(-50, 10, 5), Vector3(1, 0, 0), true, 50.0f},
        {"along x, behind the z slab", Point3(-50, 10, -5), Vector3(1, 0, 0), false, 0},
    };
    for (const Case& c : cases) {
        CameraRay ray;
        ray.m_Start = c.start;
        ray.m_Direction = c.direction;
        // Starts at a value no case expects, so a hit that did not write its distance would show.
        // The directions have length 1, which makes the distance plain world units: from z = -100
        // to the face at z = 0 is 100.
        float distance = -1.0f;
        EXPECT_EQ(Intersection(ray, minimum, maximum, distance, 0.0f), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FLOAT_EQ(distance, c.distance) << c.what;
        }
    }
}

using HouseHelpersTest = test::HouseTest;

TEST_F(HouseHelpersTest, HouseAreaCoversTheRoomsOnTheGroundFloor)
{
    // A footprint is storey, column, row, width, depth. In the widening case the rooms span
    // columns 2 to 6 and 7 to 9, and rows 3 to 8 and 1 to 3, so the cover starts at (2, 1) and
    // measures 7 by 7. The room of width 0 sits at -9 so that counting it would visibly drag the
    // corner away from (4, 4).
    struct Case {
        const char* what;
        std::vector<Footprint> rooms;
        Footprint expected;
    } cases[] = {
        {"no rooms", {}, Footprint(0, 0, 0, 0, 0)},
        {"one room", {Footprint(0, 2, 3, 4, 5)}, Footprint(0, 2, 3, 4, 5)},
        {"two rooms widen it", {Footprint(0, 2, 3, 4, 5), Footprint(0, 7, 1, 2, 2)}, Footprint(0, 2, 1, 7, 7)},
        {"upper rooms do not count", {Footprint(1, 0, 0, 10, 10), Footprint(0, 4, 4, 2, 2)}, Footprint(0, 4, 4, 2, 2)},
        {"only upper rooms", {Footprint(1, 0, 0, 10, 10)}, Footprint(0, 0, 0, 0, 0)},
        {"a room without tiles covers nothing", {Footprint(0, -9, -9, 0, 3), Footprint(0, 4, 4, 2, 2)},
         Footprint(0, 4, 4, 2, 2)},
    };
    for (const Case& c : cases) {
        // Each case gets its own record, since rooms left from the case before would widen the
        // area.
        std::shared_ptr<HouseRecord> record = NewRecord(2);
        for (const Footprint& room : c.rooms)
            AddRoom(record, room);
        EXPECT_EQ(CalculateHouseArea(record), c.expected) << c.what;
    }
    EXPECT_EQ(CalculateHouseArea(nullptr), Footprint(0, 0, 0, 0, 0));
}

TEST(HouseHelpers, MeshAlphaReplacesOnlyTheDefaultColoursAlpha)
{
    midp::ReferenceCountedPointer<::m3g::Mesh> mesh(new ::m3g::Mesh());
    mesh->SetVertexBuffer(new ::m3g::VertexBuffer());
    // The alpha is scaled to 255 and cut off, not rounded: 0.5 gives 127.5 and so 0x7F. The lower
    // three bytes have to come through unchanged in every row.
    struct Case {
        float alpha;
        uint32_t expected;
    } cases[] = {
        {0.5f, 0x7F123456u},
        {1.0f, 0xFF123456u},
        {0.0f, 0x00123456u},
        // Out of range stays within the alpha byte.
        {2.0f, 0xFF123456u},
        {-1.0f, 0x00123456u},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, because the call before has replaced the alpha. 0xAA is none
        // of the expected alphas, so a call that did nothing would fail.
        mesh->GetVertexBuffer()->SetDefaultColor(0xAA123456u);
        SetMeshAlpha(mesh.get(), c.alpha);
        EXPECT_EQ(mesh->GetVertexBuffer()->GetDefaultColor(), c.expected) << c.alpha;
    }
    // There is nothing to compare; the call merely has to return.
    SetMeshAlpha(nullptr, 0.5f);
}

} // namespace
} // namespace qf::app
