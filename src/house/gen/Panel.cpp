// The pool panels: shaded rectangles, lip strips, paver strips with their
// corner segments, and paving areas.
#include "house/gen/Panel.h"

#include "house/gen/PaverPoly.h"

#include <cmath>
#include <utility>

namespace qf::app {

namespace {

// Which shading bits darken a rectangle vertex: its corners, its sides, and
// nothing inside.
constexpr uint32_t kPanelCornerLowXLowY = 0x26;
// A corner mask joins the corner's own bit with the bits of the two sides that meet there: 0x8C is
// kShadeHighXLowY (0x80), kShadeHighX (0x8) and kShadeLowY (0x4). Shading either side therefore
// darkens the corner too, while the corner bit alone darkens just that vertex.
constexpr uint32_t kPanelCornerHighXLowY = 0x8C;
constexpr uint32_t kPanelCornerLowXHighY = 0x13;
constexpr uint32_t kPanelCornerHighXHighY = 0x49;
constexpr uint32_t kPanelSideLowX = 0x2;
constexpr uint32_t kPanelSideHighX = 0x8;
constexpr uint32_t kPanelSideLowY = 0x4;
constexpr uint32_t kPanelSideHighY = 0x1;
// A zero mask shares no bit with any shading value, so an inside vertex keeps the base colour even
// when all eight bits are set.
constexpr uint32_t kPanelInside = 0x0;

// A rectangle laid out on a grid of columns and rows, row by row.
Ref<Panel> GridPanel(const std::vector<float>& xs, const std::vector<float>& ys, const std::vector<uint32_t>& masks,
                     const std::vector<int32_t>& indices, uint32_t shade, uint32_t base, uint32_t shading)
{
    // The vertex count comes from the masks, so there must be exactly one mask for each grid
    // point, columns times rows. The callers below pass at most 16 masks and 54 indices, far under
    // the limits, so a panel is made here.
    Ref<Panel> panel = Panel::CreateEmptyPanel(int64_t(masks.size()), int64_t(indices.size()));
    // Runs along x first, then up the rows, so a vertex's number is row * columns + column. The
    // callers' masks and index lists are written for this order.
    size_t vertex = 0;
    for (const float y : ys) {
        for (const float x : xs) {
            panel->m_Positions[2 * vertex] = x;
            panel->m_Positions[2 * vertex + 1] = y;
            // Texture coordinates are the positions: textures repeat once
            // per tile.
            panel->m_TexCoords[2 * vertex] = x;
            panel->m_TexCoords[2 * vertex + 1] = y;
            // One common bit is enough: corner mask 0x26 with shading 0x4 leaves 0x4 and takes
            // `shade`, while side mask 0x2 leaves 0 and takes `base`.
            panel->m_Colours[vertex] = (shading & masks[vertex]) != 0 ? shade : base;
            ++vertex;
        }
    }
    panel->m_Indices = indices;
    return panel;
}

// The strip segments, in their unit coordinates.
constexpr float kPanelUnitQuad[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
// Both triangles start at vertex 0 and share the diagonal from (0, 0) to (1, 1). AddToPanel shifts
// these numbers by the vertex cursor.
constexpr int32_t kPanelQuadIndices[] = {0, 1, 2, 0, 2, 3};
// Listed in the vertex order of kPanelUnitQuad, so v runs from 0.42 at the bottom to 0.5 at the
// top whatever the lip's height, and u falls from 1 to 0.5 along x.
constexpr float kLipTexCoords[] = {1.0f, 0.42f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.42f};
constexpr float kPaverTexCoords[] = {1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f};
// Reaches past the strip's end to x = -1 at y = 1, so it is added beside the end quad and takes no
// tile from the strip.
constexpr float kOuterCorner[] = {0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f};
constexpr float kOuterCornerTexCoords[] = {0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f};
// Lies within the strip's own end tile, under the diagonal from (0, 0) to (1, 1), so it replaces
// that tile's quad.
constexpr float kInnerCorner[] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
constexpr float kInnerCornerTexCoords[] = {0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f};
constexpr float kPavingTexCoords[] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f};

// Lip segment vertex masks: an end mask uses only the bits 2 and 8, so only
// the outer vertices of the end segments can be shaded.
constexpr uint32_t kLipBothEnds[] = {0x26, 0x13, 0x49, 0x8C};
// Entries follow the quad's vertices: two at the low x edge, then two at the high x edge. End mask
// 0x2 hits 0x26 and 0x13 but neither 0x1 nor 0x4.
constexpr uint32_t kLipLowEnd[] = {0x26, 0x13, 0x1, 0x4};
constexpr uint32_t kLipHighEnd[] = {0x4, 0x1, 0x49, 0x8C};
constexpr uint32_t kLipMiddle[] = {0x4, 0x1, 0x1, 0x4};

// `texCoords` must hold four u, v pairs. Whatever is not set here stays at PaverPoly's defaults,
// and callers change it before adding the quad, as LipPanel does with the positions and the masks.
PaverPoly PanelQuad(const float* texCoords, float xOffset)
{
    PaverPoly quad;
    quad.m_VertexCount = 4;
    quad.m_Positions = kPanelUnitQuad;
    quad.m_TexCoords = texCoords;
    quad.m_XOffset = xOffset;
    quad.m_IndexCount = 6;
    quad.m_Indices = kPanelQuadIndices;
    return quad;
}

// An `xScale` of -1 mirrors the triangle before the offset moves it: the outer corner's vertex at
// x = -1, placed at offset 3, lands at 3 + 1 = 4.
PaverPoly PanelTriangle(const float* positions, const float* texCoords, float xOffset, float xScale)
{
    PaverPoly triangle;
    triangle.m_VertexCount = 3;
    triangle.m_Positions = positions;
    triangle.m_TexCoords = texCoords;
    triangle.m_XOffset = xOffset;
    triangle.m_XScale = xScale;
    triangle.m_IndexCount = 3;
    return triangle;
}

} // namespace

Ref<Panel> Panel::CreateEmptyPanel(int64_t vertexCount, int64_t indexCount)
{
    // Checked while the counts are still 64-bit. Callers multiply tile counts without wrapping,
    // and what passes fits the 32-bit casts below.
    if (vertexCount < 0 || indexCount < 0 || vertexCount > kMaxVertices || indexCount > kMaxIndices)
        return nullptr;
    Ref<Panel> panel(new Panel());
    panel->m_VertexCount = int32_t(vertexCount);
    panel->m_IndexCount = int32_t(indexCount);
    panel->m_Positions.assign(size_t(2 * vertexCount), 0.0f);
    panel->m_TexCoords.assign(size_t(2 * vertexCount), 0.0f);
    panel->m_Colours.assign(size_t(vertexCount), 0u);
    panel->m_Indices.assign(size_t(indexCount), 0);
    return panel;
}

// Drops the inner columns when the left and right bands overlap, and the inner rows when the
// bottom and top bands do, which gives four grid layouts. Each has its own masks and indices,
// which must change together with its coordinates.
Ref<Panel> Panel::CreatePanel(const PanelDefinition& definition, uint32_t shade, uint32_t base, uint32_t shading)
{
    const float w = definition.m_Width;
    const float h = definition.m_Height;
    const float l = definition.m_LeftBand;
    const float r = definition.m_RightBand;
    const float b = definition.m_BottomBand;
    const float t = definition.m_TopBand;
    // A side exactly as long as its two bands still gets them.
    const bool narrow = l + r > w;
    // For a 1 x 3 wall with bands of 1, 1 + 1 > 1 makes it narrow but 1 + 1 > 3 does not make it
    // low: two columns and rows at 0, 1, 2 and 3.
    const bool low = b + t > h;
    if (narrow && low)
        return GridPanel({0.0f, w}, {0.0f, h}, {kPanelCornerLowXLowY, kPanelCornerHighXLowY, kPanelCornerLowXHighY, kPanelCornerHighXHighY},
                         {0, 1, 2, 2, 1, 3}, shade, base, shading);
    // With two columns every vertex lies on the low or the high x side, so the middle rows carry
    // side masks and none is inside.
    if (narrow)
        return GridPanel({0.0f, w}, {0.0f, b, h - t, h},
                         {kPanelCornerLowXLowY, kPanelCornerHighXLowY, kPanelSideLowX, kPanelSideHighX, kPanelSideLowX, kPanelSideHighX,
                          kPanelCornerLowXHighY, kPanelCornerHighXHighY},
                         {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}, shade, base, shading);
    if (low)
        return GridPanel({0.0f, l, w - r, w}, {0.0f, h},
                         {kPanelCornerLowXLowY, kPanelSideLowY, kPanelSideLowY, kPanelCornerHighXLowY, kPanelCornerLowXHighY, kPanelSideHighY,
                          kPanelSideHighY, kPanelCornerHighXHighY},
                         {0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 2, 3, 7, 6, 2, 7}, shade, base, shading);
    // The two off-centre corner cells are split along the other diagonal.
    return GridPanel({0.0f, l, w - r, w}, {0.0f, b, h - t, h},
                     {kPanelCornerLowXLowY, kPanelSideLowY, kPanelSideLowY, kPanelCornerHighXLowY, kPanelSideLowX, kPanelInside, kPanelInside, kPanelSideHighX,
                      kPanelSideLowX, kPanelInside, kPanelInside, kPanelSideHighX, kPanelCornerLowXHighY, kPanelSideHighY, kPanelSideHighY,
                      kPanelCornerHighXHighY},
                     {0, 1, 4,  4,  1, 5,  1,  2,  5,  5,  2,  6,  2,  3,  7,  6,  2,  7,
                      4, 5, 8,  8,  5, 9,  5,  6,  9,  9,  6,  10, 6,  7,  10, 10, 7,  11,
                      8, 9, 13, 12, 8, 13, 9,  10, 13, 13, 10, 14, 10, 11, 14, 14, 11, 15},
                     shade, base, shading);
}

Ref<Panel> Panel::CreatePanel(float width, float height, uint32_t shade, uint32_t base, uint32_t shading)
{
    return CreatePanel(PanelDefinition{width, height, 1.0f, 1.0f, 1.0f, 1.0f}, shade, base, shading);
}

Ref<Panel> Panel::LipPanel(float length, float height, uint32_t shade, uint32_t base, uint32_t endMask)
{
    // Segments at x = 0, 1, 2, ... while x < length (none for a length that is
    // not above 0, including NaN).
    const double segments = length > 0.0f ? std::ceil(double(length)) : 0.0;
    // Compared as a double because an infinite length could not be converted to an integer. The
    // limit is 65536 / 4 = 16384 segments.
    if (segments > double(kMaxVertices / 4))
        return nullptr;
    const int64_t count = int64_t(segments);
    Ref<Panel> panel = CreateEmptyPanel(4 * count, 6 * count);
    if (!panel)
        return nullptr;
    const float positions[] = {0.0f, 0.0f, 0.0f, height, 1.0f, height, 1.0f, 0.0f};
    int32_t vertexCursor = 0;
    int32_t indexCursor = 0;
    for (int64_t i = 0; i < count; ++i) {
        const float x = float(i);
        PaverPoly segment = PanelQuad(kLipTexCoords, x);
        segment.m_Positions = positions;
        // Must be tested first: the single segment is both the low and the high end, and the i ==
        // 0 branch would shade just its low side.
        if (length == 1.0f)
            segment.m_ColourMasks = kLipBothEnds;
        else if (i == 0)
            segment.m_ColourMasks = kLipLowEnd;
        else if (x == length - 1.0f)
            segment.m_ColourMasks = kLipHighEnd;
        else
            segment.m_ColourMasks = kLipMiddle;
        // The colour for vertices the mask misses comes first, then the one for those it hits, the
        // reverse of this method's own parameter order.
        segment.AddToPanel(*panel, vertexCursor, indexCursor, base, shade, endMask);
    }
    return panel;
}

Ref<Panel> Panel::PaverPanel(int32_t length, uint32_t colour, PaverEndType lowEnd, PaverEndType highEnd)
{
    // Two inner corners would both claim the only tile and their triangles would overlap, so it
    // becomes one plain quad.
    if (length == 1 && lowEnd == PaverEndType::END_INNER_CORNER && highEnd == PaverEndType::END_INNER_CORNER) {
        lowEnd = PaverEndType::END_STRAIGHT;
        highEnd = PaverEndType::END_STRAIGHT;
    }
    const bool lowInner = lowEnd == PaverEndType::END_INNER_CORNER;
    const bool highInner = highEnd == PaverEndType::END_INNER_CORNER;
    const int64_t start = lowInner ? 1 : 0;
    // An inner corner uses up its end tile and an outer one does not: length 3 with an inner low
    // end and a straight high end leaves 3 - 1 = 2 quads, at x = 1 and 2.
    int64_t quads = int64_t(length) - start - (highInner ? 1 : 0);
    if (quads < 0)
        quads = 0;
    // Must agree with what addEnd emits: one triangle for either kind of corner, nothing for a
    // straight end. Otherwise the arrays would not match the segments written.
    const int64_t triangles =
        (lowEnd == PaverEndType::END_STRAIGHT ? 0 : 1) + (highEnd == PaverEndType::END_STRAIGHT ? 0 : 1);
    Ref<Panel> panel = CreateEmptyPanel(4 * quads + 3 * triangles, 6 * quads + 3 * triangles);
    if (!panel)
        return nullptr;
    int32_t vertexCursor = 0;
    int32_t indexCursor = 0;
    const auto addEnd = [&](PaverEndType type, float xOffset, float xScale) {
        if (type == PaverEndType::END_OUTER_CORNER)
            PanelTriangle(kOuterCorner, kOuterCornerTexCoords, xOffset, xScale)
                .AddToPanel(*panel, vertexCursor, indexCursor, colour, colour, 0);
        else if (type == PaverEndType::END_INNER_CORNER)
            PanelTriangle(kInnerCorner, kInnerCornerTexCoords, xOffset, xScale)
                .AddToPanel(*panel, vertexCursor, indexCursor, colour, colour, 0);
    };
    addEnd(lowEnd, 0.0f, 1.0f);
    for (int64_t i = 0; i < quads; ++i)
        PanelQuad(kPaverTexCoords, float(start + i)).AddToPanel(*panel, vertexCursor, indexCursor, colour, colour, 0);
    // The high end's segments are the low end's mirrored at x = n.
    addEnd(highEnd, float(length), -1.0f);
    return panel;
}

Ref<Panel> Panel::PavingAreaPanel(std::vector<Tile> tiles, uint32_t colour)
{
    const int64_t count = int64_t(tiles.size());
    Ref<Panel> panel = CreateEmptyPanel(4 * count, 6 * count);
    if (!panel)
        return nullptr;
    int32_t vertexCursor = 0;
    int32_t indexCursor = 0;
    // Tiles are not compared with each other, so a tile listed twice gives two quads on the same
    // spot.
    for (const Tile& tile : tiles) {
        PaverPoly quad = PanelQuad(kPavingTexCoords, float(tile.m_X));
        quad.m_YOffset = float(tile.m_Z);
        quad.AddToPanel(*panel, vertexCursor, indexCursor, colour, colour, 0);
    }
    return panel;
}

} // namespace qf::app
