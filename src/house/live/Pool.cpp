// A pool of the house: its rim stretches and floor sections, the water,
// interior, lip and paving it batches, its group and dirt, its tint, its
// surfaces and their costs.
#include "house/live/Pool.h"

#include "buildmode/ConstructionPricingData.h"
#include "buildmode/IBuildMode.h"
#include "game/IGameApplication.h"
#include "house/PoolRecord.h"
#include "house/gen/Panel.h"
#include "house/gen/PanelBatcher.h"
#include "house/gen/PositionCalculator.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/House.h"
#include "house/live/VertexColour.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectType.h"
#include "savegame/SurfaceData.h"
#include "store/Price.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "qf/LogBuffer.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace qf::app {

// The two ends of the blend in UpdateWaterTint. Their words go into the water's vertices without
// conversion, so the channels stand in vertex colour order and not in the ARGB order of the
// house's tints.
const Color Pool::s_WaterColourClean{255, 190, 100, 100};
const Color Pool::s_WaterColourDirty{50, 128, 89, 199};

namespace {

// Upper bound for the width read from the surface data. It limits how far ClaimPavingArea grows
// the pool's rectangle and how large the paving price can become.
constexpr int32_t kPoolMostPaverWidth = 64;
constexpr double kPoolSecondsPerHour = 3600.0;
constexpr double kPoolSecondsPerDay = 86400.0;
// Clean water keeps its colour up to this dirtiness and is fully dirty at 1.
constexpr float kPoolCleanUpTo = 0.3f;
// One divided by the 0.7 left above kPoolCleanUpTo, so that the blend reaches exactly 1 at full
// dirtiness. The two constants have to change together.
constexpr float kPoolDirtyScale = 1.4285715f;
// The water colour is rewritten only when the dirtiness moves into another
// of these steps.
constexpr float kPoolDirtSteps = 20.0f;
// Heights and sizes in tiles: the pool is dug 2.25 tiles deep, its wall
// stops short of the ground where the lip takes over.
constexpr float kPoolFloorHeight = -2.25f;
// The pool's depth less the lip: 2.25 - 0.158625 = 2.091375. The wall rises from the floor to the
// height where the lip starts, so a change to one of the three heights needs the others adjusted
// or a gap opens.
constexpr float kPoolWallHeight = 2.0913749f;
constexpr float kPoolWallTopBand = 0.3245f;
constexpr float kPoolLipHeight = 0.158625f;
// Water quads a tile side with the pool program: its ripple needs vertices.
constexpr int64_t kPoolShaderWaterSteps = 4;
// Lower layers are drawn first: interior and lip, then the paving, then the water, which has to
// come last because it is blended over what lies beneath it.
constexpr int32_t kPoolInteriorLayer = -21;
constexpr int32_t kPoolWaterLayer = 20;
constexpr int32_t kPoolPavingLayer = -14;
constexpr int32_t kPoolLipLayer = -21;
// A tile that a room, a pool, a pool's one-tile ring or another pool's
// paving area holds gets no paving of this pool.
constexpr uint32_t kPoolPavingBlockers = ATTRIB_ROOM | ATTRIB_POOL | ATTRIB_POOLSIDE | ATTRIB_POOL_SURROUND;
// The end-shading bits of a wall or lip panel: its low and its high end.
constexpr uint32_t kPoolShadeLowEnd = 2;
constexpr uint32_t kPoolShadeHighEnd = 8;

// Guards the narrowing of 64-bit coordinates to the 32 bits of a Tile. Sums such as an origin plus
// a width are formed in 64 bits first and tested here before the cast.
bool PoolFitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

float PoolClampDirtiness(float dirtiness)
{
    // std::clamp hands a NaN back unchanged, since its comparisons are false, so that case is
    // sorted out first and counts as clean.
    return std::isnan(dirtiness) ? 0.0f : std::clamp(dirtiness, 0.0f, 1.0f);
}

// The surface the symbol names, or null: the table answers an unknown id
// with its first surface, which would paint a covering nobody chose.
const Surface* PoolKnownSurface(const Symbol& id)
{
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    const Surface* surface = data && id != Symbol() ? data->GetSurface(id) : nullptr;
    return surface && surface->m_Id == id ? surface : nullptr;
}

// The texture file of a surface, as the house names textures; empty for no
// surface or one without a texture.
std::string PoolSurfaceTexture(const Symbol& id)
{
    const Surface* surface = PoolKnownSurface(id);
    if (!surface || surface->m_Texture.empty())
        return {};
    return std::string("texture_") + surface->m_Texture.c_str() + ".m3g";
}

CurrencyValue PoolSurfacePrice(const Symbol& id)
{
    const Surface* surface = PoolKnownSurface(id);
    // A surface that is not in the table costs nothing, so prices, surcharges and refunds built on
    // it come out as zero rather than at another surface's rate.
    return surface ? surface->m_Price : CurrencyValue::Free;
}

int64_t PoolTiles(const Footprint& footprint)
{
    // One factor is widened before the product: 70000 x 70000 tiles would already overflow 32
    // bits.
    return footprint.IsEmpty() ? 0 : int64_t(footprint.m_Width) * footprint.m_Depth;
}

// Dirt over `elapsed` seconds at one unit per period of `periodTimes`
// times `secondsPerUnit` seconds, the period truncated to whole seconds.
// A period of 0 or less (or not a number) in the tuning data adds nothing:
// dividing by it would fill the pool at once, or clean it with 0 / 0.
double PoolDirtOver(int64_t elapsed, float periodTimes, double secondsPerUnit)
{
    // The test below is written as !(period > 0.0) so that a NaN period fails it too; period <=
    // 0.0 would let NaN through.
    const double period = std::trunc(double(periodTimes) * secondsPerUnit);
    if (elapsed <= 0 || !(period > 0.0))
        return 0.0;
    // With a period of 2 and 86400 seconds per unit, the full period is 172800 seconds, and 43200
    // elapsed seconds add 0.25. The factor 1000 cancels out.
    return (double(elapsed) * 1000.0) / (period * 1000.0);
}

PositionCalculator PoolFixedAxis(float offset)
{
    // The world coordinate stays at the offset for every vertex, whatever the panel's own x and y
    // are.
    return PositionCalculator{offset, false, 0, 1.0f};
}

PositionCalculator PoolPanelAxis(float offset, int32_t component, float scale)
{
    // The world coordinate is the offset plus the scaled panel coordinate, where component 0 is
    // the panel's x and 1 its y. A scale of -1 makes the panel grow towards lower coordinates.
    return PositionCalculator{offset, true, component, scale};
}

// The submesh's appearance: the batch's, shared by its submeshes.
::m3g::Appearance* PoolAppearance(const MeshBatcher::SubmeshPointer& submesh)
{
    // Null for a missing submesh and for one without an appearance of this type, so callers can
    // pass the result of a build that produced nothing.
    return submesh ? dynamic_cast<::m3g::Appearance*>(submesh->GetAppearance()) : nullptr;
}

void PoolSetUpAppearance(const MeshBatcher::SubmeshPointer& submesh, int32_t layer, bool depthTest, bool depthWrite)
{
    ::m3g::Appearance* appearance = PoolAppearance(submesh);
    if (!appearance)
        return;
    // The appearance belongs to the batch, so these settings reach every submesh stored under the
    // same key. Pieces that need another layer or depth mode therefore need a key of their own.
    appearance->SetLayer(layer);
    // An existing compositing mode is kept and only its depth flags change; replacing it would
    // drop whatever else was set on it.
    if (!appearance->GetCompositingMode())
        appearance->SetCompositingMode(new ::m3g::CompositingMode());
    appearance->GetCompositingMode()->SetDepthTestEnable(depthTest);
    appearance->GetCompositingMode()->SetDepthWriteEnable(depthWrite);
}

// The first index i in [0, n) and one past the last whose coordinate
// start + step * i + offset lies in [low, high).
void PoolIndexRange(int64_t start, int step, int64_t offset, int64_t low, int64_t high, int64_t n, int64_t& first,
                    int64_t& last)
{
    // Solving low <= start + i + offset < high for i gives these bounds directly.
    if (step > 0) {
        first = low - start - offset;
        last = high - start - offset;
    } else if (step < 0) {
        // Walking downwards swaps the roles of the limits. With start 5, offset -1 and the range
        // [0, 8), the coordinate is 4 - i: first is 5 - 1 - 8 + 1 = -3, clamped to 0, and last is
        // 5, because i = 4 still reaches coordinate 0.
        first = start + offset - high + 1;
        last = start + offset - low + 1;
    } else {
        // Without a step the coordinate is the same for each index, so either the whole range
        // qualifies or none of it. In the second case first equals n and the range is empty.
        const int64_t at = start + offset;
        first = at >= low && at < high ? 0 : n;
        last = n;
    }
    // Limiting last to no less than first turns a range that misses [0, n) into an empty one
    // instead of a reversed one.
    first = std::clamp<int64_t>(first, 0, n);
    last = std::clamp<int64_t>(last, first, n);
}

} // namespace

// The footprint is copied from the record once; without a record it is empty and the builders
// below produce nothing. The rim stretches start out empty: RefreshPoolEdges has to run before
// CreateGeometry, GetPerimeter and the prices can see a rim. Until FindNewMasterPool runs, the
// pool keeps its own dirt.
Pool::Pool(House* house, const std::shared_ptr<PoolRecord>& record)
    : m_House(house),
      m_Record(record),
      m_Footprint(record ? record->GetFootprint() : Footprint()),
      m_WaterColour(s_WaterColourClean.GetARGB())
{
}

Pool::~Pool() = default;

// ---- Keys ---------------------------------------------------------------------

MeshBatcher::TextureID Pool::GetInteriorKey() const
{
    // Built from the surface the record holds at this moment. The batcher knows the submesh by the
    // key it was added with, which is why that key is kept in m_InteriorKey and not asked for
    // again later.
    return MeshBatcher::TextureID(PoolSurfaceTexture(GetPoolType()));
}

MeshBatcher::TextureID Pool::GetWaterKey() const
{
    // Independent of the record, so the water needs no stored key: the key at removal is the same
    // as at the build.
    return MeshBatcher::TextureID(std::string(), std::string(), "pool");
}

MeshBatcher::TextureID Pool::GetPavingKey() const
{
    // Paving and lip share one texture but differ in layer and depth test. The third part of the
    // key keeps them in separate batches, as an appearance is shared by its whole batch.
    return MeshBatcher::TextureID(PoolSurfaceTexture(GetPaverType()), std::string(), "paving");
}

MeshBatcher::TextureID Pool::GetLipKey() const
{
    return MeshBatcher::TextureID(PoolSurfaceTexture(GetPaverType()), std::string(), "lip");
}

// ---- Geometry -------------------------------------------------------------------

void Pool::CreateGeometry()
{
    // A second build replaces the first rather than leaving it in the store.
    DestroyGeometry();
    // The water comes before the checks below because it needs only a house and a footprint. A
    // record that answers false to CreateGeometry still gets its water, but no interior, lip or
    // paving.
    CreateGeometryForWater();
    if (!m_House || !m_Record || !m_Record->CreateGeometry() || m_Footprint.IsEmpty())
        return;

    PanelBatcher interior;
    PanelBatcher lip;
    PanelBatcher paving;
    // The tints are the house's ARGB words; the panels write vertex colours.
    const uint32_t shade = VertexColourFromARGB(m_ShadeColour);
    // SetDayNightTint later finds vertices by comparing them with exactly these two words. Panels
    // therefore have to be built from the current m_TintColour and m_ShadeColour, or a later tint
    // change would pass them by.
    const uint32_t tint = VertexColourFromARGB(m_TintColour);

    std::vector<PoolSection> sections;
    // Cuts the floor along the open ends in m_Edges, so the stretches have to be up to date by
    // now.
    GeneratePoolSections(sections);
    for (const PoolSection& section : sections) {
        // The floor panels lie flat: the panel's x becomes world x, its y becomes world z, and the
        // height is fixed at the bottom of the pool.
        interior.AddPanel(Panel::CreatePanel(float(section.m_Width), float(section.m_Depth), shade,
                                             tint, section.m_Shading),
                          PoolPanelAxis(float(section.m_X), 0, 1.0f), PoolFixedAxis(kPoolFloorHeight),
                          PoolPanelAxis(float(section.m_Z), 1, 1.0f));
    }

    for (const PoolEdge& edge : m_Edges) {
        const bool alongX = edge.m_Start.m_Z == edge.m_End.m_Z;
        const int64_t from = alongX ? edge.m_Start.m_X : edge.m_Start.m_Z;
        const int64_t to = alongX ? edge.m_End.m_X : edge.m_End.m_Z;
        // The walk round the rim covers two sides towards lower coordinates, while a panel runs
        // from its low end upwards. For those stretches start and end change places in everything
        // that depends on the end.
        const bool backwards = from > to;
        const float low = float(std::min(from, to));
        const int64_t length = backwards ? from - to : to - from;
        // An end is shaded exactly when it is not open.
        uint32_t mask = 0;
        // Take a stretch from x = 7 to x = 3 with its end open. The open end is at 3, the panel's
        // low end, so only the high end at 7 is shaded. With both ends open the mask stays 0.
        switch (edge.m_OpenEnds & 3) {
        case 0:
            mask = kPoolShadeLowEnd | kPoolShadeHighEnd;
            break;
        case PoolEdge::kEndOpen:
            mask = backwards ? kPoolShadeHighEnd : kPoolShadeLowEnd;
            break;
        case PoolEdge::kStartOpen:
            mask = backwards ? kPoolShadeLowEnd : kPoolShadeHighEnd;
            break;
        default:
            break;
        }
        // Panel x runs along the edge from its low end; the other world
        // axis is the edge's own.
        const PositionCalculator along = PoolPanelAxis(low, 0, 1.0f);
        const PositionCalculator fixedX = PoolFixedAxis(float(edge.m_Start.m_X));
        const PositionCalculator fixedZ = PoolFixedAxis(float(edge.m_Start.m_Z));

        // As long as the stretch and as high as the wall. With wallY it stands on the floor at
        // -2.25 and ends at -0.158625.
        const PanelDefinition wall{float(length), kPoolWallHeight, 1.0f, 1.0f, 1.0f, kPoolWallTopBand};
        const Ref<Panel> wallPanel =
            Panel::CreatePanel(wall, shade, tint, mask | Panel::kShadeHighY | Panel::kShadeLowY);
        const PositionCalculator wallY = PoolPanelAxis(kPoolFloorHeight, 1, 1.0f);
        interior.AddPanel(wallPanel, alongX ? along : fixedX, wallY, alongX ? fixedZ : along);

        const Ref<Panel> lipPanel = Panel::LipPanel(float(length), kPoolLipHeight, shade, tint, mask);
        // The lip starts where the wall stops and reaches up to ground level at 0.
        const PositionCalculator lipY = PoolPanelAxis(-kPoolLipHeight, 1, 1.0f);
        lip.AddPanel(lipPanel, alongX ? along : fixedX, lipY, alongX ? fixedZ : along);

        // Panel y runs outwards, away from the pool on the walk's left.
        const PaverEndType lowType = backwards ? edge.m_EndType : edge.m_StartType;
        // The end types were found in walking order, so they are swapped for a backwards stretch
        // just as the shading bits are.
        const PaverEndType highType = backwards ? edge.m_StartType : edge.m_EndType;
        const Ref<Panel> strip = Panel::PaverPanel(SaturateToInt32(length), tint, lowType, highType);
        // Outwards depends on the walk. On the side at low z, walked towards higher x, the scale
        // is -1 and the strip grows to lower z; on the opposite side, walked backwards, it is +1.
        // Along z the signs are the other way round.
        const float sign = backwards ? -1.0f : 1.0f;
        if (alongX)
            paving.AddPanel(strip, along, PoolFixedAxis(0.0f), PoolPanelAxis(float(edge.m_Start.m_Z), 1, -sign));
        else
            paving.AddPanel(strip, PoolPanelAxis(float(edge.m_Start.m_X), 1, sign), PoolFixedAxis(0.0f), along);
    }

    // The strips serve a width of 1. Only wider paving needs an area, and that area leaves out the
    // pool's one-tile ring because ClaimPavingArea skips ATTRIB_POOLSIDE tiles.
    const int32_t width = GetPaverWidth();
    if (width > 1) {
        // This also marks the tiles in the attribute layer. DestroyGeometry does not take the
        // marks back, so a rebuild gets the same tiles only when the bits were cleared in between;
        // otherwise the pool is blocked by its own earlier claim.
        std::vector<Tile> tiles = ClaimPavingArea(width);
        if (!tiles.empty())
            paving.AddPanel(Panel::PavingAreaPanel(std::move(tiles), tint), PoolPanelAxis(0.0f, 0, 1.0f),
                            PoolFixedAxis(0.0f), PoolPanelAxis(0.0f, 1, 1.0f));
    }

    MeshBatcher& batcher = m_House->GetBatcher();
    const auto add = [&batcher](const PanelBatcher& panels, const MeshBatcher::TextureID& key) {
        // Without vertices or indices nothing is added and the submesh stays null, for example the
        // walls of a pool that has no free rim. The later steps accept a null submesh.
        if (panels.GetVertexCount() <= 0 || panels.GetIndexCount() <= 0)
            return MeshBatcher::SubmeshPointer();
        const std::shared_ptr<MeshData> data = panels.CreateMeshData();
        return data ? batcher.AddMeshData(*data, key) : MeshBatcher::SubmeshPointer();
    };
    // The key is stored with the submesh it is used for. Removal, repainting and retinting look
    // the submesh up by this copy, even after the record has taken another surface.
    m_InteriorKey = GetInteriorKey();
    m_InteriorMesh = add(interior, m_InteriorKey);
    PoolSetUpAppearance(m_InteriorMesh, kPoolInteriorLayer, true, true);
    m_LipKey = GetLipKey();
    m_LipMesh = add(lip, m_LipKey);
    PoolSetUpAppearance(m_LipMesh, kPoolLipLayer, true, true);
    m_PavingKey = GetPavingKey();
    m_PavingMesh = add(paving, m_PavingKey);
    if (::m3g::Appearance* appearance = PoolAppearance(m_PavingMesh)) {
        // The paving lies on the ground: drawn over it without a depth test,
        // and its depth writes left as the batch has them.
        appearance->SetLayer(kPoolPavingLayer);
        if (!appearance->GetCompositingMode())
            appearance->SetCompositingMode(new ::m3g::CompositingMode());
        appearance->GetCompositingMode()->SetDepthTestEnable(false);
    }
}

void Pool::CreateGeometryForWater()
{
    // Also stops for a pool without tiles, which would otherwise ask for a mesh of no quads.
    if (!m_House || m_Footprint.IsEmpty())
        return;
    IGameApplication* application = GetApplication();
    const bool poolShader = application && application->UsePoolShader();
    const int64_t steps = poolShader ? kPoolShaderWaterSteps : 1;
    // With the pool program, a pool of 8 x 4 tiles gets 32 x 16 = 512 quads, hence 2048 vertices
    // and 3072 indices. Without it, one quad a tile gives 32 quads.
    const int64_t columns = int64_t(m_Footprint.m_Width) * steps;
    // Columns and rows are each held against the vertex limit before they are multiplied, so the
    // product in the last test cannot overflow 64 bits.
    const int64_t rows = int64_t(m_Footprint.m_Depth) * steps;
    // A pool from a damaged record may be larger than one mesh draws.
    if (columns > int64_t(MeshData::kMaxVertices) || rows > int64_t(MeshData::kMaxVertices) ||
        columns * rows * 4 > int64_t(MeshData::kMaxVertices)) {
        log::warn.GetStream() << "Pool of " << m_Footprint.m_Width << " x " << m_Footprint.m_Depth
                              << " tiles has too much water for one mesh: none drawn\n";
        return;
    }
    const uint32_t quads = uint32_t(columns * rows);
    // Quads do not share vertices: each brings four vertices and six indices. The loops below have
    // to fill exactly these amounts.
    MeshData data(MeshData::TYPE_POSITIONS | MeshData::TYPE_COLOURS, quads * 4, quads * 6, false, false);
    const double step = double(kTileSize) / double(steps);
    const double x = double(m_Footprint.m_X) * kTileSize;
    const double z = double(m_Footprint.m_Z) * kTileSize;
    uint32_t vertex = 0;
    uint32_t index = 0;
    for (int64_t g = 0; g < columns; ++g) {
        // Both edges come from the same formula on the column number, so x1 of one column equals
        // x0 of the next after truncation. Adding a rounded step each time could leave seams.
        const float x0 = float(std::trunc(x + step * double(g)));
        const float x1 = float(std::trunc(x + step * double(g + 1)));
        for (int64_t r = 0; r < rows; ++r) {
            const float z0 = float(std::trunc(z + step * double(r)));
            const float z1 = float(std::trunc(z + step * double(r + 1)));
            const float corners[4][3] = {{x0, kWaterHeight, z0}, {x1, kWaterHeight, z0}, {x0, kWaterHeight, z1},
                                         {x1, kWaterHeight, z1}};
            for (int corner = 0; corner < 4; ++corner) {
                std::copy(corners[corner], corners[corner] + 3, data.m_Positions + 3 * (vertex + uint32_t(corner)));
                // m_WaterColour is already in vertex colour order and is written as it is, unlike
                // the house's tints.
                data.m_Colours[vertex + uint32_t(corner)] = m_WaterColour;
            }
            // Two triangles that share the diagonal between corners 1 and 2 and have the same
            // winding, so neither is culled alone.
            const int pattern[6] = {0, 1, 2, 2, 1, 3};
            for (int i : pattern)
                data.m_Indices[int32_t(index++)] = int(vertex) + i;
            vertex += 4;
        }
    }
    // Positions are counted in single floats, three a vertex, whereas colours are counted a vertex
    // at a time.
    data.m_PositionsWritten = vertex * 3;
    data.m_ColoursWritten = vertex;
    data.m_IndicesWritten = index;

    m_WaterMesh = m_House->GetBatcher().AddMeshData(data, GetWaterKey());
    ::m3g::Appearance* appearance = PoolAppearance(m_WaterMesh);
    if (!appearance)
        return;
    appearance->SetLayer(kPoolWaterLayer);
    if (!appearance->GetCompositingMode())
        appearance->SetCompositingMode(new ::m3g::CompositingMode());
    ::m3g::CompositingMode* compositing = appearance->GetCompositingMode();
    // The depth test lets nearer geometry hide the water; the alpha blending lets the interior
    // drawn before it show through.
    compositing->SetDepthTestEnable(true);
    compositing->SetDepthWriteEnable(true);
    compositing->SetBlending(::m3g::CompositingMode::ALPHA);
    // Uses the same answer that chose the number of quads above, so the program and the subdivided
    // mesh go together.
    appearance->SetPoolWaterEnabled(poolShader);
}

void Pool::DestroyGeometry()
{
    MeshBatcher* batcher = m_House ? &m_House->GetBatcher() : nullptr;
    // The pointer is cleared even without a house, so a second call finds nothing to remove and a
    // rebuild starts from null.
    const auto remove = [batcher](MeshBatcher::SubmeshPointer& submesh, const MeshBatcher::TextureID& key) {
        if (submesh && batcher)
            batcher->RemoveMeshData(submesh, key);
        submesh = nullptr;
    };
    // Removal goes by the stored key and not by GetInteriorKey, whose answer follows the record
    // and may differ from the key of the build.
    remove(m_InteriorMesh, m_InteriorKey);
    remove(m_WaterMesh, GetWaterKey());
    remove(m_PavingMesh, m_PavingKey);
    remove(m_LipMesh, m_LipKey);
}

void Pool::SetVisible(bool visible)
{
    // Touches only the submeshes that exist now. The pool does not remember the setting, so it has
    // to be given again after a rebuild.
    for (const MeshBatcher::SubmeshPointer* submesh : {&m_InteriorMesh, &m_WaterMesh, &m_PavingMesh, &m_LipMesh})
        if (*submesh)
            (*submesh)->SetVisible(visible);
}

std::vector<Tile> Pool::ClaimPavingArea(int32_t width)
{
    std::vector<Tile> tiles;
    // Without a house, a world or a layer for this floor there is nothing to claim, and the empty
    // list makes CreateGeometry leave out the area.
    ZebWorld* world = m_House ? m_House->GetWorld() : nullptr;
    AttributeLayer* layer = world ? world->GetAttributeLayer(m_Footprint.m_Floor) : nullptr;
    if (!layer)
        return tiles;
    // Only the layer's tiles can take paving: the grown rectangle is cut to
    // them before it is walked.
    const int64_t layerX0 = -int64_t(layer->GetHalfWidth());
    // The layer's tiles are centred on the origin: they start at minus half the size and run for
    // the full size.
    const int64_t layerZ0 = -int64_t(layer->GetHalfHeight());
    // A pool at x = 10 that is 5 tiles wide, with paving 3 wide, is walked from 7 up to but not
    // including 10 + 5 + 3 = 18, unless the layer ends earlier.
    const int64_t x0 = std::max<int64_t>(int64_t(m_Footprint.m_X) - width, layerX0);
    const int64_t z0 = std::max<int64_t>(int64_t(m_Footprint.m_Z) - width, layerZ0);
    const int64_t x1 =
        std::min<int64_t>(int64_t(m_Footprint.m_X) + m_Footprint.m_Width + width, layerX0 + layer->GetWidth());
    const int64_t z1 =
        std::min<int64_t>(int64_t(m_Footprint.m_Z) + m_Footprint.m_Depth + width, layerZ0 + layer->GetHeight());
    for (int64_t z = z0; z < z1; ++z) {
        for (int64_t x = x0; x < x1; ++x) {
            if ((layer->GetAttributes(int32_t(x), int32_t(z)) & kPoolPavingBlockers) != 0)
                continue;
            // The new bit is itself one of kPoolPavingBlockers, so a tile between two pools goes
            // to the one that is built first and is not paved twice.
            layer->SetAttributes(int32_t(x), int32_t(z), ~0u, ATTRIB_POOL_SURROUND);
            tiles.emplace_back(int32_t(x), int32_t(z), m_Footprint.m_Floor);
        }
    }
    return tiles;
}

// ---- Rim stretches and floor sections ---------------------------------------

bool Pool::IsPoolTile(int64_t x, int64_t z) const
{
    const ZebWorld* world = m_House ? m_House->GetWorld() : nullptr;
    // Coordinates are tested before the cast, since a wrapped value could land on a real pool
    // tile. What cannot be looked up counts as no pool.
    if (!world || !PoolFitsInt32(x) || !PoolFitsInt32(z))
        return false;
    return (world->GetAttribute(Tile(int32_t(x), int32_t(z), m_Footprint.m_Floor)) & ATTRIB_POOL) != 0;
}

void Pool::AddEdge(const Tile& start, const Tile& end, bool reachesCorner)
{
    PoolEdge edge;
    edge.m_Start = start;
    edge.m_End = end;
    // An end is open where the stretch stops because a pool lies against the rim, and closed where
    // it runs into a corner of the rectangle.
    edge.m_OpenEnds = reachesCorner ? 0 : PoolEdge::kEndOpen;
    // Stretches arrive in walking order. If this one does not start where the last one ended, a
    // pool lies between them and both facing ends are open. The pair formed by the last and the
    // first stretch is left to RefreshPoolEdges.
    if (!m_Edges.empty() && m_Edges.back().m_End != start) {
        m_Edges.back().m_OpenEnds |= PoolEdge::kEndOpen;
        edge.m_OpenEnds |= PoolEdge::kStartOpen;
    }
    m_Edges.push_back(edge);
}

void Pool::RefreshPoolEdges()
{
    // Walks the four sides in one loop and keeps a stretch for each run of unit segments with no
    // pool tile outside. It reads ATTRIB_POOL from the world, so the bits of the neighbouring
    // pools have to be written first.
    m_Edges.clear();
    const int64_t x0 = m_Footprint.m_X;
    const int64_t z0 = m_Footprint.m_Z;
    const int64_t x1 = x0 + m_Footprint.m_Width;
    const int64_t z1 = z0 + m_Footprint.m_Depth;
    // The far corners must fit a Tile. Every point on the rim lies between the corners, so the
    // casts in the tile lambda need no test of their own.
    if (m_Footprint.IsEmpty() || !PoolFitsInt32(x1) || !PoolFitsInt32(z1))
        return;
    const int32_t storey = m_Footprint.m_Floor;
    const auto tile = [storey](int64_t x, int64_t z) { return Tile(int32_t(x), int32_t(z), storey); };

    // Only tiles of the grid can hold the pool bit: the rest of a side is
    // free without being looked at.
    const ZebWorld* world = m_House ? m_House->GetWorld() : nullptr;
    const AttributeLayer* layer = world ? world->GetAttributeLayer(storey) : nullptr;
    // Without a layer these limits are not used: first and last stay at n and each side becomes
    // one free stretch.
    const int64_t layerX0 = layer ? -int64_t(layer->GetHalfWidth()) : 0;
    const int64_t layerZ0 = layer ? -int64_t(layer->GetHalfHeight()) : 0;
    const int64_t layerX1 = layer ? layerX0 + layer->GetWidth() : 0;
    const int64_t layerZ1 = layer ? layerZ0 + layer->GetHeight() : 0;

    struct Side {
        int64_t m_X, m_Z, m_EndX, m_EndZ;
        int m_DX, m_DZ;
    };
    const Side sides[4] = {{x0, z0, x1, z0, 1, 0}, {x1, z0, x1, z1, 0, 1}, {x1, z1, x0, z1, -1, 0},
                           {x0, z1, x0, z0, 0, -1}};
    for (const Side& side : sides) {
        const int64_t n = std::abs(side.m_EndX - side.m_X) + std::abs(side.m_EndZ - side.m_Z);
        // The tile outside the unit segment that starts at a point.
        const int ox = (side.m_DX < 0 || side.m_DZ < 0) ? -1 : 0;
        // A side's offsets pick the tile across the rim. Walking from (8, 4) towards lower x, the
        // first segment runs from 8 to 7 and the tile outside it is (7, 4), so x is offset by -1
        // and z by 0.
        const int oz = (side.m_DX > 0 || side.m_DZ < 0) ? -1 : 0;
        int64_t first = n;
        int64_t last = n;
        if (layer) {
            int64_t firstX = 0, lastX = 0, firstZ = 0, lastZ = 0;
            PoolIndexRange(side.m_X, side.m_DX, ox, layerX0, layerX1, n, firstX, lastX);
            PoolIndexRange(side.m_Z, side.m_DZ, oz, layerZ0, layerZ1, n, firstZ, lastZ);
            // Only segments whose outside tile is within the grid in both x and z are looked up.
            // This bounds the walk by the grid's size, however long a side the record claims.
            first = std::max(firstX, firstZ);
            last = std::max(first, std::min(lastX, lastZ));
        }
        // Segments before first look outside the grid and are free, so the walk starts inside a
        // run that began at the side's own start. With first at 0 no run is open, which avoids a
        // stretch of length zero.
        bool open = first > 0;
        int64_t runX = side.m_X;
        int64_t runZ = side.m_Z;
        for (int64_t i = first; i < last; ++i) {
            const int64_t px = side.m_X + side.m_DX * i;
            const int64_t pz = side.m_Z + side.m_DZ * i;
            if (IsPoolTile(px + ox, pz + oz)) {
                // With a neighbour along x = 3 to 5 of a side from 0 to 8, the run 0 to 3 is
                // closed here at i = 3. A new run opens at 5 and is closed after the loop at the
                // corner, giving two stretches with open ends at 3 and 5.
                if (open)
                    AddEdge(tile(runX, runZ), tile(px, pz), false);
                open = false;
            } else if (!open) {
                open = true;
                runX = px;
                runZ = pz;
            }
        }
        // The segments past the grid are free as well. If a pool tile came last, a new run has to
        // be opened for them.
        if (!open && last < n) {
            open = true;
            runX = side.m_X + side.m_DX * last;
            runZ = side.m_Z + side.m_DZ * last;
        }
        if (open)
            AddEdge(tile(runX, runZ), tile(side.m_EndX, side.m_EndZ), true);
    }
    // Closes the ring: AddEdge compared each stretch only with the one before it. With a single
    // stretch, front and back are the same and both of its ends become open.
    if (!m_Edges.empty() && m_Edges.front().m_Start != m_Edges.back().m_End) {
        m_Edges.front().m_OpenEnds |= PoolEdge::kStartOpen;
        m_Edges.back().m_OpenEnds |= PoolEdge::kEndOpen;
    }

    // What lies beyond each end: ahead outside the rim (a concave corner of
    // the group) or on the pool's own row (a touching pool going on).
    const auto endType = [this](int64_t ax, int64_t az, int dx, int dz) {
        // For a stretch towards higher x ending at (8, 0), the tile ahead outside is (8, -1) and
        // the one on the pool's own row is (8, 0). The outside tile is tested first, so an inner
        // corner wins when both hold a pool.
        if (IsPoolTile(ax, az))
            return PaverEndType::END_INNER_CORNER;
        if (IsPoolTile(ax - dz, az + dx))
            return PaverEndType::END_STRAIGHT;
        return PaverEndType::END_OUTER_CORNER;
    };
    for (PoolEdge& edge : m_Edges) {
        // Each stretch runs along one axis and has a length, so one of the two signs is 1 or -1
        // and the other is 0.
        const int dx = (edge.m_End.m_X > edge.m_Start.m_X) - (edge.m_End.m_X < edge.m_Start.m_X);
        const int dz = (edge.m_End.m_Z > edge.m_Start.m_Z) - (edge.m_End.m_Z < edge.m_Start.m_Z);
        const int ox = (dx < 0 || dz < 0) ? -1 : 0;
        const int oz = (dx > 0 || dz < 0) ? -1 : 0;
        // Looks one unit back from the start, whereas the end needs no step: the segment that
        // begins at the end point is already the first one beyond the stretch.
        edge.m_StartType = endType(int64_t(edge.m_Start.m_X) - dx + ox, int64_t(edge.m_Start.m_Z) - dz + oz, dx, dz);
        edge.m_EndType = endType(int64_t(edge.m_End.m_X) + ox, int64_t(edge.m_End.m_Z) + oz, dx, dz);
    }
}

void Pool::GeneratePoolSections(std::vector<PoolSection>& sections) const
{
    sections.clear();
    if (m_Footprint.IsEmpty())
        return;
    sections.push_back({m_Footprint.m_X, m_Footprint.m_Z, m_Footprint.m_Width, m_Footprint.m_Depth, 0});

    // Cuts the first section that the point's x or z runs strictly through.
    const auto split = [&sections](int64_t x, int64_t z) {
        for (size_t i = 0; i < sections.size(); ++i) {
            // A copy, because erasing and appending below would leave a reference dangling.
            const PoolSection section = sections[i];
            const bool cutsX = section.m_X < x && x < int64_t(section.m_X) + section.m_Width;
            const bool cutsZ = section.m_Z < z && z < int64_t(section.m_Z) + section.m_Depth;
            if (!cutsX && !cutsZ)
                continue;
            PoolSection lower = section;
            PoolSection upper = section;
            if (cutsX) {
                // When x and z both run through the section, only x cuts it. A section from 0 with
                // width 8, cut at 3, becomes 0 to 3 and 3 to 8; no part has width zero because the
                // test is strict.
                lower.m_Width = int32_t(x - section.m_X);
                upper.m_X = int32_t(x);
                upper.m_Width = section.m_Width - lower.m_Width;
            } else {
                lower.m_Depth = int32_t(z - section.m_Z);
                upper.m_Z = int32_t(z);
                upper.m_Depth = section.m_Depth - lower.m_Depth;
            }
            sections.erase(sections.begin() + std::ptrdiff_t(i));
            sections.push_back(lower);
            sections.push_back(upper);
            return;
        }
    };
    // Walls begin and stop at the open ends, so the floor is cut there to let a section's side be
    // shaded or left plain. Open ends at 3 and 5 turn a floor 8 wide into parts of 3, 2 and 3. An
    // open end at a corner of the pool cuts nothing.
    for (const PoolEdge& edge : m_Edges) {
        if (edge.m_OpenEnds & PoolEdge::kStartOpen)
            split(edge.m_Start.m_X, edge.m_Start.m_Z);
        if (edge.m_OpenEnds & PoolEdge::kEndOpen)
            split(edge.m_End.m_X, edge.m_End.m_Z);
    }

    // Whether some stretch, as a closed rectangle, covers the segment.
    const auto covered = [this](int64_t ax, int64_t az, int64_t bx, int64_t bz) {
        // One stretch has to span the whole side. Cuts through the middle of the floor lie on no
        // stretch and stay unshaded, so adjoining sections show no seam.
        for (const PoolEdge& edge : m_Edges) {
            const int64_t minX = std::min(edge.m_Start.m_X, edge.m_End.m_X);
            const int64_t maxX = std::max(edge.m_Start.m_X, edge.m_End.m_X);
            const int64_t minZ = std::min(edge.m_Start.m_Z, edge.m_End.m_Z);
            const int64_t maxZ = std::max(edge.m_Start.m_Z, edge.m_End.m_Z);
            if (minX <= std::min(ax, bx) && std::max(ax, bx) <= maxX && minZ <= std::min(az, bz) &&
                std::max(az, bz) <= maxZ)
                return true;
        }
        return false;
    };
    for (PoolSection& section : sections) {
        const int64_t x0 = section.m_X;
        const int64_t z0 = section.m_Z;
        const int64_t x1 = x0 + section.m_Width;
        const int64_t z1 = z0 + section.m_Depth;
        uint32_t shading = 0;
        // The panel's y is world z here, so low y stands for the side at lower z.
        if (covered(x0, z0, x1, z0))
            shading |= Panel::kShadeLowY;
        if (covered(x1, z0, x1, z1))
            shading |= Panel::kShadeHighX;
        if (covered(x0, z1, x1, z1))
            shading |= Panel::kShadeHighY;
        if (covered(x0, z0, x0, z1))
            shading |= Panel::kShadeLowX;
        // A corner depends only on the tile diagonally across from it, not on its two sides. Next
        // to a neighbour from x = 3 to 5 on the low z side, the section starting at 3 looks at (2,
        // -1), finds no pool and shades the corner where the wall ends.
        if (!IsPoolTile(x0 - 1, z0 - 1))
            shading |= Panel::kShadeLowXLowY;
        if (!IsPoolTile(x1, z0 - 1))
            shading |= Panel::kShadeHighXLowY;
        if (!IsPoolTile(x0 - 1, z1))
            shading |= Panel::kShadeLowXHighY;
        if (!IsPoolTile(x1, z1))
            shading |= Panel::kShadeHighXHighY;
        section.m_Shading = shading;
    }
}

int64_t Pool::GetPerimeter() const
{
    // Counts the free rim only and is 0 before RefreshPoolEdges. A lone pool of 8 x 4 has 24; a
    // neighbour lying along 2 tiles of it leaves 22.
    int64_t perimeter = 0;
    for (const PoolEdge& edge : m_Edges)
        perimeter += std::abs(int64_t(edge.m_End.m_X) - edge.m_Start.m_X) +
                     std::abs(int64_t(edge.m_End.m_Z) - edge.m_Start.m_Z);
    return perimeter;
}

// ---- Group and dirt ---------------------------------------------------------------

std::vector<Pool*> Pool::GetPoolGroup() const
{
    // The pool itself comes first and belongs to its group even when the house is missing. The
    // pointers do not own anything and hold only as long as the house keeps its pools.
    std::vector<Pool*> group{const_cast<Pool*>(this)};
    if (!m_House)
        return group;
    // Corner to corner counts as touching; in 64 bits, whatever a save holds.
    const auto touch = [](const Footprint& a, const Footprint& b) {
        return int64_t(a.m_X) + a.m_Width >= b.m_X && int64_t(b.m_X) + b.m_Width >= a.m_X &&
               int64_t(a.m_Z) + a.m_Depth >= b.m_Z && int64_t(b.m_Z) + b.m_Depth >= a.m_Z;
    };
    // Repeats until a pass adds nothing, since a pool may touch only one that is found later. In
    // the list A, C, B with C touching only B, the first pass from A adds B and the second adds C.
    for (bool added = true; added;) {
        added = false;
        for (const std::shared_ptr<Pool>& pool : m_House->GetPools()) {
            if (!pool || std::find(group.begin(), group.end(), pool.get()) != group.end())
                continue;
            const bool touching = std::any_of(group.begin(), group.end(), [&](const Pool* member) {
                return touch(member->m_Footprint, pool->m_Footprint);
            });
            if (touching) {
                group.push_back(pool.get());
                added = true;
            }
        }
    }
    return group;
}

void Pool::FindNewMasterPool()
{
    const std::vector<Pool*> group = GetPoolGroup();
    Pool* master = group.front();
    for (Pool* pool : group) {
        const Footprint& f = pool->m_Footprint;
        const Footprint& m = master->m_Footprint;
        // The lowest z decides, then the lowest x. The choice rests on positions, so the pools of
        // a group reach the same master when each looks for itself, provided no two share that
        // corner.
        if (f.m_Z < m.m_Z || (f.m_Z == m.m_Z && f.m_X < m.m_X))
            master = pool;
    }
    if (master != this && m_Record && master->m_Record) {
        const float own = PoolClampDirtiness(m_Record->GetDirtiness());
        // Only ever raises the master's value. Once every pool of the group has made this call,
        // the master holds the highest dirtiness among them.
        if (own > PoolClampDirtiness(master->m_Record->GetDirtiness()))
            master->m_Record->SetDirtiness(own);
    }
    // A weak reference, so pools do not keep each other alive. When the master goes away,
    // GetDirtTarget falls back to the pool itself until the next search.
    m_MasterPool = master->weak_from_this();
}

Pool* Pool::GetDirtTarget()
{
    const std::shared_ptr<Pool> master = m_MasterPool.lock();
    return master ? master.get() : this;
}

const Pool* Pool::GetDirtTarget() const
{
    const std::shared_ptr<Pool> master = m_MasterPool.lock();
    return master ? master.get() : this;
}

float Pool::GetDirtiness() const
{
    const Pool* target = GetDirtTarget();
    // The group's dirt is read from the master's record and clamped here too, as a record may hold
    // a value outside 0 to 1.
    return PoolClampDirtiness(target->m_Record ? target->m_Record->GetDirtiness() : 0.0f);
}

void Pool::SetDirtiness(float dirtiness)
{
    const float value = PoolClampDirtiness(dirtiness);
    Pool* target = GetDirtTarget();
    if (!target->m_Record)
        return;
    const float stored = target->m_Record->GetDirtiness();
    // Compares the raw record value, so a stored 1.5 is still replaced when 1 is set, although
    // both count as fully dirty.
    if (stored == value)
        return;
    const float before = PoolClampDirtiness(stored);
    target->m_Record->SetDirtiness(value);
    // The other pools of the master's group keep the value too: a regrouping
    // hands the master the highest dirtiness of its pools, and must not
    // bring back dirt that was cleaned away.
    if (m_House)
        for (const std::shared_ptr<Pool>& pool : m_House->GetPools())
            if (pool && pool->m_Record && pool.get() != target && pool->m_MasterPool.lock().get() == target)
                pool->m_Record->SetDirtiness(value);
    // The change from 0.42 to 0.44 stays in step 8 and leaves the water alone; going on to 0.46
    // reaches step 9. The whole group is recoloured because its pools read the same dirt but have
    // their own water meshes.
    if (int(before * kPoolDirtSteps) != int(value * kPoolDirtSteps))
        for (Pool* pool : GetPoolGroup())
            pool->UpdateWaterTint();
}

void Pool::IncreaseDirtinessByBase(int64_t elapsed, const std::vector<Pool*>& pools)
{
    const double increase = PoolDirtOver(elapsed, Tweaks::POOL_DIRTY_BASE_DAYS, kPoolSecondsPerDay);
    if (!(increase > 0.0))
        return;
    // The increase goes to the master's shared value, so one call serves a whole group. A call for
    // each of its pools would add the same time once for each.
    SetDirtiness(float(double(GetDirtiness()) + increase));
    // Read back after clamping, so the other records receive the value that was stored and not a
    // sum above 1.
    const float dirtiness = GetDirtiness();
    for (Pool* pool : pools)
        if (pool && pool != this && pool->m_Record)
            pool->m_Record->SetDirtiness(dirtiness);
}

void Pool::IncreaseDirtinessByZeb(int64_t elapsed)
{
    // Each call adds a full share for the time given. With 2 hours in the tuning data, 720 seconds
    // add 720 / 7200 = 0.1.
    const double increase = PoolDirtOver(elapsed, Tweaks::POOL_DIRTY_PERZEB_HOURS, kPoolSecondsPerHour);
    if (increase > 0.0)
        SetDirtiness(float(double(GetDirtiness()) + increase));
}

void Pool::CleanByAmount(float amount)
{
    // A negative amount would dirty the pool and not a number would clean
    // it completely.
    if (!(amount > 0.0f))
        return;
    // An amount larger than the dirt left ends at 0, because SetDirtiness clamps the negative
    // result.
    SetDirtiness(GetDirtiness() - amount);
}

// ---- Colours ------------------------------------------------------------------------

void Pool::UpdateWaterTint()
{
    // A dirtiness up to 0.3 gives 0, 0.65 gives about 0.35 x 1.43 = 0.5, and 1 gives the full
    // dirty colour.
    const float f = std::clamp((GetDirtiness() - kPoolCleanUpTo) * kPoolDirtyScale, 0.0f, 1.0f);
    const Color water = Color::Interpolate(s_WaterColourClean, s_WaterColourDirty, f);
    // The water's words are vertex colours (red in the low byte), so the
    // ARGB tint is turned into the same order before the channels meet.
    Color tinted = Color::Modulate(water, ColourFromARGB(VertexColourFromARGB(m_TintColour)));
    // Modulating also changes alpha. Putting the water's own back keeps the tint of the day from
    // altering how transparent it is.
    tinted.m_A = water.m_A;
    m_WaterColour = tinted.GetARGB();
    // The colour is kept even without a mesh, since the next build writes m_WaterColour into the
    // new vertices.
    if (!m_WaterMesh || !m_House)
        return;
    uint32_t* colours = nullptr;
    uint32_t count = 0;
    m_House->GetBatcher().GetVertexColours(m_WaterMesh, GetWaterKey(), colours, count);
    if (colours)
        std::fill(colours, colours + count, m_WaterColour);
}

void Pool::SetDayNightTint(uint32_t tint, uint32_t /*unused*/)
{
    // The old words are needed below to recognise which vertices carry the tint and which the
    // shade.
    const uint32_t oldTint = m_TintColour;
    const uint32_t oldShade = m_ShadeColour;
    m_TintColour = tint;
    // Three quarters of the way from black to the tint: a channel of 200 in the tint becomes 150
    // in the shade.
    m_ShadeColour = Color::Interpolate(Color::BLACK, ColourFromARGB(tint), 0.75f).GetARGB();
    if (m_House) {
        // The water is left out, as its colour also depends on the dirt; UpdateWaterTint at the
        // end takes care of it.
        const std::pair<const MeshBatcher::SubmeshPointer*, const MeshBatcher::TextureID*> pieces[] = {
            {&m_InteriorMesh, &m_InteriorKey}, {&m_PavingMesh, &m_PavingKey}, {&m_LipMesh, &m_LipKey}};
        for (const auto& [submesh, key] : pieces) {
            if (!*submesh)
                continue;
            uint32_t* colours = nullptr;
            uint32_t count = 0;
            m_House->GetBatcher().GetVertexColours(*submesh, *key, colours, count);
            for (uint32_t i = 0; colours && i < count; ++i) {
                // Vertices with neither word keep their colour. The two tests are exclusive, so a
                // vertex that has just received the new tint is not taken for the old shade when
                // those words happen to be equal.
                if (colours[i] == VertexColourFromARGB(oldTint))
                    colours[i] = VertexColourFromARGB(m_TintColour);
                else if (colours[i] == VertexColourFromARGB(oldShade))
                    colours[i] = VertexColourFromARGB(m_ShadeColour);
            }
        }
    }
    UpdateWaterTint();
}

// ---- Surfaces, costs and price ---------------------------------------------------

Symbol Pool::GetPoolType() const
{
    return m_Record ? m_Record->GetPoolSurface() : Symbol();
}

Symbol Pool::GetPaverType() const
{
    return m_Record ? m_Record->GetPaverSurface() : Symbol();
}

Symbol Pool::GetPaverWidthType() const
{
    return m_Record ? m_Record->GetPaverWidth() : Symbol();
}

int32_t Pool::GetPaverWidth() const
{
    const Surface* surface = PoolKnownSurface(GetPaverWidthType());
    // A missing, unknown or wrongly typed width means the plain one-tile strip, so callers can
    // multiply by the result without a test for zero.
    if (!surface || surface->m_Type != Surface::PaverWidth)
        return 1;
    return std::clamp(surface->m_Extra.Get<int32_t>("width", 1), 1, kPoolMostPaverWidth);
}

CurrencyValue Pool::SetPoolType(const Symbol& surface)
{
    const Surface* known = PoolKnownSurface(surface);
    // An unknown surface leaves the record alone, and choosing the present one again costs
    // nothing.
    if (!m_Record || !known || m_Record->GetPoolSurface() == surface)
        return CurrencyValue::Free;
    m_Record->SetPoolSurface(surface);
    const MeshBatcher::TextureID key = GetInteriorKey();
    if (m_InteriorMesh && m_House) {
        // The old key finds the submesh and the new one says where it goes. The layer and depth
        // settings are applied again because the result may use the appearance of another batch.
        m_InteriorMesh = m_House->GetBatcher().Repaint(m_InteriorMesh, m_InteriorKey, key);
        PoolSetUpAppearance(m_InteriorMesh, kPoolInteriorLayer, true, true);
    }
    m_InteriorKey = key;
    // The whole floor is charged at the new price without credit for the old covering: 8 x 4 tiles
    // cost 32 times the price.
    return PoolTiles(m_Footprint) * known->m_Price;
}

CurrencyValue Pool::SetPaverType(const Symbol& surface)
{
    const Surface* known = PoolKnownSurface(surface);
    if (!m_Record || !known || m_Record->GetPaverSurface() == surface)
        return CurrencyValue::Free;
    m_Record->SetPaverSurface(surface);
    // Both keys are read from the record, so they have to be formed after it has taken the new
    // surface.
    const MeshBatcher::TextureID pavingKey = GetPavingKey();
    const MeshBatcher::TextureID lipKey = GetLipKey();
    if (m_PavingMesh && m_House) {
        m_PavingMesh = m_House->GetBatcher().Repaint(m_PavingMesh, m_PavingKey, pavingKey);
        if (::m3g::Appearance* appearance = PoolAppearance(m_PavingMesh)) {
            appearance->SetLayer(kPoolPavingLayer);
            if (!appearance->GetCompositingMode())
                appearance->SetCompositingMode(new ::m3g::CompositingMode());
            appearance->GetCompositingMode()->SetDepthTestEnable(false);
        }
    }
    if (m_LipMesh && m_House) {
        m_LipMesh = m_House->GetBatcher().Repaint(m_LipMesh, m_LipKey, lipKey);
        PoolSetUpAppearance(m_LipMesh, kPoolLipLayer, true, true);
    }
    m_PavingKey = pavingKey;
    m_LipKey = lipKey;
    // Charged by free rim length times width, 24 x 3 = 72 units for a lone 8 x 4 pool with paving
    // 3 wide. Corners and blocked tiles do not enter into it.
    return (GetPerimeter() * GetPaverWidth()) * known->m_Price;
}

CurrencyValue Pool::SetPaverWidthType(const Symbol& width)
{
    const Surface* known = PoolKnownSurface(width);
    if (!m_Record || !known || known->m_Type != Surface::PaverWidth || m_Record->GetPaverWidth() == width)
        return CurrencyValue::Free;
    // Read before the record changes, since GetPaverWidth looks the width up there.
    const int64_t before = GetPaverWidth();
    // Only the record changes here. The mesh and the claimed tiles keep the old width until the
    // pools are rebuilt, which SetPaverWidthTypeForGroup asks for.
    m_Record->SetPaverWidth(width);
    const int64_t after = GetPaverWidth();
    const CurrencyValue price = PoolSurfacePrice(GetPaverType());
    const int64_t perimeter = GetPerimeter();
    if (after < before) {
        // Narrower paving pays back what selling the strip taken away
        // would, as a positive amount.
        return Price(perimeter * (before - after) * price, Symbol(), 0).GetConstructionRefund();
    }
    // Only the added width is paid for: a perimeter of 24 going from 1 to 3 costs 48 times the
    // paver's price.
    return perimeter * (after - before) * price;
}

CurrencyValue Pool::SetPoolTypeForGroup(const Symbol& surface)
{
    CurrencyValue total;
    // Pools that already have the surface add nothing, so the total covers just those that change.
    for (Pool* pool : GetPoolGroup())
        total += pool->SetPoolType(surface);
    return total;
}

CurrencyValue Pool::SetPaverTypeForGroup(const Symbol& surface)
{
    CurrencyValue total;
    for (Pool* pool : GetPoolGroup())
        total += pool->SetPaverType(surface);
    return total;
}

CurrencyValue Pool::SetPaverWidthTypeForGroup(const Symbol& width)
{
    CurrencyValue total;
    bool changed = false;
    for (Pool* pool : GetPoolGroup()) {
        const Symbol before = pool->GetPaverWidthType();
        total += pool->SetPaverWidthType(width);
        // Found by comparing the records, because the total cannot tell: with a free paver the
        // width changes at no cost. One rebuild after the loop then serves the whole group.
        changed = changed || pool->GetPaverWidthType() != before;
    }
    // The paving areas follow the new width only through a rebuild.
    if (changed && m_House)
        m_House->RefreshGeometryAndAttributes(House::kRefreshPools, 0);
    return total;
}

Price Pool::GetPrice() const
{
    const int64_t tiles = PoolTiles(m_Footprint);
    const CurrencyValue paving = GetPerimeter() * PoolSurfacePrice(GetPaverType());
    // Follows the same sums as SetPoolType and SetPaverType, so the price of a pool agrees with
    // what changing its surfaces costs.
    const CurrencyValue value = tiles * PoolSurfacePrice(GetPoolType()) + GetPaverWidth() * paving;
    const CurrencyValue minimum = tiles * ConstructionPricingData::Get().GetRoomMinimumTileCost();
    // Cheap surfaces do not push the price below the minimum for the tiles. For 32 tiles at a
    // minimum of 10, a pool worth 208 is priced at 320.
    return Price(IsLargerCost(minimum, value) ? minimum : value, Symbol(), 0);
}

// ---- Containment ----------------------------------------------------------------------

bool Pool::Contains(const Tile& tile) const
{
    // In 64 bits, so that a rectangle at the edge of the grid cannot wrap.
    const auto inside = [](int32_t value, int32_t start, int32_t count) {
        // The start is inside and start plus count is not, so two rectangles side by side do not
        // both hold the tile at their border.
        return int64_t(value) >= start && int64_t(value) < int64_t(start) + count;
    };
    return inside(tile.m_X, m_Footprint.m_X, m_Footprint.m_Width) &&
           inside(tile.m_Z, m_Footprint.m_Z, m_Footprint.m_Depth) &&
           inside(tile.m_Floor, m_Footprint.m_Floor, m_Footprint.m_FloorCount);
}

bool Pool::Contains(const MapObject* object) const
{
    if (!object)
        return false;
    if (object->HasObjectFlag(ObjectType::BuildPoolside)) {
        // A poolside object stands in the pool whose tile lies in front of
        // its anchor.
        const IBuildMode* buildMode = IBuildMode::GetCurrent();
        Tile anchor = buildMode ? buildMode->GetPoolsideAnchor(const_cast<MapObject*>(object)) : Tile::NotSet;
        // Without a build mode, or without an anchor from it, the tile under the object's position
        // serves instead.
        if (!anchor.IsSet())
            anchor = WorldToTile(object->GetPos());
        // One step from the anchor in the direction the object faces. The sum is formed in 64 bits
        // and tested before it goes back into a Tile.
        const int64_t x = int64_t(anchor.m_X) + Facing::GetOffsetX(object->GetFacing());
        const int64_t z = int64_t(anchor.m_Z) + Facing::GetOffsetZ(object->GetFacing());
        return PoolFitsInt32(x) && PoolFitsInt32(z) && Contains(Tile(int32_t(x), int32_t(z), anchor.m_Floor));
    }
    // Any other object lies wholly inside: the overlap of the two
    // rectangles is as wide and deep as the object's footprint.
    const Footprint& own = object->GetFootprint();
    const int64_t level = own.m_Floor;
    if (level < m_Footprint.m_Floor || level >= int64_t(m_Footprint.m_Floor) + m_Footprint.m_FloorCount)
        return false;
    const auto overlap = [](int64_t startA, int64_t countA, int64_t startB, int64_t countB) {
        // Negative when the ranges lie apart. An object from 6 with width 3 in a pool from 0 to 8
        // gives 8 - 6 = 2, which is less than 3, so it sticks out and does not count as inside.
        return std::min(startA + countA, startB + countB) - std::max(startA, startB);
    };
    return overlap(own.m_X, own.m_Width, m_Footprint.m_X, m_Footprint.m_Width) == own.m_Width &&
           overlap(own.m_Z, own.m_Depth, m_Footprint.m_Z, m_Footprint.m_Depth) == own.m_Depth;
}

Vectormath::Aos::Point3 Pool::GetCentreInWorldSpace() const
{
    return m_Footprint.GetCenterInWorldSpace();
}

} // namespace qf::app
