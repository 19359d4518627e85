// Generated floors: the tiles where a floor exists merged into quads, and
// the mesh data of those quads.
#include "house/live/AbstractFloorMesh.h"

#include "house/gen/mesh/MeshData.h"
#include "house/live/VertexColour.h"

#include <limits>

namespace qf::app {
namespace {

constexpr float kFloorTileSize = 32.0f;

// Whether the rectangle has area, fits the cap and keeps every tile it
// names within the tile range.
bool FloorRectUsable(int32_t x, int32_t z, int32_t width, int32_t depth)
{
    if (width <= 0 || depth <= 0 || width > AbstractFloorMesh::kMaxFloorSide ||
        depth > AbstractFloorMesh::kMaxFloorSide)
        return false;
    return int64_t(x) + width <= std::numeric_limits<int32_t>::max() &&
           int64_t(z) + depth <= std::numeric_limits<int32_t>::max();
}

} // namespace

AbstractFloorMesh::AbstractFloorMesh(bool vertexColours, bool edgeTint)
    : m_VertexColours(vertexColours), m_EdgeTint(edgeTint)
{
}

AbstractFloorMesh::~AbstractFloorMesh() = default;

std::vector<AbstractFloorMesh::FloorQuad> AbstractFloorMesh::GenerateFloorQuads() const
{
    std::vector<FloorQuad> quads;
    if (!FloorRectUsable(m_X, m_Z, m_Width, m_Depth))
        return quads;
    const size_t width = size_t(m_Width);
    // 1 where a floor tile still waits for its quad.
    std::vector<uint8_t> open(width * size_t(m_Depth));
    for (int32_t row = 0; row < m_Depth; ++row)
        for (int32_t column = 0; column < m_Width; ++column)
            open[size_t(row) * width + size_t(column)] = IsFloorAt(m_X + column, m_Z + row) ? 1 : 0;
    const auto at = [&open, width](int32_t column, int32_t row) -> uint8_t& {
        return open[size_t(row) * width + size_t(column)];
    };

    for (int32_t row = 0; row < m_Depth; ++row) {
        for (int32_t column = 0; column < m_Width; ++column) {
            if (!at(column, row))
                continue;
            int32_t runWidth = 1;
            while (column + runWidth < m_Width && at(column + runWidth, row))
                ++runWidth;
            int32_t runDepth = 1;
            for (; row + runDepth < m_Depth; ++runDepth) {
                bool whole = true;
                for (int32_t c = column; c < column + runWidth && whole; ++c)
                    whole = at(c, row + runDepth) != 0;
                if (!whole)
                    break;
            }
            for (int32_t r = row; r < row + runDepth; ++r)
                for (int32_t c = column; c < column + runWidth; ++c)
                    at(c, r) = 0;
            quads.push_back({m_X + column, m_Z + row, runWidth, runDepth});
        }
    }
    return quads;
}

bool AbstractFloorMesh::IsFloorAt(int32_t column, int32_t row) const
{
    (void)column;
    (void)row;
    return true;
}

std::unique_ptr<MeshData> AbstractFloorMesh::GenerateMeshData(uint32_t tint, uint32_t edge) const
{
    const std::vector<FloorQuad> quads = GenerateFloorQuads();
    if (quads.empty() || quads.size() > size_t(MeshData::kMaxVertices / 4))
        return nullptr;
    const uint32_t count = uint32_t(quads.size());
    MeshData::TYPE type = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0;
    if (m_VertexColours)
        type = type | MeshData::TYPE_COLOURS;
    auto data = std::make_unique<MeshData>(type, 4 * count, 6 * count, false, true);
    const uint32_t colours[2] = {VertexColourFromARGB(tint), VertexColourFromARGB(edge)};

    const int64_t right = int64_t(m_X) + m_Width, back = int64_t(m_Z) + m_Depth;
    for (const FloorQuad& quad : quads) {
        const int32_t columns[2] = {quad.m_X, quad.m_X + quad.m_Width};
        const int32_t rows[2] = {quad.m_Z, quad.m_Z + quad.m_Depth};
        // Corners a (x0, z0), b (x0, z1), c (x1, z0), d (x1, z1): with the
        // quad indices both triangles face up.
        for (int corner = 0; corner < 4; ++corner) {
            const int32_t column = columns[corner / 2], row = rows[corner % 2];
            float* position = data->m_Positions + data->m_PositionsWritten;
            position[0] = float(column) * kFloorTileSize;
            position[1] = m_FloorHeight;
            position[2] = float(row) * kFloorTileSize;
            data->m_PositionsWritten += 3;
            data->m_TexCoords0[data->m_TexCoords0Written++] = float(column - m_X);
            data->m_TexCoords0[data->m_TexCoords0Written++] = float(row - m_Z);
            if (data->m_Colours) {
                const bool outline = column == m_X || column == right || row == m_Z || row == back;
                data->m_Colours[data->m_ColoursWritten++] = colours[m_EdgeTint && outline ? 1 : 0];
            }
        }
    }
    return data;
}

void AbstractFloorMesh::SetFloorRect(int32_t x, int32_t z, int32_t width, int32_t depth)
{
    m_X = x;
    m_Z = z;
    m_Width = width;
    m_Depth = depth;
}

} // namespace qf::app
