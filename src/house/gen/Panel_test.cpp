// The pool panels: the rectangle's four layouts and its shading, lip segments,
// paver strips with their corner segments, and paving quads.
#include "house/gen/Panel.h"

#include "house/gen/PaverPoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qf::app {
namespace {

// The two colours differ, so a test can tell from a vertex's colour alone whether the shading hit
// it.
constexpr uint32_t kPanelShade = 0xFF202020u;
constexpr uint32_t kPanelBase = 0xFFFFFFFFu;

// Every index names a vertex of the panel and the arrays have the sizes the
// counts give.
void ExpectPanelWellFormed(const Panel& panel, const char* what)
{
    EXPECT_EQ(panel.m_Positions.size(), size_t(2 * panel.m_VertexCount)) << what;
    EXPECT_EQ(panel.m_TexCoords.size(), size_t(2 * panel.m_VertexCount)) << what;
    EXPECT_EQ(panel.m_Colours.size(), size_t(panel.m_VertexCount)) << what;
    EXPECT_EQ(panel.m_Indices.size(), size_t(panel.m_IndexCount)) << what;
    // Indices come in threes, one triangle each, so a remainder would mean a cut-off triangle.
    EXPECT_EQ(panel.m_IndexCount % 3, 0) << what;
    for (const int32_t index : panel.m_Indices) {
        EXPECT_GE(index, 0) << what;
        EXPECT_LT(index, panel.m_VertexCount) << what;
    }
}

// Bands count as overlapping only when their sum is greater than the side. The 2 x 2 case sits on
// that edge: 1 + 1 > 2 is false, so it keeps the full grid of 16 vertices, with two columns at x =
// 1 and two rows at y = 1.
TEST(PoolPanel, RectangleLayoutsFollowTheBandsStrictly)
{
    struct Case {
        const char* what;
        // Values are width, height, then the left, right, bottom and top bands. In the uneven case
        // the columns are 0, 0.5, 5 - 1.5 = 3.5 and 5, and the rows 0, 1, 4 - 0.25 = 3.75 and 4.
        PanelDefinition definition;
        std::vector<float> positions;
        std::vector<int32_t> indices;
    } cases[] = {
        {"1 x 1 floor, bands 1: four corners", {1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 1, 1}, {0, 1, 2, 2, 1, 3}},
        {"wall of length 1: two columns, four rows",
         {1, 3, 1, 1, 1, 1},
         {0, 0, 1, 0, 0, 1, 1, 1, 0, 2, 1, 2, 0, 3, 1, 3},
         {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}},
        {"low rectangle: four columns, two rows",
         {3, 1, 1, 1, 1, 1},
         {0, 0, 1, 0, 2, 0, 3, 0, 0, 1, 1, 1, 2, 1, 3, 1},
         {0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 7, 6, 2, 7}},
        {"2 x 2: the grid with its middle columns and rows coinciding",
         {2, 2, 1, 1, 1, 1},
         {0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 1, 1, 1, 1, 2, 1, 0, 1, 1, 1, 1, 1, 2, 1, 0, 2, 1, 2, 1, 2, 2, 2},
         {0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 7, 6, 2, 7, 4, 5, 8, 8, 5, 9, 5, 6, 9, 9, 6, 10, 6, 7, 10, 10, 7, 11,
          8, 9, 13, 12, 8, 13, 9, 10, 13, 13, 10, 14, 10, 11, 14, 14, 11, 15}},
        {"uneven bands", {5, 4, 0.5f, 1.5f, 1, 0.25f},
         {0, 0, 0.5f, 0, 3.5f, 0, 5, 0, 0, 1, 0.5f, 1, 3.5f, 1, 5, 1, 0, 3.75f, 0.5f, 3.75f, 3.5f, 3.75f, 5, 3.75f, 0, 4,
          0.5f, 4, 3.5f, 4, 5, 4},
         {0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 7, 6, 2, 7, 4, 5, 8, 8, 5, 9, 5, 6, 9, 9, 6, 10, 6, 7, 10, 10, 7, 11,
          8, 9, 13, 12, 8, 13, 9, 10, 13, 13, 10, 14, 10, 11, 14, 14, 11, 15}},
    };
    for (const Case& c : cases) {
        const Ref<Panel> panel = Panel::CreatePanel(c.definition, kPanelShade, kPanelBase, 0);
        // The checks below dereference the panel, so a null one has to end the test here.
        ASSERT_TRUE(panel) << c.what;
        ExpectPanelWellFormed(*panel, c.what);
        EXPECT_EQ(panel->m_Positions, c.positions) << c.what;
        // Textures repeat once per tile.
        EXPECT_EQ(panel->m_TexCoords, c.positions) << c.what;
        EXPECT_EQ(panel->m_Indices, c.indices) << c.what;
    }
    // The short form has bands of one tile.
    EXPECT_EQ(Panel::CreatePanel(2, 2, kPanelShade, kPanelBase, 0)->m_Positions, cases[3].positions);
}

TEST(PoolPanel, RectangleShadesTheVerticesItsBitsHit)
{
    // Turns colours into 1 for shaded and 0 for base. Any other colour becomes -1, which no
    // expected list contains, so a wrong colour cannot pass as unshaded.
    const auto shaded = [](const Ref<Panel>& panel) {
        std::vector<int> marks;
        for (const uint32_t colour : panel->m_Colours)
            marks.push_back(colour == kPanelShade ? 1 : (colour == kPanelBase ? 0 : -1));
        return marks;
    };
    struct Case {
        const char* what;
        PanelDefinition definition;
        uint32_t bits;
        // One mark per vertex, row by row from low y, four to a row in the 4 x 4 cases. Bit 0x2
        // thus marks entries 0, 4, 8 and 12, and 0xFF leaves out just the inside entries 5, 6, 9
        // and 10.
        std::vector<int> marks;
    } cases[] = {
        {"no bits", {4, 4, 1, 1, 1, 1}, 0, std::vector<int>(16, 0)},
        {"all sides and corners: all but the inside",
         {4, 4, 1, 1, 1, 1},
         0xFF,
         {1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1}},
        {"low x side", {4, 4, 1, 1, 1, 1}, 0x2, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"high y side", {4, 4, 1, 1, 1, 1}, 0x1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {"corner (high x, low y) alone", {4, 4, 1, 1, 1, 1}, 0x80, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"corner (low x, high y) in four corners", {1, 1, 1, 1, 1, 1}, 0x10, {0, 0, 1, 0}},
        {"high x side in two columns", {1, 3, 1, 1, 1, 1}, 0x8, {0, 1, 0, 1, 0, 1, 0, 1}},
        {"low y side in two rows", {3, 1, 1, 1, 1, 1}, 0x4, {1, 1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shaded(Panel::CreatePanel(c.definition, kPanelShade, kPanelBase, c.bits)), c.marks) << c.what;
}

// The lip's segments as (x of the first vertex, shaded vertex marks) rows.
TEST(PoolPanel, LipSegmentsShadeOnlyTheirEnds)
{
    struct Case {
        const char* what;
        float length;
        // 0xA is bits 0x2 and 0x8 together, the low and the high end.
        uint32_t endMask;
        std::vector<float> segmentX;
        // Four marks a segment, the two low x vertices first. With one tile, 0x2 gives 1, 1, 0, 0
        // and 0x8 gives 0, 0, 1, 1.
        std::vector<int> shadedVertices;
    } cases[] = {
        {"no length", 0.0f, 0xA, {}, {}},
        {"negative length", -2.0f, 0xA, {}, {}},
        {"NaN length", std::numeric_limits<float>::quiet_NaN(), 0xA, {}, {}},
        {"one tile shades both ends", 1.0f, 0xA, {0}, {1, 1, 1, 1}},
        {"one tile, low end", 1.0f, 0x2, {0}, {1, 1, 0, 0}},
        {"one tile, high end", 1.0f, 0x8, {0}, {0, 0, 1, 1}},
        {"three tiles, both ends", 3.0f, 0xA, {0, 1, 2}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"three tiles, no end", 3.0f, 0x0, {0, 1, 2}, std::vector<int>(12, 0)},
        {"two and a half tiles: no high end segment", 2.5f, 0xA, {0, 1, 2}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Ref<Panel> panel = Panel::LipPanel(c.length, 0.25f, kPanelShade, kPanelBase, c.endMask);
        // Zero, negative and NaN lengths must give an empty panel too, not null: none of them is
        // above 0, so no segment is laid.
        ASSERT_TRUE(panel) << c.what;
        ExpectPanelWellFormed(*panel, c.what);
        // The slices below take 8 floats and 6 indices for each expected segment, and would run
        // off the arrays if the panel had fewer.
        ASSERT_EQ(panel->m_VertexCount, int32_t(4 * c.segmentX.size())) << c.what;
        std::vector<int> marks;
        for (size_t segment = 0; segment < c.segmentX.size(); ++segment) {
            const float x = c.segmentX[segment];
            // Segments are a full tile long even where the length is not whole: for 2.5 the last
            // one runs from x = 2 to 3. As 2.5 - 1 = 1.5 matches no segment's x, none there gets
            // the high end masks.
            const std::vector<float> expected = {x, 0, x, 0.25f, x + 1, 0.25f, x + 1, 0};
            EXPECT_EQ(std::vector<float>(panel->m_Positions.begin() + long(8 * segment),
                                         panel->m_Positions.begin() + long(8 * segment + 8)),
                      expected)
                << c.what;
            const std::vector<float> uv = {1.0f, 0.42f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.42f};
            EXPECT_EQ(std::vector<float>(panel->m_TexCoords.begin() + long(8 * segment),
                                         panel->m_TexCoords.begin() + long(8 * segment + 8)),
                      uv)
                << c.what;
            // A segment's indices are its quad's 0, 1, 2, 0, 2, 3 raised by the four vertices of
            // each segment before it.
            const int32_t b = int32_t(4 * segment);
            const std::vector<int32_t> indices = {b, b + 1, b + 2, b, b + 2, b + 3};
            EXPECT_EQ(std::vector<int32_t>(panel->m_Indices.begin() + long(6 * segment),
                                           panel->m_Indices.begin() + long(6 * segment + 6)),
                      indices)
                << c.what;
        }
        for (const uint32_t colour : panel->m_Colours)
            marks.push_back(colour == kPanelShade ? 1 : 0);
        EXPECT_EQ(marks, c.shadedVertices) << c.what;
    }
}

// A paver strip's segments: 'o' outer and 'i' inner corner triangles with the
// x offset and scale they were placed with, 'q' quads at their x.
struct PaverSegment {
    char kind;
    float x;
    float scale;
    // Lets EXPECT_EQ compare whole segment lists. The floats are compared exactly, which works
    // because the offsets and scales used here are small whole numbers.
    bool operator==(const PaverSegment&) const = default;
};

// Walks vertices and indices side by side, stepping by 4 and 6 for a quad and by 3 and 3 for a
// triangle. A wrong step or order in the strip shows up as a different list.
std::vector<PaverSegment> PaverSegments(const Panel& panel)
{
    // Tells the segments apart by their vertex count and texture coordinates.
    std::vector<PaverSegment> segments;
    int32_t vertex = 0;
    int32_t index = 0;
    while (vertex < panel.m_VertexCount && index < panel.m_IndexCount) {
        const float* p = &panel.m_Positions[size_t(2 * vertex)];
        const float* t = &panel.m_TexCoords[size_t(2 * vertex)];
        // A segment's first index must name its own first vertex. If not, the walk has lost its
        // place, and the '?' entry returned matches no expected list.
        const int32_t first = panel.m_Indices[size_t(index)];
        if (first != vertex)
            return {{'?', float(vertex), 0}};
        // A quad's texture coordinates start at u = 1 and those of both triangles at 0.5, so the
        // first u is enough to tell them apart.
        if (t[0] == 1.0f) {
            segments.push_back({'q', p[0], 1});
            vertex += 4;
            index += 6;
        } else {
            // Triangles: the second vertex lies at the offset; the third one
            // tile away along the scaled x.
            const char kind = t[2] == 0.5f ? 'o' : 'i';
            // Recovers the sign of the x scale. An outer corner at 0 has its third vertex at -1,
            // giving 0 - (-1) = 1; mirrored at 1 it has that vertex at 2, giving 1 - 2 = -1. An
            // inner corner uses its second vertex instead: 1 - 0 = 1, or 1 - 2 = -1 when mirrored
            // at 2.
            const float scale = kind == 'o' ? p[0] - p[4] : p[2] - p[0];
            segments.push_back({kind, p[0], scale});
            vertex += 3;
            index += 3;
        }
    }
    return segments;
}

// Outer corners add triangles outside the strip and leave its quads alone, while inner ones each
// replace an end quad. Length 0 with outer corners therefore still has two triangles, and a
// negative length with straight ends is an empty panel, not null.
TEST(PoolPanel, PaverStripClosesItsEndsWithCornerTriangles)
{
    constexpr PaverEndType O = PaverEndType::END_OUTER_CORNER;
    constexpr PaverEndType S = PaverEndType::END_STRAIGHT;
    constexpr PaverEndType I = PaverEndType::END_INNER_CORNER;
    struct Case {
        const char* what;
        int32_t length;
        PaverEndType low, high;
        // Expected in the order written: low end, quads by rising x, high end. The high end is
        // placed at x = length with scale -1.
        std::vector<PaverSegment> segments;
    } cases[] = {
        {"1, outer corners at both ends", 1, O, O, {{'o', 0, 1}, {'q', 0, 1}, {'o', 1, -1}}},
        {"1, inner corners at both ends: a plain quad", 1, I, I, {{'q', 0, 1}}},
        {"2, inner corners at both ends: two triangles", 2, I, I, {{'i', 0, 1}, {'i', 2, -1}}},
        {"3, straight ends", 3, S, S, {{'q', 0, 1}, {'q', 1, 1}, {'q', 2, 1}}},
        {"3, inner low end", 3, I, S, {{'i', 0, 1}, {'q', 1, 1}, {'q', 2, 1}}},
        {"3, inner high end", 3, O, I, {{'o', 0, 1}, {'q', 0, 1}, {'q', 1, 1}, {'i', 3, -1}}},
        {"1, inner low end only", 1, I, S, {{'i', 0, 1}}},
        {"0, outer corners only", 0, O, O, {{'o', 0, 1}, {'o', 0, -1}}},
        {"negative length", -4, S, S, {}},
    };
    for (const Case& c : cases) {
        const Ref<Panel> panel = Panel::PaverPanel(c.length, 0xFF808080u, c.low, c.high);
        ASSERT_TRUE(panel) << c.what;
        ExpectPanelWellFormed(*panel, c.what);
        EXPECT_EQ(PaverSegments(*panel), c.segments) << c.what;
        for (const uint32_t colour : panel->m_Colours)
            EXPECT_EQ(colour, 0xFF808080u) << c.what;
    }
    // The segments' own coordinates, as the strip's first and last segments show.
    const Ref<Panel> strip = Panel::PaverPanel(2, 0, O, I);
    // The outer triangle reaches back to x = -1, the single quad covers tile 0, and the inner
    // triangle is mirrored from x = 2 into tile 1: 3 + 4 + 3 = 10 vertices.
    const std::vector<float> positions = {0, 0, 0, 1, -1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 2, 0, 1, 1, 1, 0};
    const std::vector<float> uvs = {0.5f, 0.5f, 0.5f, 1, 0, 1, 1, 0.5f, 1, 1, 0.5f, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0, 1, 0, 0.5f};
    EXPECT_EQ(strip->m_Positions, positions);
    EXPECT_EQ(strip->m_TexCoords, uvs);
    // Triangles use their vertices in sequence, raised by what came before: the quad starts at 3
    // and the last triangle at 7.
    EXPECT_EQ(strip->m_Indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6, 7, 8, 9}));
}

TEST(PoolPanel, PavingAreaIsOneQuadPerTile)
{
    // No tiles still gives a panel, with zero counts, so it can be dereferenced directly.
    EXPECT_EQ(Panel::PavingAreaPanel({}, kPanelBase)->m_VertexCount, 0);
    const Ref<Panel> paving = Panel::PavingAreaPanel({Tile(3, -2, 0), Tile(4, 7, 0)}, 0xFF112233u);
    ASSERT_TRUE(paving);
    ExpectPanelWellFormed(*paving, "two tiles");
    // A quad runs one tile up from its tile's x and z, also below zero: z = -2 covers panel y from
    // -2 to -1.
    EXPECT_EQ(paving->m_Positions,
              (std::vector<float>{3, -2, 3, -1, 4, -1, 4, -2, 4, 7, 4, 8, 5, 8, 5, 7}));
    EXPECT_EQ(paving->m_TexCoords,
              (std::vector<float>{0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0}));
    EXPECT_EQ(paving->m_Indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(paving->m_Colours, std::vector<uint32_t>(8, 0xFF112233u));
}

TEST(PoolPanel, PanelsPastAMeshAreRefusedAndSegmentsNeverOverrun)
{
    // The limits are met from both sides: 16384 tiles need exactly 65536 vertices, and one more
    // tile needs 65540. The largest paver length asks for over 8 billion vertices, which must be
    // counted in 64 bits to be refused and not wrap into a small number.
    struct Case {
        const char* what;
        Ref<Panel> panel;
        bool made;
    } cases[] = {
        {"lip of 16384 tiles fills a mesh", Panel::LipPanel(16384.0f, 1, kPanelShade, kPanelBase, 0), true},
        {"lip of 16385 tiles", Panel::LipPanel(16385.0f, 1, kPanelShade, kPanelBase, 0), false},
        {"lip of infinite length", Panel::LipPanel(std::numeric_limits<float>::infinity(), 1, kPanelShade, kPanelBase, 0),
         false},
        {"paver strip of the largest length",
         Panel::PaverPanel(std::numeric_limits<int32_t>::max(), kPanelBase, PaverEndType::END_OUTER_CORNER,
                           PaverEndType::END_OUTER_CORNER),
         false},
        {"paving of 16385 tiles", Panel::PavingAreaPanel(std::vector<Tile>(16385), kPanelBase), false},
        {"negative counts", Panel::CreateEmptyPanel(-1, 0), false},
        {"more vertices than a mesh", Panel::CreateEmptyPanel(65537, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(c.panel), c.made) << c.what;

    // A segment that does not fit from the cursors on writes nothing.
    const Ref<Panel> panel = Panel::CreateEmptyPanel(5, 6);
    // Serves as positions and as texture coordinates alike, since only the positions are compared
    // below.
    constexpr float unit[] = {0, 0, 0, 1, 1, 1, 1, 0};
    constexpr int32_t twoTriangles[] = {0, 1, 2, 0, 2, 3};
    PaverPoly quad;
    quad.m_Indices = twoTriangles;
    quad.m_VertexCount = 4;
    quad.m_Positions = unit;
    quad.m_TexCoords = unit;
    quad.m_IndexCount = 6;
    // Four vertices from cursor 2 would end at 6, past the panel's 5, although the indices would
    // fit.
    int32_t vertexCursor = 2;
    int32_t indexCursor = 0;
    EXPECT_FALSE(quad.AddToPanel(*panel, vertexCursor, indexCursor, 1, 2, 0));
    // A refused segment must leave the cursor as well as the arrays alone, so that a caller's
    // place in the panel stays true.
    EXPECT_EQ(vertexCursor, 2);
    EXPECT_EQ(panel->m_Positions, std::vector<float>(10, 0.0f));
    // From cursor 1 the quad ends exactly at 5, the last place that still fits.
    vertexCursor = 1;
    quad.m_XOffset = 5;
    // Scale comes before offset: unit vertex (1, 1) lands at (5 + 1, -2 * 1) = (6, -2).
    quad.m_YScale = -2;
    constexpr uint32_t masks[] = {1, 2, 1, 2};
    quad.m_ColourMasks = masks;
    // An end mask of 2 hits the second and fourth entries of `masks`, so those vertices take
    // colour 2 and the others colour 1.
    EXPECT_TRUE(quad.AddToPanel(*panel, vertexCursor, indexCursor, 1, 2, 2));
    EXPECT_EQ(vertexCursor, 5);
    EXPECT_EQ(indexCursor, 6);
    // The leading 0, 0 is the panel's vertex 0, which lies before the cursor and stays untouched.
    EXPECT_EQ(panel->m_Positions, (std::vector<float>{0, 0, 5, 0, 5, -2, 6, -2, 6, 0}));
    EXPECT_EQ(panel->m_Indices, (std::vector<int32_t>{1, 2, 3, 1, 3, 4}));
    // Only the vertices the mask hits take the second colour.
    EXPECT_EQ(panel->m_Colours, (std::vector<uint32_t>{0, 1, 2, 1, 2}));
}

} // namespace
} // namespace qf::app
