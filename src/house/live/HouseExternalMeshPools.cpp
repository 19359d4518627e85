// The town-map pools of a house's exterior: a sunken floor and side walls, a
// translucent water surface just below the ground and a ring of paving tiles
// round each pool, every pool of the lot in three sections that go to three
// batches shared by all the town's houses.
#include "house/live/HouseExternalMesh.h"

#include "buildmode/Footprint.h"
#include "house/PoolRecord.h"
#include "house/gen/HGFacingColour3D.h"
#include "house/gen/OutlineGenerator.h"
#include "house/gen/mesh/MeshData.h"
#include "savegame/HouseRecord.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "vectormath/Matrix4.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

constexpr float kPoolsDegreesToRadians = 0.017453294f;
constexpr float kPoolsFloorHeight = -16.0f;
constexpr float kPoolsWaterHeight = -2.0f;
// One repeat of the water texture spans 20 tiles.
constexpr float kPoolsWaterRepeat = 0.05f;
// Engine colours (red in the low byte).
constexpr uint32_t kPoolsFloorColour = 0xFFEEEEEEu;
// The alpha byte 0x66 is 102 of 255, so the water covers about 40 percent. It counts only because
// CreatePools switches the water batch to alpha blending.
constexpr uint32_t kPoolsWaterColour = 0x66FFFFFFu;
constexpr uint32_t kPoolsPavingColour = 0xFFFFFFFFu;
// M3G draws lower layers first, so at -21 the pool insides come before the paving at -14.
constexpr int32_t kPoolsInsidesLayer = -21;
constexpr int32_t kPoolsPavingLayer = -14;
// PoolsQuad writes these three streams without testing for them, so a MeshData passed to it must
// be made with all three.
constexpr MeshData::TYPE kPoolsData = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;

// One corner of a quad in the lot's own space, already scaled from tiles to world units but not
// yet turned or moved to the town position.
struct PoolsCorner {
    Vector3 m_Local;
    float m_U;
    float m_V;
};

// Writes one quad's corners through the town transform with their texture
// coordinates and colour, and its triangles (0, 1, 2) and (0, 2, 3).
void PoolsQuad(MeshData& data, const Matrix4& town, const PoolsCorner (&corners)[4], uint32_t colour)
{
    // The counter counts floats, three to a vertex. After one quad it stands at 12, so the next
    // quad starts at vertex 4 and its triangles are (4, 5, 6) and (4, 6, 7). The caller must have
    // sized the data for 4 vertices and 6 indices per quad.
    const int first = int(data.m_PositionsWritten / 3);
    for (const PoolsCorner& corner : corners) {
        // The corner has to go in as a Point3: the matrix would apply its rotation but not its
        // translation to a Vector3.
        const Vector3 point = (town * Point3(corner.m_Local)).getXYZ();
        float* position = data.m_Positions + data.m_PositionsWritten;
        position[0] = point.getX();
        position[1] = point.getY();
        position[2] = point.getZ();
        data.m_PositionsWritten += 3;
        data.m_TexCoords0[data.m_TexCoords0Written++] = corner.m_U;
        data.m_TexCoords0[data.m_TexCoords0Written++] = corner.m_V;
        data.m_Colours[data.m_ColoursWritten++] = colour;
    }
    for (const int offset : {0, 1, 2, 0, 2, 3})
        data.m_Indices[int32_t(data.m_IndicesWritten++)] = first + offset;
}

int PoolsSign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// A pool that a save could hold but no lot: without tiles, or larger than
// the lot, which would make the paving walk unbounded.
bool PoolsUsable(const HouseRecord& record, const Footprint& footprint)
{
    // The lower limit of 1 lets a one-tile pool through even when the record gives a lot size of
    // zero.
    return footprint.m_Width >= 1 && footprint.m_Depth >= 1 &&
           footprint.m_Width <= std::max(1, record.GetLotWidth()) &&
           footprint.m_Depth <= std::max(1, record.GetLotHeight());
}

bool PoolsCovers(const Footprint& pool, const Tile& tile)
{
    // The ranges are half open: a pool at x 2 with width 3 covers 2, 3 and 4. The sums are made in
    // 64 bits so that a start near the integer limit cannot overflow.
    return int64_t(tile.m_X) >= pool.m_X && int64_t(tile.m_X) < int64_t(pool.m_X) + pool.m_Width &&
           int64_t(tile.m_Z) >= pool.m_Z && int64_t(tile.m_Z) < int64_t(pool.m_Z) + pool.m_Depth &&
           int64_t(tile.m_Floor) >= pool.m_Floor && int64_t(tile.m_Floor) < int64_t(pool.m_Floor) + pool.m_FloorCount;
}

} // namespace

bool HouseExternalMesh::TileSorter(const Tile& a, const Tile& b)
{
    return a.m_X < b.m_X || (a.m_X == b.m_X && a.m_Z < b.m_Z);
}

// Gathers the usable footprints, fills one MeshData each for insides, water and paving, and hands
// them to the batcher at the end. An early return leaves the three section pointers as they were.
void HouseExternalMesh::CreatePools(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher)
{
    if (!record || !batcher)
        return;
    std::vector<Footprint> pools;
    for (int i = 0; i < record->GetPoolCount(); ++i) {
        const HouseRecord::PoolPointer pool = record->GetPool(i);
        if (pool && PoolsUsable(*record, pool->GetFootprint()))
            pools.push_back(pool->GetFootprint());
    }
    // Leaving before any AddMeshData call keeps a lot without pools from creating empty batches.
    if (pools.empty())
        return;

    // Turns about the lot's origin first, then moves. With a turn of 90 at town (1000, 2000), the
    // lot point (64, 96) lands at (1096, 1936).
    Matrix4 town = Matrix4::rotationY(float(record->GetTownRot()) * kPoolsDegreesToRadians);
    town.setTranslation(Vector3(float(record->GetTownX()), 0.0f, float(record->GetTownZ())));

    const OutlineGenerator outline(record, false, false, false);
    // These point into outline's own polygons and holes, so outline must stay alive and unchanged
    // until the side walls are written.
    std::vector<const Poly2*> polygons;
    uint32_t outlineVertices = 0;
    for (const Poly2& polygon : outline.m_Outlines) {
        polygons.push_back(&polygon);
        outlineVertices += polygon.size();
        for (const Poly2& hole : polygon.m_Holes) {
            polygons.push_back(&hole);
            outlineVertices += hole.size();
        }
    }

    const uint32_t count = uint32_t(pools.size());
    // A closed polygon has as many edges as vertices, and each edge becomes one wall quad. A lone
    // rectangular pool needs (1 + 4) * 4 = 20 vertices and 30 indices.
    MeshData insides(kPoolsData, (count + outlineVertices) * 4, (count + outlineVertices) * 6, false, false);
    MeshData water(kPoolsData, count * 4, count * 6, false, false);
    std::vector<Tile> paving;
    for (const Footprint& pool : pools) {
        const float x0 = float(pool.m_X), z0 = float(pool.m_Z);
        const float x1 = float(int64_t(pool.m_X) + pool.m_Width), z1 = float(int64_t(pool.m_Z) + pool.m_Depth);
        const float cx[4] = {x0, x1, x1, x0};
        const float cz[4] = {z0, z0, z1, z1};
        PoolsCorner floor[4];
        PoolsCorner surface[4];
        for (int k = 0; k < 4; ++k) {
            // Texture coordinates come from lot tiles, not from the pool's own corner, so the
            // pattern runs on from pool to pool. For x from 2 to 5 the floor's u goes from 2 to 5
            // and the water's from 0.1 to 0.25.
            floor[k] = {Vector3(kTileSize * cx[k], kPoolsFloorHeight, kTileSize * cz[k]), cx[k], cz[k]};
            surface[k] = {Vector3(kTileSize * cx[k], kPoolsWaterHeight, kTileSize * cz[k]),
                          kPoolsWaterRepeat * cx[k], kPoolsWaterRepeat * cz[k]};
        }
        // Corners 0 and 2 are diagonal, so after a quarter turn they still span the floor's
        // rectangle. They also lower the house box to the floor's height.
        Widen((town * Point3(floor[0].m_Local)).getXYZ());
        Widen((town * Point3(floor[2].m_Local)).getXYZ());
        PoolsQuad(insides, town, floor, kPoolsFloorColour);
        PoolsQuad(water, town, surface, kPoolsWaterColour);

        // A 3 x 2 pool grows to 5 x 4, and 20 tiles less its own 6 leave 14. Testing against every
        // usable pool, not just this one, keeps paving off a neighbour.
        const Footprint ring = pool.GetExpanded(1);
        for (Footprint::TileIterator tile(ring, Tile(0, 0, 0)); !tile.IsDone(); ++tile)
            if (std::none_of(pools.begin(), pools.end(), [&](const Footprint& other) { return PoolsCovers(other, *tile); }))
                paving.push_back(*tile);
    }

    // The side walls, after every floor.
    const int angle = record->GetTownRot();
    for (const Poly2* polygon : polygons) {
        for (unsigned int j = 0; j < polygon->size(); ++j) {
            const Vector3& p = (*polygon)[j];
            const Vector3& q = (*polygon)[polygon->Next(j)];
            // The facing is the edge turned a quarter, so it depends on the outline's direction.
            // The edge from (2, 3) to (5, 3) gives (0, 1), towards higher z; swapping p and q
            // would turn the shade to the opposite side.
            const Vector3 facing(float(PoolsSign(p.getY() - q.getY())), float(-PoolsSign(p.getX() - q.getX())), 0.0f);
            const uint32_t colour = HGFacingColour(facing, angle);
            // On an edge along one axis one of the two terms is zero, so the sum is its length in
            // tiles and the texture repeats once per tile.
            const float length = std::fabs(p.getX() - q.getX()) + std::fabs(p.getY() - q.getY());
            const PoolsCorner wall[4] = {
                {Vector3(kTileSize * p.getX(), kPoolsFloorHeight, kTileSize * p.getY()), 0.0f, 0.0f},
                {Vector3(kTileSize * p.getX(), 0.0f, kTileSize * p.getY()), 0.0f, kPoolsFloorHeight},
                {Vector3(kTileSize * q.getX(), 0.0f, kTileSize * q.getY()), length, kPoolsFloorHeight},
                {Vector3(kTileSize * q.getX(), kPoolsFloorHeight, kTileSize * q.getY()), length, 0.0f},
            };
            PoolsQuad(insides, town, wall, colour);
        }
    }

    // Rings of nearby pools can add the same tile twice, and std::unique drops only adjacent
    // equals, so the sort must come first. Counting waits until after the erase, so that the mesh
    // is sized for the tiles that remain.
    std::sort(paving.begin(), paving.end(), TileSorter);
    paving.erase(std::unique(paving.begin(), paving.end()), paving.end());
    const uint32_t tiles = uint32_t(paving.size());
    MeshData pavingData(kPoolsData, tiles * 4, tiles * 6, false, false);
    for (const Tile& tile : paving) {
        const float x0 = kTileSize * float(tile.m_X), z0 = kTileSize * float(tile.m_Z);
        const float x1 = kTileSize * float(int64_t(tile.m_X) + 1), z1 = kTileSize * float(int64_t(tile.m_Z) + 1);
        // Each tile shows the whole texture once, with u running along z and v along x.
        const PoolsCorner quad[4] = {
            {Vector3(x0, 0.0f, z0), 0.0f, 0.0f},
            {Vector3(x1, 0.0f, z0), 0.0f, 1.0f},
            {Vector3(x1, 0.0f, z1), 1.0f, 1.0f},
            {Vector3(x0, 0.0f, z1), 1.0f, 0.0f},
        };
        PoolsQuad(pavingData, town, quad, kPoolsPavingColour);
    }

    // The batch is shared, so each house with pools sets the same layer again, which changes
    // nothing after the first.
    m_PoolSubmesh = batcher->AddMeshData(insides, kPoolInsidesTexture);
    if (const MeshBatcher::MeshPointer batch = batcher->GetMesh(kPoolInsidesTexture))
        batch->GetAppearance(0)->SetLayer(kPoolsInsidesLayer);
    m_WaterSubmesh = batcher->AddMeshData(water, kWaterTexture);
    if (const MeshBatcher::MeshPointer batch = batcher->GetMesh(kWaterTexture)) {
        ::m3g::AppearanceBase* appearance = batch->GetAppearance(0);
        // A mode already on the shared appearance is kept and only its blending set. A new M3G
        // mode starts out replacing what lies behind, which would hide the pool floor.
        if (!appearance->GetCompositingMode())
            appearance->SetCompositingMode(new ::m3g::CompositingMode());
        appearance->GetCompositingMode()->SetBlending(::m3g::CompositingMode::ALPHA);
    }
    m_PavingSubmesh = batcher->AddMeshData(pavingData, kPavingTexture);
    if (const MeshBatcher::MeshPointer batch = batcher->GetMesh(kPavingTexture))
        batch->GetAppearance(0)->SetLayer(kPoolsPavingLayer);
}

} // namespace qf::app
