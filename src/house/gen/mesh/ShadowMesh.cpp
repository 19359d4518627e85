// The house's ground shadow: a grid over the outline's box with margins
// toward the light's side, darkened along every wall and, beside walls that
// face along the light, on two more lines.
#include "house/gen/mesh/ShadowMesh.h"

#include "house/gen/HGGeometry.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/mesh/MeshData.h"

#include "qf/LogBuffer.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf::app {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// Tiles of grid beyond the walls: the shadow's side gets the long margin.
constexpr int64_t kShadowNearMargin = 1;
// Shadow lines reach two steps past a wall, and the rest covers truncation: an end at 3.5 gives a
// box end of 3 but rounds to 4 when shaded, so its shadow reaches 6, inside 3 + 4.
constexpr int64_t kShadowFarMargin = 4;
// Plan coordinates beyond this are no house's; their grid would not fit.
constexpr float kShadowPlanLimit = 1.0e9f;

// Nearest integer, halves away from zero.
int64_t ShadowNearest(float value)
{
    return int64_t(std::round(value));
}

} // namespace

void CollectWalls(const Poly2& polygon, std::vector<std::pair<Vector3, Vector3>>& walls)
{
    const unsigned int count = polygon.size();
    // An empty ring never enters the loop, so count - 1 cannot wrap around.
    for (unsigned int i = 0; i < count; ++i)
        walls.emplace_back(polygon[i == 0 ? count - 1 : i - 1], polygon[i]);
    for (const Poly2& hole : polygon.m_Holes)
        CollectWalls(hole, walls);
}

// Lays out the whole grid first and then paints it wall by wall. Every early return leaves the
// counts at zero, which Generate takes as nothing to write.
ShadowMesh::ShadowMesh(const OutlineGenerator& outline, int angle)
{
    const Vector3 light = HGShadowDirection(angle);
    // Rounded to whole tiles, so that shifted shadow lines land on grid points. The plan's second
    // component is the world's z.
    const int64_t sx = ShadowNearest(light.getX());
    const int64_t sz = ShadowNearest(light.getY());

    std::vector<std::pair<Vector3, Vector3>> walls;
    for (const Poly2& polygon : outline.m_Outlines)
        CollectWalls(polygon, walls);
    if (walls.empty())
        return;

    float lowX = std::numeric_limits<float>::infinity();
    float lowZ = lowX;
    float highX = -lowX;
    float highZ = -lowX;
    for (const auto& wall : walls)
        for (const Vector3& end : {wall.first, wall.second}) {
            // Written as a negated test so that NaN is refused too. It must precede the integer
            // casts, and it keeps width * rows near 4e18 at most, which int64_t holds.
            if (!(std::fabs(end.getX()) < kShadowPlanLimit) || !(std::fabs(end.getY()) < kShadowPlanLimit)) {
                log::error.GetStream() << "ShadowMesh: an outline far off any lot casts no shadow\n";
                return;
            }
            lowX = std::min(lowX, end.getX());
            highX = std::max(highX, end.getX());
            lowZ = std::min(lowZ, end.getY());
            highZ = std::max(highZ, end.getY());
        }
    // The box's ends are truncated toward zero.
    const int64_t x0 = int64_t(lowX) - (sx > 0 ? kShadowNearMargin : kShadowFarMargin);
    const int64_t x1 = int64_t(highX) + (sx > 0 ? kShadowFarMargin : kShadowNearMargin);
    const int64_t z0 = int64_t(lowZ) - (sz > 0 ? kShadowNearMargin : kShadowFarMargin);
    const int64_t z1 = int64_t(highZ) + (sz > 0 ? kShadowFarMargin : kShadowNearMargin);
    // Both ends count: a 3 x 2 room at the origin with sx = -1 and sz = 1 spans x -4 to 4 and z -1
    // to 6, so 9 x 8 = 72 points.
    const int64_t width = x1 - x0 + 1;
    const int64_t rows = z1 - z0 + 1;
    if (width * rows > kMaxPoints) {
        log::error.GetStream() << "ShadowMesh: a grid of " << width * rows << " points is more than a mesh can draw\n";
        return;
    }

    m_GridPoints.reserve(size_t(width * rows));
    // Row by row with x running fastest; the cell indices and the shading below both compute a
    // point's place from this order.
    for (int64_t z = z0; z <= z1; ++z)
        for (int64_t x = x0; x <= x1; ++x)
            m_GridPoints.push_back(Vector3(kTileSize * float(x), kTileSize * float(z), 0.0f));
    m_GridColours.assign(m_GridPoints.size(), 0u);
    m_GridIndices.reserve(size_t((rows - 1) * (width - 1) * 6));
    for (int64_t r = 0; r < rows - 1; ++r)
        for (int64_t q = 0; q < width - 1; ++q) {
            // With a width of 9 the first cell gives triangles 0, 9, 1 and 9, 10, 1.
            const uint32_t v = uint32_t(r * width + q);
            const uint32_t w = uint32_t(width);
            for (uint32_t index : {v, v + w, v + 1, v + w, v + w + 1, v + 1})
                m_GridIndices.push_back(index);
        }

    // A stepped line can overshoot the box on a slanted wall: points off the
    // grid are skipped.
    const auto shade = [&](int64_t x, int64_t z, bool raise) {
        if (x < x0 || x > x1 || z < z0 || z > z1)
            return;
        uint32_t& colour = m_GridColours[size_t((z - z0) * width + (x - x0))];
        // Only zero and kShadowColour are ever stored, so overlapping lines never add up to a
        // darker shade.
        colour = raise ? std::max(colour, kShadowColour) : kShadowColour;
    };
    for (const auto& [from, to] : walls) {
        const float ex = to.getX() - from.getX();
        const float ez = to.getY() - from.getY();
        const float length = std::sqrt(ex * ex + ez * ez);
        // Repeated corners make a wall of no length: its direction stays zero and it shades just
        // its own point.
        const float ux = length > 0.0f ? ex / length : 0.0f;
        const float uz = length > 0.0f ? ez / length : 0.0f;
        const int64_t stepX = ShadowNearest(ux);
        const int64_t stepZ = ShadowNearest(uz);
        const int64_t i0 = ShadowNearest(from.getX());
        const int64_t j0 = ShadowNearest(from.getY());
        // A diagonal from (3, 0) to (0, 3) is 4.24 long, so it takes 4 steps of (-1, 1) and ends
        // at (-1, 4), one past the corner.
        const int64_t steps = ShadowNearest(length);
        // Outer side along the light: the wall throws its shadow over the
        // next two lines.
        const bool lit = light.getX() * uz - light.getY() * ux > 0.0f;
        // Both ends are included, so a wall of 3 tiles shades 4 points.
        for (int64_t t = 0; t <= steps; ++t) {
            const int64_t x = i0 + t * stepX;
            const int64_t z = j0 + t * stepZ;
            shade(x, z, false);
            if (lit) {
                shade(x + sx, z + sz, true);
                shade(x + 2 * sx, z + 2 * sz, true);
            }
        }
    }
    m_NumIndices = int32_t(m_GridIndices.size());
    m_NumVertices = int32_t(m_GridPoints.size());
}

void ShadowMesh::Generate(MeshData& data, const Matrix4& transform, int unused) const
{
    (void)unused;
    const uint32_t type = MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS;
    const uint64_t capacity = data.m_VertexCount;
    // All room is checked before the first write, so the data is never left half filled.
    if (m_NumVertices == 0 || (data.m_Type & type) != type ||
        uint64_t(data.m_PositionsWritten) + 3ull * m_GridPoints.size() > 3 * capacity ||
        uint64_t(data.m_ColoursWritten) + m_GridColours.size() > capacity ||
        uint64_t(data.m_IndicesWritten) + m_GridIndices.size() > data.m_IndexCount)
        return;
    // No base is added, unlike in WallMesh::Fill, so the grid's points must be the first in the
    // data.
    for (uint32_t index : m_GridIndices)
        data.m_Indices[data.m_IndicesWritten++] = int(index);
    for (size_t p = 0; p < m_GridPoints.size(); ++p) {
        // The grid keeps z in its second component; here it moves to the third, with height 0
        // before the transform.
        const Vector4 world = transform * Point3(m_GridPoints[p].getX(), 0.0f, m_GridPoints[p].getY());
        data.m_Positions[data.m_PositionsWritten++] = world.getX();
        data.m_Positions[data.m_PositionsWritten++] = world.getY();
        data.m_Positions[data.m_PositionsWritten++] = world.getZ();
        data.m_Colours[data.m_ColoursWritten++] = m_GridColours[p];
    }
}

void ShadowMesh::ApplyDayNightTint(uint32_t* colours, int count) const
{
    (void)colours;
    (void)count;
}

} // namespace qf::app
