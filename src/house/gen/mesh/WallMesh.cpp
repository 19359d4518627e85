// A storey's outer wall along one outline polygon: doors and windows found
// from the house's objects mark wall cells, cells gather into runs, and each
// run writes one strip of quads from the top of the storey to its foot.
#include "house/gen/mesh/WallMesh.h"

#include "house/gen/HGFacingColour3D.h"
#include "house/gen/mesh/MeshData.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Facing.h"
#include "worldgrid/Tile.h"

#include "qf/math/Color.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// The ground floor's wall reaches below the ground, so that no seam shows
// where it meets uneven terrain.
constexpr float kWallBelowGround = 3.2f;
constexpr float kWallSill = 14.4f;
constexpr float kWallLintel = 48.0f;
// Texture rows of the four heights, top first; the same on every storey.
constexpr float kWallRowV[4] = {1.0f, 0.5f, 0.15f, 0.0f};
// The grey of the columns at an inner corner, which would otherwise show a
// hard seam between two shades.
constexpr uint32_t kWallReflexGrey = 0xFF888888u;
// No lot holds a wall this long: a polygon of more cells comes from a
// damaged record and gets no wall instead of a walk over billions of cells.
constexpr int64_t kWallMaxCells = 65536;

// Nearest integer, halves away from zero.
int64_t WallNearest(float value)
{
    return int64_t(std::round(value));
}

uint32_t WallColourWord(const Color& colour)
{
    return uint32_t(colour.m_R) | uint32_t(colour.m_G) << 8 | uint32_t(colour.m_B) << 16 | uint32_t(colour.m_A) << 24;
}

Color WallColour(uint32_t word)
{
    return Color(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
}

// The edge that ends at vertex `i`: from vertex h = i - 1 (the last for i = 0).
struct WallEdge {
    unsigned int m_Start = 0;
    Vector3 m_From;
    float m_DX = 0.0f;
    float m_DY = 0.0f;
    // Cells; -1 for an edge no lot could hold (or not finite).
    int64_t m_Cells = 0;
};

WallEdge WallEdgeAt(const Poly2& outline, unsigned int i)
{
    WallEdge edge;
    edge.m_Start = i == 0 ? outline.size() - 1 : i - 1;
    edge.m_From = outline[edge.m_Start];
    const Vector3 to = outline[i];
    const float ex = to.getX() - edge.m_From.getX();
    const float ey = to.getY() - edge.m_From.getY();
    const float length = std::sqrt(ex * ex + ey * ey);
    if (!std::isfinite(length) || !std::isfinite(edge.m_From.getX()) || !std::isfinite(edge.m_From.getY()) ||
        length + 0.5f > float(kWallMaxCells)) {
        edge.m_Cells = -1;
        return edge;
    }
    edge.m_Cells = int64_t(std::floor(length + 0.5f));
    if (length > 0.0f) {
        edge.m_DX = ex / length;
        edge.m_DY = ey / length;
    }
    return edge;
}

// The footprint marked by a door or window, or false for an object that
// marks none (or whose tiles lie outside the grid's range).
bool WallObjectFootPrint(const HouseRecord& record, const ObjectRecord& object, int floor, WallMesh::FootPrint& out)
{
    const Tile tile = object.GetPosition();
    const int facing = Facing::RotationToFacing(object.GetFacing());
    int64_t frontX = int64_t(tile.m_X) + Facing::GetOffsetX(facing);
    int64_t frontZ = int64_t(tile.m_Z) + Facing::GetOffsetZ(facing);
    int32_t kind;
    if (object.IsType(SYMBOL_OBJECT_ABSTRACT_DOOR)) {
        if (frontX < std::numeric_limits<int32_t>::min() || frontX > std::numeric_limits<int32_t>::max() ||
            frontZ < std::numeric_limits<int32_t>::min() || frontZ > std::numeric_limits<int32_t>::max())
            return false;
        // Only a door between a room and the outside shows on the outer wall.
        const bool inside = record.GetRoomAt(tile) != nullptr;
        const bool frontInside = record.GetRoomAt(Tile(int32_t(frontX), int32_t(frontZ), floor)) != nullptr;
        if (inside == frontInside)
            return false;
        kind = WallMesh::kDoor;
    } else if (object.IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW)) {
        const char* type = object.GetType().c_str();
        if (type && std::strstr(type, "_DOUBLE")) {
            // A double window spans the next tile to the side of its front.
            switch (object.GetFacingEnum()) {
            case 0:
                frontZ += 1;
                break;
            case 1:
                frontX += 1;
                break;
            case 2:
                frontZ -= 1;
                break;
            case 3:
                frontX -= 1;
                break;
            default:
                break;
            }
            kind = WallMesh::kDoubleWindow;
        } else {
            kind = WallMesh::kWindow;
        }
    } else {
        return false;
    }
    const int64_t x0 = std::min<int64_t>(tile.m_X, frontX);
    const int64_t z0 = std::min<int64_t>(tile.m_Z, frontZ);
    const int64_t x1 = std::max<int64_t>(tile.m_X, frontX);
    const int64_t z1 = std::max<int64_t>(tile.m_Z, frontZ);
    if (x0 < std::numeric_limits<int32_t>::min() || z0 < std::numeric_limits<int32_t>::min() ||
        x1 > std::numeric_limits<int32_t>::max() || z1 > std::numeric_limits<int32_t>::max())
        return false;
    out = {kind, int32_t(x0), int32_t(z0), int32_t(x1 - x0 + 1), int32_t(z1 - z0 + 1)};
    return true;
}

int32_t WallCellKind(const std::vector<WallMesh::FootPrint>& footprints, int64_t x, int64_t z)
{
    for (const WallMesh::FootPrint& footprint : footprints)
        if (x >= footprint.m_X && x < int64_t(footprint.m_X) + footprint.m_Width && z >= footprint.m_Z &&
            z < int64_t(footprint.m_Z) + footprint.m_Depth)
            return footprint.m_Kind;
    return WallMesh::kPlain;
}

// Whether the data holds all four attributes with room left for the counts.
bool WallDataHasRoom(const MeshData& data, uint32_t vertices, uint32_t indices)
{
    const uint32_t type = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 |
                          MeshData::TYPE_COLOURS;
    if ((data.m_Type & type) != type)
        return false;
    const uint64_t capacity = data.m_VertexCount;
    return uint64_t(data.m_PositionsWritten) + 3ull * vertices <= 3ull * capacity &&
           uint64_t(data.m_TexCoords0Written) + 2ull * vertices <= 2ull * capacity &&
           uint64_t(data.m_TexCoords1Written) + 2ull * vertices <= 2ull * capacity &&
           uint64_t(data.m_ColoursWritten) + vertices <= capacity &&
           uint64_t(data.m_IndicesWritten) + indices <= data.m_IndexCount;
}

constexpr unsigned int kWallRunIndices[18] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
// The top band split along its other diagonal, so that the grey column of
// an inner corner shades it evenly.
constexpr unsigned int kWallReflexRunIndices[18] = {0, 1, 3, 0, 3, 2, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
constexpr unsigned int kWallDoubleIndices[36] = {0, 1, 3, 3, 1, 4, 1, 2, 4,  4,  2, 5, 3, 4, 6,  6,  4, 7,
                                                 4, 5, 7, 7, 5, 8, 6, 7, 9, 9, 7, 10, 7, 8, 10, 10, 8, 11};

} // namespace

WallMesh::WallMesh(const std::shared_ptr<HouseRecord>& record, int floor, const Poly2& outline)
    : m_Outline(outline), m_Floor(floor)
{
    const unsigned int corners = m_Outline.size();
    m_EdgeSections.resize(corners);
    if (!record || corners == 0)
        return;
    m_IsTopFloor = floor == record->GetFloors() - 1;

    std::vector<FootPrint> footprints;
    const int objects = record->GetObjectCount();
    for (int i = 0; i < objects; ++i) {
        const ObjectRecord object = record->GetObject(i);
        FootPrint footprint;
        if (object.GetPosition().m_Floor == floor && WallObjectFootPrint(*record, object, floor, footprint))
            footprints.push_back(footprint);
    }

    int64_t cellsSeen = 0;
    int64_t vertices = 0;
    int64_t indices = 0;
    for (unsigned int i = 0; i < corners; ++i) {
        const WallEdge edge = WallEdgeAt(m_Outline, i);
        if (edge.m_Cells < 0 || (cellsSeen += edge.m_Cells) > kWallMaxCells) {
            m_EdgeSections.assign(corners, {});
            return;
        }
        const int64_t n = edge.m_Cells;
        // Cells of an edge running toward -x or -z look at the tile behind
        // their far end, so that every cell reads the tile it borders.
        const bool back = WallNearest(edge.m_DX) < 0 || WallNearest(edge.m_DY) < 0;
        const bool startReflex = m_Outline.Reflex(edge.m_Start);
        const bool endReflex = m_Outline.Reflex(i);
        std::vector<SubSection>& runs = m_EdgeSections[i];
        for (int64_t j = 0; j < n; ++j) {
            const float k = float(back ? j + 1 : j);
            const int32_t kind =
                WallCellKind(footprints, WallNearest(edge.m_From.getX() + edge.m_DX * k),
                             WallNearest(edge.m_From.getY() + edge.m_DY * k));
            if (j > 0) {
                SubSection& run = runs.back();
                const bool split = (j == 1 && startReflex) || (j == n - 1 && endReflex) || kind != run.m_Kind ||
                                   kind == kDoor || kind == kWindow || (kind == kDoubleWindow && j == run.m_First + 2);
                if (!split) {
                    ++run.m_Length;
                    continue;
                }
            }
            runs.push_back({kind, int32_t(j), 1});
        }
        for (const SubSection& run : runs) {
            vertices += run.m_Kind == kDoubleWindow ? 12 : 8;
            indices += run.m_Kind == kDoubleWindow ? 36 : 18;
        }
    }
    m_NumVertices = int32_t(vertices);
    m_NumIndices = int32_t(indices);
    m_Valid = m_NumVertices != 0 && m_NumIndices != 0;
}

void WallMesh::Generate(MeshData& data, const Matrix4& transform, int angle) const
{
    if (!m_Valid || !WallDataHasRoom(data, uint32_t(m_NumVertices), uint32_t(m_NumIndices)))
        return;
    const float y0 = kStoreyHeight * float(m_Floor);
    const float heights[4] = {y0 + kStoreyHeight, y0 + kWallLintel, y0 + kWallSill, m_Floor == 0 ? y0 - kWallBelowGround : y0};
    for (unsigned int i = 0; i < m_Outline.size(); ++i) {
        const WallEdge edge = WallEdgeAt(m_Outline, i);
        const std::vector<SubSection>& runs = m_EdgeSections[i];
        if (runs.empty())
            continue;
        // The edge's outward facing in a counter-clockwise polygon.
        const uint32_t c = HGFacingColour(Vector3(edge.m_DY, -edge.m_DX, 0.0f), angle);
        const Color facing = WallColour(c);
        const uint32_t half = WallColourWord(Color::Interpolate(Color::BLACK, facing, 0.5f));
        const uint32_t threeQuarter = WallColourWord(Color::Interpolate(Color::BLACK, facing, 0.75f));
        const uint32_t top = m_IsTopFloor ? half : c;
        const uint32_t bottom = m_Floor == 0 ? threeQuarter : c;
        const bool startReflex = m_Outline.Reflex(edge.m_Start);
        const bool endReflex = m_Outline.Reflex(i);
        const auto at = [&](float k, float y, float* out) {
            out[0] = kTileSize * (edge.m_From.getX() + edge.m_DX * k);
            out[1] = y;
            out[2] = kTileSize * (edge.m_From.getY() + edge.m_DY * k);
        };

        for (const SubSection& run : runs) {
            if (run.m_Kind == kDoubleWindow) {
                // Two cells whatever the run's length, so that a double
                // window cut at an inner corner still shows whole.
                float positions[36];
                float uv0[24];
                float uv1[24];
                uint32_t colours[12];
                constexpr float kOverlayU[3] = {1.0f / 3.0f, 0.0f, 1.0f / 3.0f};
                for (int row = 0; row < 4; ++row)
                    for (int column = 0; column < 3; ++column) {
                        const int v = row * 3 + column;
                        const float k = float(run.m_First + column);
                        at(k, heights[row], positions + 3 * v);
                        uv0[2 * v] = k / 3.0f;
                        uv0[2 * v + 1] = kWallRowV[row];
                        uv1[2 * v] = kOverlayU[column];
                        uv1[2 * v + 1] = kWallRowV[row];
                        colours[v] = row == 0 ? top : row == 3 ? bottom : c;
                    }
                Fill(data, transform, positions, 36, uv0, uv1, 24, kWallDoubleIndices, 36);
                std::copy(colours, colours + 12, data.m_Colours + data.m_ColoursWritten);
                data.m_ColoursWritten += 12;
                continue;
            }
            const bool reflexStart = run.m_First == 0 && startReflex;
            const bool reflexEnd = int64_t(run.m_First) == edge.m_Cells - 1 && endReflex;
            const uint32_t columnColour[2] = {reflexStart ? kWallReflexGrey : c, reflexEnd ? kWallReflexGrey : c};
            // A ground-floor door opens on the ground: its foot keeps the
            // full shade.
            const uint32_t foot = run.m_Kind == kDoor && m_Floor == 0 ? c : bottom;
            float overlayU[2] = {0.0f, 0.0f};
            if (run.m_Kind == kDoor) {
                overlayU[0] = 2.0f / 3.0f;
                overlayU[1] = 1.0f;
            } else if (run.m_Kind == kWindow) {
                overlayU[0] = 1.0f / 3.0f;
                overlayU[1] = 2.0f / 3.0f;
            }
            float positions[24];
            float uv0[16];
            float uv1[16];
            uint32_t colours[8];
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 2; ++column) {
                    const int v = row * 2 + column;
                    const float k = float(run.m_First + (column == 0 ? 0 : run.m_Length));
                    at(k, heights[row], positions + 3 * v);
                    uv0[2 * v] = k / 3.0f;
                    uv0[2 * v + 1] = kWallRowV[row];
                    // Plain wall shows no overlay at all.
                    uv1[2 * v] = overlayU[column];
                    uv1[2 * v + 1] = run.m_Kind == kPlain ? 0.0f : kWallRowV[row];
                    colours[v] = row == 0   ? std::min(columnColour[column], top)
                                 : row == 3 ? std::min(columnColour[column], foot)
                                            : columnColour[column];
                }
            Fill(data, transform, positions, 24, uv0, uv1, 16, reflexStart ? kWallReflexRunIndices : kWallRunIndices, 18);
            std::copy(colours, colours + 8, data.m_Colours + data.m_ColoursWritten);
            data.m_ColoursWritten += 8;
        }
    }
}

void WallMesh::Fill(MeshData& data, const Matrix4& transform, const float* positions, unsigned int positionCount,
                    const float* texCoords0, const float* texCoords1, unsigned int texCoordCount,
                    const unsigned int* indices, unsigned int indexCount) const
{
    const uint32_t type = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1;
    const uint64_t capacity = data.m_VertexCount;
    if ((data.m_Type & type) != type || uint64_t(data.m_PositionsWritten) + positionCount > 3 * capacity ||
        uint64_t(data.m_TexCoords0Written) + texCoordCount > 2 * capacity ||
        uint64_t(data.m_TexCoords1Written) + texCoordCount > 2 * capacity ||
        uint64_t(data.m_IndicesWritten) + indexCount > data.m_IndexCount)
        return;
    const unsigned int base = data.m_PositionsWritten / 3;
    for (unsigned int p = 0; p + 2 < positionCount; p += 3) {
        const Vector4 world = transform * Point3(positions[p], positions[p + 1], positions[p + 2]);
        data.m_Positions[data.m_PositionsWritten++] = world.getX();
        data.m_Positions[data.m_PositionsWritten++] = world.getY();
        data.m_Positions[data.m_PositionsWritten++] = world.getZ();
    }
    for (unsigned int t = 0; t < texCoordCount; ++t) {
        data.m_TexCoords0[data.m_TexCoords0Written++] = texCoords0[t];
        data.m_TexCoords1[data.m_TexCoords1Written++] = texCoords1[t];
    }
    for (unsigned int n = 0; n < indexCount; ++n)
        data.m_Indices[data.m_IndicesWritten++] = int(indices[n] + base);
}

} // namespace qf::app
