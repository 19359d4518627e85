// Roof faces: rows found by walking the face's edges over a half-tile grid,
// tiles chosen by which cells the row above covers, then written into mesh
// data.
#include "house/gen/mesh/Roof.h"

#include "house/gen/HGFacingColour3D.h"
#include "house/gen/HGGeometry.h"
#include "house/gen/mesh/MeshData.h"

#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

// One atlas cell in texture coordinates; the atlas is 6 x 6 cells.
constexpr float kAtlasCell = 0.16666667f;
// World units of one grid cell along the eave and of one level's rise (the
// float nearest 32 / 3: a slope of 2 in 3).
constexpr float kCell = 16.0f;
constexpr float kRise = 10.666667f;
// Corners of a face lie on the eave line within this.
constexpr float kOnEave = 0.01f;
constexpr float kShortEdge = 0.01f;
// A face walking further than this many cells from its anchor (or by a
// length that is not a number) lies far outside any lot: it comes from
// damaged input and is not built.
constexpr int64_t kMaxWalk = int64_t(1) << 16;

struct RoofAtlasCorner {
    int8_t m_Column;
    int8_t m_Row;
};

// Triangle tiles, corners in the order the vertices are written.
constexpr RoofAtlasCorner kTriangleTiles[6][3] = {
    {{1, 3}, {2, 3}, {2, 4}}, {{5, 3}, {6, 3}, {6, 4}}, {{2, 4}, {3, 4}, {3, 5}},
    {{4, 5}, {5, 5}, {5, 6}}, {{4, 4}, {3, 3}, {3, 4}}, {{5, 5}, {4, 4}, {4, 5}},
};

// Quad tiles: upper start, upper end, lower start, lower end. Type 14 reads
// columns 7 and 8, past the atlas; with repeating texture coordinates that
// shows cell (1, 5), where the roof textures keep that tile.
constexpr RoofAtlasCorner kQuadTiles[15][4] = {
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1}, {1, 1}, {0, 2}, {1, 2}}, {{0, 2}, {1, 2}, {0, 3}, {1, 3}},
    {{5, 5}, {6, 5}, {5, 6}, {6, 6}}, {{1, 4}, {2, 4}, {1, 5}, {2, 5}}, {{4, 4}, {3, 4}, {4, 5}, {3, 5}},
    {{3, 3}, {2, 3}, {3, 4}, {2, 4}}, {{0, 3}, {1, 3}, {0, 4}, {1, 4}}, {{2, 4}, {1, 4}, {2, 5}, {1, 5}},
    {{3, 4}, {4, 4}, {3, 5}, {4, 5}}, {{2, 3}, {3, 3}, {2, 4}, {3, 4}}, {{1, 3}, {0, 3}, {1, 4}, {0, 4}},
    {{0, 4}, {1, 4}, {0, 5}, {1, 5}}, {{1, 4}, {0, 4}, {1, 5}, {0, 5}}, {{7, 5}, {8, 5}, {7, 6}, {8, 6}},
};

// The shingle strips (ridge, middle, eave) that repeat along a run.
constexpr unsigned int kStripTypes = 3;

void RoofWritePoint(MeshData& data, const Matrix4& transform, const Vector3& p)
{
    const Vectormath::Aos::Vector4 world = transform * Vectormath::Aos::Point3(p.getX(), p.getY(), p.getZ());
    float* out = data.m_Positions + data.m_PositionsWritten;
    out[0] = world.getX();
    out[1] = world.getY();
    out[2] = world.getZ();
    data.m_PositionsWritten += 3;
}

void RoofWriteTexCoord(MeshData& data, float column, float row)
{
    float* out = data.m_TexCoords0 + data.m_TexCoords0Written;
    out[0] = column * kAtlasCell;
    out[1] = 1.0f - row * kAtlasCell;
    data.m_TexCoords0Written += 2;
}

void RoofWriteIndex(MeshData& data, uint32_t vertex)
{
    data.m_Indices[static_cast<int32_t>(data.m_IndicesWritten)] = static_cast<int>(vertex);
    ++data.m_IndicesWritten;
}

// The tile of cell `i` of a row, from which of it and its
// neighbours the row above leaves open.
uint32_t RoofTileType(const RoofMesh::Row& row, const std::vector<bool>& open, int32_t i)
{
    const bool eave = row.m_Level == 0;
    const bool first = i == 0;
    const bool last = i == row.m_QuadCount - 1;
    const bool single = row.m_QuadCount == 1;
    const bool here = open[static_cast<size_t>(i)];
    const bool left = first ? row.m_StartOpen : open[static_cast<size_t>(i - 1)];
    const bool right = last ? row.m_EndOpen : open[static_cast<size_t>(i + 1)];
    if (left && here) {
        if (eave)
            return 3;
        if (first && row.m_StartWidens)
            return 6;
        if (last && row.m_EndWidens)
            return 10;
        return 0;
    }
    if (left)
        return right ? 14 : eave ? 5 : single ? 13 : 4;
    if (here)
        return eave ? 3 : 0;
    if (right)
        return eave ? 9 : single ? 12 : 8;
    if (eave)
        return 2;
    if (first && row.m_StartWidens)
        return 7;
    if (last && row.m_EndWidens)
        return 11;
    return 1;
}

} // namespace

RoofMesh::RoofMesh(const Poly2& face) : m_Outline(face)
{
    const unsigned int n = m_Outline.size();
    if (n < 3) {
        m_Valid = false;
        return;
    }
    const Vector3 d = m_Outline.ToNext(0);

    // Anchor the grid at the corner furthest back along the eave line.
    float best = 0.0f;
    for (unsigned int i = 1; i + 1 < n; ++i) {
        const float c = Vectormath::Aos::dot(d, Vectormath::Aos::normalize(m_Outline[i] - m_Outline[0]));
        if (c < best && HGDistanceToLine(m_Outline[i], m_Outline[0], m_Outline[1]) < kOnEave) {
            m_StartVertex = static_cast<int32_t>(i);
            best = c;
        }
    }

    // Walk the edges: diagonal edges bound the rows' ends (turning left of
    // the eave, going up) or starts (going down); axis edges only move along.
    int64_t e = 0;
    int64_t k = 0;
    for (unsigned int f = 0; f < n; ++f) {
        const unsigned int a = (static_cast<unsigned int>(m_StartVertex) + f) % n;
        const unsigned int b = (a + 1) % n;
        const Vector3 t = m_Outline.ToNext(a);
        const float length = Vectormath::Aos::length(m_Outline[b] - m_Outline[a]);
        if (length < kShortEdge)
            continue;
        const bool forward = Vectormath::Aos::dot(d, t) > 0.0f;
        const int64_t s = forward ? 1 : -1;
        if (std::fabs(t.getX()) > 0.5f && std::fabs(t.getY()) > 0.5f) {
            const float cells = length * 0.70710677f * 2.0f + 0.1f;
            if (!(cells < static_cast<float>(kMaxWalk))) {
                m_Valid = false;
                return;
            }
            const int64_t m = static_cast<int64_t>(cells);
            if (d.getX() * t.getY() - d.getY() * t.getX() > 0.0f) {
                for (int64_t j = 0; j < m; ++j) {
                    const int position = static_cast<int>(e + j * s);
                    const unsigned int level = static_cast<unsigned int>(k + j);
                    if (Row* row = FindIncompleteRow(m_Rows, position, level, false, true)) {
                        row->m_End = position;
                        row->m_HasEnd = true;
                        row->m_EndWidens = forward;
                    } else {
                        Row added;
                        added.m_Level = level;
                        added.m_End = position;
                        added.m_HasEnd = true;
                        added.m_EndWidens = forward;
                        m_Rows.push_back(added);
                    }
                }
                k += m;
            } else {
                for (int64_t j = 1; j <= m; ++j) {
                    const int position = static_cast<int>(e + j * s);
                    const unsigned int level = static_cast<unsigned int>(k - j);
                    if (Row* row = FindIncompleteRow(m_Rows, position, level, true, false)) {
                        row->m_Start = position;
                        row->m_HasStart = true;
                        row->m_StartWidens = forward;
                    } else {
                        Row added;
                        added.m_Level = level;
                        added.m_Start = position;
                        added.m_HasStart = true;
                        added.m_StartWidens = forward;
                        m_Rows.push_back(added);
                    }
                }
                k -= m;
            }
            e += m * s;
        } else {
            const float cells = length + 0.1f;
            if (!(cells < static_cast<float>(kMaxWalk))) {
                m_Valid = false;
                return;
            }
            const int64_t m = static_cast<int64_t>(cells);
            e += forward ? 2 * m : -2 * m;
        }
        if (e > kMaxWalk || e < -kMaxWalk || k > kMaxWalk || k < -kMaxWalk) {
            m_Valid = false;
            return;
        }
    }

    m_Rows.erase(std::remove_if(m_Rows.begin(), m_Rows.end(),
                                [](const Row& row) { return row.m_HasStart && row.m_HasEnd && row.m_Start == row.m_End; }),
                 m_Rows.end());

    // Counted in 64 bits: a face that cannot fit one mesh is refused.
    int64_t vertices = 0;
    int64_t indices = 0;
    // The rows of each level, so that a cell asks only the rows just above.
    std::map<uint32_t, std::vector<const Row*>> rowsOfLevel;
    for (const Row& row : m_Rows)
        rowsOfLevel[row.m_Level].push_back(&row);
    const auto covered = [&rowsOfLevel](const Row& row, int64_t q) {
        const auto above = rowsOfLevel.find(row.m_Level + 1);
        if (above == rowsOfLevel.end())
            return false;
        for (const Row* other : above->second)
            if (other != &row && other->m_Start <= q && q < other->m_End)
                return true;
        return false;
    };
    for (Row& row : m_Rows) {
        if (!row.m_HasStart || !row.m_HasEnd) {
            m_Valid = false;
            return;
        }
        int64_t quads = int64_t(row.m_End) - row.m_Start - (row.m_EndWidens ? 0 : 1) - (row.m_StartWidens ? 0 : 1);
        row.m_QuadCount = static_cast<int32_t>(std::max<int64_t>(quads, 0));
        const int64_t firstCell = int64_t(row.m_Start) + (row.m_StartWidens ? 0 : 1);
        row.m_StartOpen = !covered(row, row.m_StartWidens ? int64_t(row.m_Start) - 1 : row.m_Start);
        row.m_EndOpen = !covered(row, firstCell + row.m_QuadCount);
        if (row.m_QuadCount >= 1) {
            std::vector<bool> open(static_cast<size_t>(row.m_QuadCount));
            for (int32_t i = 0; i < row.m_QuadCount; ++i)
                open[static_cast<size_t>(i)] = !covered(row, firstCell + i);
            for (int32_t i = 0; i < row.m_QuadCount; ++i) {
                const uint32_t type = RoofTileType(row, open, i);
                if (!row.m_Sections.empty() && row.m_Sections.back().m_TileType == type) {
                    ++row.m_Sections.back().m_Length;
                    continue;
                }
                row.m_Sections.push_back({type, i, 1});
                vertices += 4;
                indices += 6;
            }
        }
        vertices += 6;
        indices += 6;
        if (vertices > int64_t(MeshData::kMaxVertices)) {
            m_Valid = false;
            return;
        }
        m_NumVertices = static_cast<int32_t>(vertices);
        m_NumIndices = static_cast<int32_t>(indices);
    }
    m_Valid = m_NumVertices != 0 && m_NumIndices != 0;
}

RoofMesh::Row* RoofMesh::FindIncompleteRow(std::vector<Row>& rows, int position, unsigned int level, bool wantStart,
                                           bool wantEnd) const
{
    if (!wantStart && !wantEnd)
        return nullptr;
    for (Row& row : rows) {
        if (row.m_Level != level)
            continue;
        const bool startFits = !row.m_HasStart && row.m_End >= position;
        const bool endFits = !row.m_HasEnd && row.m_Start <= position;
        if ((wantStart && startFits) || (wantEnd && endFits))
            return &row;
    }
    return nullptr;
}

void RoofMesh::Generate(MeshData& data, const Matrix4& transform, float storeys)
{
    // An invalid face, or data without room for the whole face, gets
    // nothing: a face is never written in part or past the data's end.
    const uint64_t vertices = static_cast<uint64_t>(m_NumVertices);
    const uint64_t capacity = data.m_VertexCount;
    if (!m_Valid || data.m_Positions == nullptr || data.m_TexCoords0 == nullptr || data.m_Colours == nullptr ||
        data.m_PositionsWritten + 3 * vertices > 3 * capacity || data.m_TexCoords0Written + 2 * vertices > 2 * capacity ||
        data.m_ColoursWritten + vertices > capacity ||
        data.m_IndicesWritten + static_cast<uint64_t>(m_NumIndices) > data.m_IndexCount)
        return;
    m_FirstColour = static_cast<int32_t>(data.m_ColoursWritten);
    for (int32_t i = 0; i < m_NumVertices; ++i)
        data.m_Colours[data.m_ColoursWritten + static_cast<uint32_t>(i)] = 0xFFFFFFFFu;
    data.m_ColoursWritten += static_cast<uint32_t>(m_NumVertices);

    const Vector3 d = m_Outline.ToNext(0);
    const Vector3 step(kCell * d.getX(), 0.0f, kCell * d.getY());
    const Vector3 up(-kCell * d.getY(), kRise, kCell * d.getX());
    const Vector3& v = m_Outline[static_cast<unsigned int>(m_StartVertex)];
    const Vector3 anchor(kTileSize * v.getX(), kStoreyHeight * storeys, kTileSize * v.getY());
    for (const Row& row : m_Rows)
        row.Generate(data, transform, anchor, step, up);
}

void RoofMesh::ApplyDayNightTint(int angle, int, uint32_t* colours) const
{
    // A batch hands out no colours for a piece it refused.
    if (colours == nullptr || m_FirstColour < 0)
        return;
    const Vector3 d = m_Outline.ToNext(0);
    const uint32_t colour = HGFacingColour(Vector3(d.getY(), -d.getX(), 0.0f), angle);
    std::fill(colours + m_FirstColour, colours + m_FirstColour + m_NumVertices, colour);
}

void RoofMesh::Row::Generate(MeshData& data, const Matrix4& transform, const Vector3& anchor, const Vector3& step,
                             const Vector3& up) const
{
    const float level = static_cast<float>(m_Level);
    const auto at = [&](int64_t p, float l) { return anchor + step * static_cast<float>(p) + up * l; };
    const bool eave = m_Level == 0;
    int64_t c = m_Start;

    if (m_StartWidens) {
        const unsigned int type = m_StartOpen ? (eave ? 3 : 0) : (eave ? 2 : 1);
        AddTri(data, transform, at(c - 1, level + 1), at(c, level + 1), at(c, level), type, false);
    } else {
        AddTri(data, transform, at(c, level), at(c + 1, level + 1), at(c + 1, level), eave ? 5 : 4, false);
        c += 1;
    }
    if (m_QuadCount >= 1)
        for (const SubSection& run : m_Sections) {
            AddQuad(data, transform, at(c, level), step, up, run.m_TileType, static_cast<unsigned int>(run.m_Length));
            c += run.m_Length;
        }
    if (m_EndWidens) {
        const unsigned int type = m_EndOpen ? 0 : (eave ? 2 : 1);
        AddTri(data, transform, at(c + 1, level + 1), at(c, level + 1), at(c, level), type, true);
    } else {
        AddTri(data, transform, at(c + 1, level), at(c, level + 1), at(c, level), eave ? 5 : 4, true);
    }
}

void RoofMesh::Row::AddTri(MeshData& data, const Matrix4& transform, const Vector3& p1, const Vector3& p2,
                           const Vector3& p3, unsigned int type, bool end)
{
    const uint32_t w = data.m_PositionsWritten / 3;
    for (const Vector3* p : {&p1, &p2, &p3})
        RoofWritePoint(data, transform, *p);
    for (const RoofAtlasCorner& corner : kTriangleTiles[type])
        RoofWriteTexCoord(data, corner.m_Column, corner.m_Row);
    // An end triangle's corners run the other way along the row.
    static constexpr uint32_t kStartOrder[3] = {0, 1, 2};
    static constexpr uint32_t kEndOrder[3] = {2, 1, 0};
    for (const uint32_t offset : end ? kEndOrder : kStartOrder)
        RoofWriteIndex(data, w + offset);
}

void RoofMesh::Row::AddQuad(MeshData& data, const Matrix4& transform, const Vector3& lowerStart, const Vector3& step,
                            const Vector3& up, unsigned int type, unsigned int length)
{
    const uint32_t w = data.m_PositionsWritten / 3;
    const Vector3 lowerEnd = lowerStart + step * static_cast<float>(length);
    RoofWritePoint(data, transform, lowerStart + up);
    RoofWritePoint(data, transform, lowerEnd + up);
    RoofWritePoint(data, transform, lowerStart);
    RoofWritePoint(data, transform, lowerEnd);
    const RoofAtlasCorner(&tile)[4] = kQuadTiles[type];
    for (int corner = 0; corner < 4; ++corner) {
        float column = tile[corner].m_Column;
        // The end corners (upper end, lower end) of a strip span the run.
        if (type < kStripTypes && corner % 2 == 1)
            column = static_cast<float>(length);
        RoofWriteTexCoord(data, column, tile[corner].m_Row);
    }
    for (const uint32_t offset : {0u, 1u, 2u, 2u, 1u, 3u})
        RoofWriteIndex(data, w + offset);
}

} // namespace qf::app
