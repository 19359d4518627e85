// Generated floors: the area scanned into runs of floor tiles, equal rows
// merged, and a quad a rectangle.
#include "house/live/AbstractFloorMesh.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/VertexColour.h"
#include "worldgrid/Tile.h"

#include <limits>

namespace qf::app {
namespace {

// Whether two rows hold the same runs: as many, each at the same column and
// as wide.
bool FloorRowsMatch(const std::vector<AbstractFloorMesh::Rect>& a, const std::vector<AbstractFloorMesh::Rect>& b)
{
    // The size test comes first, so the loop never indexes past the shorter row. Row and height
    // are not compared, since the block a row is matched against may already be several rows tall.
    // Two empty rows match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].width != b[i].width)
            return false;
    return true;
}

} // namespace

AbstractFloorMesh::AbstractFloorMesh(bool vertexColours, bool edgeShading)
    : m_VertexColours(vertexColours), m_EdgeShading(edgeShading)
{
}

AbstractFloorMesh::~AbstractFloorMesh() = default;

bool AbstractFloorMesh::IsAreaUsable() const
{
    if (m_Area.width <= 0 || m_Area.height <= 0 || m_Area.width > kMaxFloorSide || m_Area.height > kMaxFloorSide)
        return false;
    // The ends are summed in 64 bits because the sum itself could overflow: an area at x
    // 0x7FFFFFFE, 4 tiles wide, would end past the 32-bit range and is refused.
    return int64_t(m_Area.x) + m_Area.width <= std::numeric_limits<int32_t>::max() &&
           int64_t(m_Area.y) + m_Area.height <= std::numeric_limits<int32_t>::max();
}

void AbstractFloorMesh::GenerateFloorQuads(std::vector<Rect>& out) const
{
    if (!IsAreaUsable())
        return;
    // These 32-bit sums cannot overflow once IsAreaUsable has passed.
    const int32_t endColumn = m_Area.x + m_Area.width;
    const int32_t endRow = m_Area.y + m_Area.height;
    std::vector<std::vector<Rect>> rows;
    rows.reserve(size_t(m_Area.height));
    for (int32_t z = m_Area.y; z < endRow; ++z) {
        // A row without floor still adds its empty list. That list ends the block above it and
        // keeps the first and last entries of `rows` the area's border rows, which MergeScanlines
        // finds by index.
        std::vector<Rect>& row = rows.emplace_back();
        for (int32_t x = m_Area.x; x < endColumn; ++x) {
            if (!IsFloorAt(x, z))
                continue;
            // With edge shading the second and the last column start runs
            // of their own, so the border columns stand alone.
            const bool splits = m_EdgeShading && (x == m_Area.x + 1 || x == endColumn - 1);
            // A run ending before x means a hole lies between: with floor at columns 0, 1 and 3,
            // column 1 widens the first run and column 3 starts another. With edge shading a full
            // row of 4 gives widths 1, 2, 1.
            if (row.empty() || row.back().x + row.back().width < x || splits)
                row.push_back({x, z, 1, 1});
            else
                ++row.back().width;
        }
    }
    MergeScanlines(rows, out);
}

bool AbstractFloorMesh::IsFloorAt(int32_t x, int32_t z) const
{
    (void)x;
    (void)z;
    return true;
}

void AbstractFloorMesh::GetPositions(const Rect& rect, float& x0, float& x1, float& z0, float& z1) const
{
    x0 = kTileSize * float(rect.x);
    x1 = kTileSize * float(int64_t(rect.x) + rect.width);
    z0 = kTileSize * float(rect.y);
    z1 = kTileSize * float(int64_t(rect.y) + rect.height);
}

void AbstractFloorMesh::GetTexCoords(const Rect& rect, float& s0, float& s1, float& t0, float& t1) const
{
    // The coordinates come from the area-wide tile position, not from the rectangle's own corner,
    // so the texture runs on across neighbouring rectangles. Columns 2 to 5 give s0 = 6 and s1 =
    // 2.
    s0 = float(int64_t(rect.x) + rect.width);
    s1 = float(rect.x);
    t0 = float(rect.y);
    t1 = float(int64_t(rect.y) + rect.height);
}

void AbstractFloorMesh::MergeScanlines(const std::vector<std::vector<Rect>>& rows, std::vector<Rect>& out) const
{
    if (rows.empty())
        return;
    // The block is a copy whose heights grow while `rows` stays unchanged.
    std::vector<Rect> block = rows.front();
    const size_t last = rows.size() - 1;
    for (size_t i = 1; i < rows.size(); ++i) {
        // With edge shading the first and the last row stay single rows.
        const bool mayMerge = !m_EdgeShading || (i != 1 && i != last);
        // Refusing i == 1 keeps row 0 alone, and refusing the last index keeps the last row alone.
        // Five equal rows thus become heights 1, 3, 1.
        if (mayMerge && FloorRowsMatch(block, rows[i])) {
            for (Rect& rect : block)
                ++rect.height;
            continue;
        }
        out.insert(out.end(), block.begin(), block.end());
        block = rows[i];
    }
    // The loop writes a block only when a row fails to join it, so the final one is still pending
    // here.
    out.insert(out.end(), block.begin(), block.end());
}

std::unique_ptr<MeshData> AbstractFloorMesh::GenerateMeshData(uint32_t colour, uint32_t edgeColour) const
{
    std::vector<Rect> rects;
    GenerateFloorQuads(rects);
    // Each rectangle takes four vertices, hence the division. The test precedes the narrowing to
    // 32 bits below.
    if (rects.empty() || rects.size() > size_t(MeshData::kMaxVertices / 4))
        return nullptr;
    const uint32_t count = uint32_t(rects.size());
    MeshData::TYPE type = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0;
    if (m_VertexColours)
        type = type | MeshData::TYPE_COLOURS;
    // The sizes must match what FillQuad appends per rectangle, as it does not check for room.
    auto data = std::make_unique<MeshData>(type, 4 * count, 6 * count, false, false);
    for (const Rect& rect : rects)
        FillQuad(*data, rect, colour, edgeColour);
    return data;
}

void AbstractFloorMesh::FillQuad(MeshData& data, const Rect& rect, uint32_t colour, uint32_t edgeColour) const
{
    float x0 = 0.0f, x1 = 0.0f, z0 = 0.0f, z1 = 0.0f;
    float s0 = 0.0f, s1 = 0.0f, t0 = 0.0f, t1 = 0.0f;
    GetPositions(rect, x0, x1, z0, z1);
    GetTexCoords(rect, s0, s1, t0, t1);

    // The base vertex must be read before the loop below advances the position count. After one
    // quad 12 floats are written, so n is 4. This winding makes both triangles face up.
    const int n = int(data.m_PositionsWritten / 3);
    const int order[6] = {n, n + 2, n + 1, n + 2, n + 3, n + 1};
    for (int index : order)
        data.m_Indices[int(data.m_IndicesWritten++)] = index;

    const float corners[4][4] = {{x0, z0, s0, t0}, {x1, z0, s1, t0}, {x0, z1, s0, t1}, {x1, z1, s1, t1}};
    for (const auto& corner : corners) {
        float* position = data.m_Positions + data.m_PositionsWritten;
        position[0] = corner[0];
        position[1] = m_Height;
        position[2] = corner[1];
        data.m_PositionsWritten += 3;
        data.m_TexCoords0[data.m_TexCoords0Written++] = corner[2];
        data.m_TexCoords0[data.m_TexCoords0Written++] = corner[3];
    }

    if (!m_VertexColours || !data.m_Colours)
        return;
    // The test is on the rectangle's sides: both corners of a side on the
    // area's border take the edge colour.
    const int64_t endColumn = int64_t(m_Area.x) + m_Area.width;
    const int64_t endRow = int64_t(m_Area.y) + m_Area.height;
    const bool left = rect.x == m_Area.x;
    const bool right = int64_t(rect.x) + rect.width == endColumn;
    const bool top = rect.y == m_Area.y;
    const bool bottom = int64_t(rect.y) + rect.height == endRow;
    // Same order as `corners`, so each colour lands on its vertex. The top left tile of a 3 x 3
    // area gives true, true, true, false.
    const bool border[4] = {left || top, right || top, left || bottom, right || bottom};
    const uint32_t inner = VertexColourFromARGB(colour);
    const uint32_t edge = VertexColourFromARGB(edgeColour);
    for (bool onBorder : border)
        data.m_Colours[data.m_ColoursWritten++] = m_EdgeShading && onBorder ? edge : inner;
}

void AbstractFloorMesh::SetFloorRect(int32_t x, int32_t z, int32_t width, int32_t depth)
{
    // Stored unchecked: an unusable area is only turned away when the floor is scanned.
    m_Area = {x, z, width, depth};
}

} // namespace qf::app
