// The house geometry helpers: tile corners, wall texture coordinates, clip
// rectangles, the ground floor's area and mesh alpha.
#include "house/live/HouseHelpers.h"

#include "buildmode/Footprint.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "savegame/RoomRecord.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qf::app {
namespace {

// Where the top strips sit at the right edge of the house's texture.
constexpr float kTopStripLeftU = 0.9970703125f;
// Each left value is larger than its right one, so u falls from the first edge to the second. The
// strips' range ends at 0.98046875 and the fixed piece's begins below it, so the two do not
// overlap.
constexpr float kTopStripRightU = 0.98046875f;
constexpr float kTopFixedLeftU = 0.978515625f;
constexpr float kTopFixedRightU = 0.9609375f;

} // namespace

Vectormath::Aos::Point3 HG_TileToWorld(const Tile& tile)
{
    return HG_TileToWorld_OffsetY(tile, 0.0f);
}

// A tile is 32 units square and a storey 96 high; the result is the tile's corner with the lowest
// x and z, not its centre. Tile x 3, z 2 on floor 1 gives (96, 96 + dy, 64).
Vectormath::Aos::Point3 HG_TileToWorld_OffsetY(const Tile& tile, float dy)
{
    return Vectormath::Aos::Point3(float(tile.m_X) * 32.0f, float(tile.m_Floor) * 96.0f + dy, float(tile.m_Z) * 32.0f);
}

// Writes four u, v pairs. For a panel they run top left, top right, bottom left, bottom right, and
// the vertices using them must keep that order. With top set, side and rect have no effect.
void FillTexCoordsClipped(bool top, int variant, int side, const ClipRect& rect, float out[8])
{
    if (top) {
        // These strips lie sideways in the texture: v, not u, changes between the first two
        // corners. Variant 1 takes v from 1/9 to 2/9.
        if (variant < 3) {
            const float first = float(variant) / 9.0f;
            const float second = float(variant + 1) / 9.0f;
            const float coords[8] = {kTopStripLeftU,  first, kTopStripLeftU,  second,
                                     kTopStripRightU, first, kTopStripRightU, second};
            std::copy(coords, coords + 8, out);
        } else {
            const float coords[8] = {kTopFixedLeftU, 0.0f,        kTopFixedRightU, 0.0f,
                                     kTopFixedLeftU, 1.0f / 3.0f, kTopFixedRightU, 1.0f / 3.0f};
            std::copy(coords, coords + 8, out);
        }
        return;
    }
    // A panel shows one third of the texture; side 1 mirrors it, and the
    // wall textures' repeat wrapping brings the negative u back into range.
    const int k = ((variant % 3) + 3) % 3;
    const float s = side == 0 ? 1.0f : -1.0f;
    const float d = s * float(k) / 3.0f;
    // The width carries the side's sign too. For k = 1, side 0 runs from 1/3 to 2/3 and side 1
    // from -1/3 to -2/3, which repeats as 2/3 down to 1/3.
    const float w = s * float(k + 1) / 3.0f - d;
    const float left = d + w * rect.x;
    const float right = d + w * (rect.x + rect.width);
    // The rectangle's y grows as v falls from 1: y 0.875 with height 0.125 covers v 0.125 down to
    // 0.
    const float topV = 1.0f - rect.y;
    const float bottomV = 1.0f - (rect.y + rect.height);
    const float coords[8] = {left, topV, right, topV, left, bottomV, right, bottomV};
    std::copy(coords, coords + 8, out);
}

void FillTexCoords(bool top, int variant, float out[8])
{
    FillTexCoordsClipped(top, variant, 0, ClipRect{0.0f, 0.0f, 1.0f, 1.0f}, out);
}

// Intersects the two rectangles; a null one sets no limit, so the other is returned as it is.
// Rectangles that do not meet give a negative width or height, not zero.
ClipRect MergeClipRects(const ClipRect* a, const ClipRect* b)
{
    if (a && b) {
        ClipRect merged;
        merged.x = std::max(a->x, b->x);
        merged.y = std::max(a->y, b->y);
        merged.width = std::min(a->x + a->width, b->x + b->width) - merged.x;
        merged.height = std::min(a->y + a->height, b->y + b->height) - merged.y;
        return merged;
    }
    if (a)
        return *a;
    // Neither given: an empty rectangle rather than a null read.
    return b ? *b : ClipRect{};
}

const WallClipRects& GetWallClipRects()
{
    // Built once on the first call; the reference stays valid for later callers.
    static const WallClipRects s_Rects = [] {
        WallClipRects rects;
        rects.m_Band = ClipRect{0.0f, 0.875f, 1.0f, 0.125f};
        rects.m_Whole = ClipRect{0.0f, 0.0f, 1.0f, 1.0f};
        rects.m_Start = ClipRect{0.0625f, 0.0f, 0.9375f, 1.0f};
        rects.m_End = ClipRect{0.0f, 0.0f, 0.9375f, 1.0f};
        // Needs both rectangles above to be set first. The overlap starts at 0.0625 and ends at
        // 0.9375, so its width is 0.875.
        rects.m_BothEnds = MergeClipRects(&rects.m_Start, &rects.m_End);
        return rects;
    }();
    return s_Rects;
}

// The bounding box of the rooms that reach floor 0, gaps between them included. Rooms of 4 x 4 at
// (0, 0) and 3 x 6 at (4, 0) give 7 x 6 at (0, 0). With no record or no such room the area is all
// zeros.
Footprint CalculateHouseArea(const std::shared_ptr<HouseRecord>& record)
{
    Footprint area(0, 0, 0, 0, 0);
    if (!record)
        return area;
    // In 64 bits: footprints come from saves.
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    bool any = false;
    const int count = record->GetRoomCount();
    for (int i = 0; i < count; ++i) {
        const HouseRecord::RoomPointer room = record->GetRoom(i);
        if (!room)
            continue;
        const Footprint f = room->GetFootprint();
        // A room starting below ground counts if its storeys reach floor 0: floor -1 with two
        // storeys does, with one it does not.
        const bool reachesGround = f.m_Floor <= 0 && int64_t(f.m_Floor) + f.m_FloorCount > 0;
        // A room without tiles covers nothing.
        if (!reachesGround || f.m_Width <= 0 || f.m_Depth <= 0)
            continue;
        const int64_t x1 = int64_t(f.m_X) + f.m_Width;
        const int64_t z1 = int64_t(f.m_Z) + f.m_Depth;
        // The first room sets the box outright; merging it with the initial zeros would stretch
        // the area to the origin.
        if (!any) {
            left = f.m_X;
            top = f.m_Z;
            right = x1;
            bottom = z1;
            any = true;
            continue;
        }
        left = std::min<int64_t>(left, f.m_X);
        top = std::min<int64_t>(top, f.m_Z);
        right = std::max(right, x1);
        bottom = std::max(bottom, z1);
    }
    if (any)
        area = Footprint(0, SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(right - left),
                         SaturateToInt32(bottom - top));
    return area;
}

// Changes the default colour of the mesh's vertex buffer, not its appearance. NaN is caught first
// because clamp would let it through, and converting it to an integer is undefined.
void SetMeshAlpha(::m3g::Mesh* mesh, float alpha)
{
    if (!mesh)
        return;
    ::m3g::VertexBuffer* vertices = mesh->GetVertexBuffer();
    if (!vertices)
        return;
    // Kept within one byte: a value out of range must not spill into red.
    const float scaled = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f) * 255.0f;
    const uint32_t colour = vertices->GetDefaultColor();
    // The cast drops the fraction: alpha 0.5 scales to 127.5 and is stored as 127, turning
    // 0xFF405060 into 0x7F405060.
    vertices->SetDefaultColor((colour & 0x00FFFFFFu) | (uint32_t(scaled) << 24));
}

} // namespace qf::app
