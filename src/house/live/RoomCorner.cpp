// A wall corner: its slots, corner types, post geometry, tint and cut-away.
#include "house/live/RoomCorner.h"

#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/HouseHelpers.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/VertexColour.h"
#include "house/live/Room.h"
#include "qf/math/Color.h"
#include "savegame/HouseRecord.h"
#include "savegame/HouseTextures.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

// The post is 4 x 4 units; walls stop 2 units short of the tile corner.
constexpr float kCornerHalf = 2.0f;
constexpr float kCornerFullHeight = 96.0f;
// An eighth of the full height (12 / 96 = 0.125). The cut layers below use the same fraction as
// their share of the texture's height, so the two must change together.
constexpr float kCornerCutHeight = 12.0f;
// Lowers the post a hair under the floor, as the walls do.
constexpr float kCornerFloorOffset = 0.03125f;
// The texture variant that selects the fixed top strip.
constexpr int kCornerTopVariant = 3;

// The second coordinate set goes with secondSet = true in CornerAppendQuad, which copies the same
// eight values into it.
constexpr MeshData::TYPE kCornerSidePanelFlags =
    MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 | MeshData::TYPE_COLOURS;
// No second coordinate set here, so CornerAddCap has to pass secondSet = false.
constexpr MeshData::TYPE kCornerTopFlags =
    MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;

// Side k of the post runs from point k to point k + 1 of its row, as (x, z)
// in the post's own space; every side runs in +x or +z, like the walls.
constexpr float kCornerSidePoints[4][4] = {
    {-kCornerHalf, -kCornerHalf, kCornerHalf, -kCornerHalf}, // 0 faces -z
    {kCornerHalf, -kCornerHalf, kCornerHalf, kCornerHalf},   // 1 faces +x
    {-kCornerHalf, kCornerHalf, kCornerHalf, kCornerHalf},   // 2 faces +z
    {-kCornerHalf, -kCornerHalf, -kCornerHalf, kCornerHalf}, // 3 faces -x
};

// The wall's direction rounded to whole steps, halves away from zero; a
// wall whose two ends coincide has none.
void CornerWallStep(const RoomWall& wall, int& dx, int& dz)
{
    const Tile from = wall.GetFrom();
    const Tile to = wall.GetTo();
    // Converted before subtracting, so a wall running towards smaller coordinates gives a negative
    // difference whatever integer type the tile uses.
    const float x = float(to.m_X) - float(from.m_X);
    const float y = float(to.m_Floor) - float(from.m_Floor);
    const float z = float(to.m_Z) - float(from.m_Z);
    // The floor counts in the length, so a run that only changes floor has a length but rounds to
    // no step in x or z.
    const float length = std::sqrt(x * x + y * y + z * z);
    dx = 0;
    dz = 0;
    // Leaves both steps at zero and avoids dividing by a zero length.
    if (!(length > 0.0f))
        return;
    // From (12, 1) to (9, 1) x is -3 and the length 3, so dx is -1 and dz 0. An even diagonal
    // gives about 0.707 on both axes, which rounds to a step on each.
    dx = int(std::lround(x / length));
    dz = int(std::lround(z / length));
}

// One quad's positions through the transform and its texture coordinates
// into every set the data holds.
void CornerAppendQuad(MeshData& data, const Matrix4& transform, const Point3 (&points)[4], const float (&uv)[8],
                      bool secondSet)
{
    // The written counters count floats, not vertices: a quad moves the positions by 12 and each
    // texture set by 8. The caller must have sized the data for all its quads.
    for (const Point3& point : points) {
        const Vector4 world = transform * point;
        float* position = data.m_Positions + data.m_PositionsWritten;
        position[0] = world.getX();
        position[1] = world.getY();
        position[2] = world.getZ();
        data.m_PositionsWritten += 3;
    }
    std::copy_n(uv, 8, data.m_TexCoords0 + data.m_TexCoords0Written);
    data.m_TexCoords0Written += 8;
    if (secondSet) {
        std::copy_n(uv, 8, data.m_TexCoords1 + data.m_TexCoords1Written);
        data.m_TexCoords1Written += 8;
    }
}

// The quad (x0, top, z0), (x1, top, z1), (x0, 0, z0), (x1, 0, z1).
void CornerSideQuad(float x0, float z0, float x1, float z1, float top, Point3 (&out)[4])
{
    // Top edge first, then bottom edge, each from point 0 to point 1. The eight texture floats
    // follow the same vertex order, so changing it here would twist the texture.
    out[0] = Point3(x0, top, z0);
    out[1] = Point3(x1, top, z1);
    out[2] = Point3(x0, 0.0f, z0);
    out[3] = Point3(x1, 0.0f, z1);
}

// One side panel, full height into `full` and cut down into `cut`; `clip`
// narrows both texture rectangles.
void CornerAddPanel(MeshData& full, MeshData& cut, const Matrix4& transform, int side, const ClipRect* clip,
                    int variant, int textureSide, bool top)
{
    const float* p = kCornerSidePoints[side];
    const ClipRect fullRect{0.0f, 0.0f, 1.0f, 1.0f};
    // Starts at 0.875 and spans 0.125, so the 12-unit panel shows one eighth of the texture at the
    // same scale as the 96-unit one instead of squeezing the whole picture into it.
    const ClipRect cutRect{0.0f, 0.875f, 1.0f, 0.125f};
    const struct {
        MeshData* m_Data;
        float m_Height;
        ClipRect m_Rect;
    } layers[] = {{&full, kCornerFullHeight, fullRect}, {&cut, kCornerCutHeight, cutRect}};
    for (const auto& layer : layers) {
        Point3 quad[4];
        CornerSideQuad(p[0], p[1], p[2], p[3], layer.m_Height, quad);
        // The clip picks a part of the width and the layer's rectangle a part of the height; a
        // null clip leaves the layer's rectangle as it is.
        const ClipRect rect = clip ? MergeClipRects(clip, &layer.m_Rect) : layer.m_Rect;
        float uv[8];
        FillTexCoordsClipped(top, variant, textureSide, rect, uv);
        CornerAppendQuad(*layer.m_Data, transform, quad, uv, true);
    }
}

// A side in the middle of a straight wall line, split at its midpoint: the
// first half continues the last sixteenth of one wall's tile texture, the
// second the first sixteenth of the other's, the parts the walls leave out.
void CornerAddSplitPanel(MeshData& full, MeshData& cut, const Matrix4& transform, int side, int firstVariant,
                         int secondVariant, int textureSide)
{
    const float* p = kCornerSidePoints[side];
    // Side 0 runs from (-2, -2) to (2, -2), so its midpoint is (0, -2) and each half is 2 units
    // wide, as much as a wall stops short of the corner.
    const float midX = (p[0] + p[2]) * 0.5f;
    const float midZ = (p[1] + p[3]) * 0.5f;
    const struct {
        MeshData* m_Data;
        float m_Height;
        float m_V;
        float m_H;
    } layers[] = {{&full, kCornerFullHeight, 0.0f, 1.0f}, {&cut, kCornerCutHeight, 0.875f, 0.125f}};
    for (const auto& layer : layers) {
        const struct {
            float m_X0, m_Z0, m_X1, m_Z1;
            float m_U;
            // The first half's strip ends at 0.9375 + 0.0625 = 1 and the second's begins at 0, so
            // the texture runs on across the midpoint. The halves fill vertices 0-3 and 4-7 in
            // this order.
            int m_Variant;
        } halves[] = {{p[0], p[1], midX, midZ, 0.9375f, firstVariant}, {midX, midZ, p[2], p[3], 0.0f, secondVariant}};
        for (const auto& half : halves) {
            Point3 quad[4];
            CornerSideQuad(half.m_X0, half.m_Z0, half.m_X1, half.m_Z1, layer.m_Height, quad);
            float uv[8];
            FillTexCoordsClipped(false, half.m_Variant, textureSide, ClipRect{half.m_U, layer.m_V, 0.0625f, layer.m_H},
                                 uv);
            CornerAppendQuad(*layer.m_Data, transform, quad, uv, true);
        }
    }
}

// A top square of the post at height h.
void CornerAddCap(MeshData& data, const Matrix4& transform, float height)
{
    const Point3 quad[4] = {Point3(-kCornerHalf, height, -kCornerHalf), Point3(kCornerHalf, height, -kCornerHalf),
                            Point3(-kCornerHalf, height, kCornerHalf), Point3(kCornerHalf, height, kCornerHalf)};
    float uv[8];
    FillTexCoords(true, 0, uv);
    CornerAppendQuad(data, transform, quad, uv, false);
}

void CornerSetVisible(const MeshBatcher::SubmeshPointer& submesh, bool visible)
{
    // Sides with no wall on or beside them have no submesh, so a null pointer is normal here.
    if (submesh)
        submesh->SetVisible(visible);
}

} // namespace

// The house is held as a bare pointer and must outlive the corner. A new corner is dirty, so the
// first RefreshGeometry builds it.
RoomCorner::RoomCorner(House* house, const Tile& tile) : m_House(house), m_Tile(tile) {}

RoomCorner::~RoomCorner() = default;

// ---- Walls -------------------------------------------------------------------

void RoomCorner::AttachWall(const std::shared_ptr<RoomWall>& wall)
{
    if (!wall)
        return;
    // The slot follows from the wall's direction, so a different wall leaving the same way
    // replaces the earlier one.
    std::shared_ptr<RoomWall>& slot = m_Walls[SlotOf(*wall)];
    // A dirty wall is let through even when it already sits in the slot, because the post's panels
    // take their variants and textures from it.
    if (slot == wall && !wall->IsDirty())
        return;
    slot = wall;
    m_Dirty = true;
}

bool RoomCorner::RemoveWall(const RoomWall* wall)
{
    if (!wall)
        return false;
    for (std::shared_ptr<RoomWall>& slot : m_Walls) {
        // Found by identity rather than through SlotOf, so the wall's corners and direction are
        // not read. The reset may drop the last reference, and the wall is not touched after it.
        if (slot.get() == wall) {
            slot.reset();
            m_Dirty = true;
            return true;
        }
    }
    return false;
}

void RoomCorner::ReleaseReferences()
{
    // Walls refer to their corners and corners to their walls, so the shared pointers form a cycle
    // that has to be broken by hand. The dirty flag and the built geometry stay as they are.
    for (std::shared_ptr<RoomWall>& wall : m_Walls)
        wall.reset();
}

// Compares corner objects, not tiles. A corner that is neither end of the wall also gets false,
// and the callers then treat it as the start.
bool RoomCorner::IsEndOf(const RoomWall& wall) const
{
    // A wall that starts here too (no length) counts as starting here.
    return wall.GetToCorner().get() == this && wall.GetFromCorner().get() != this;
}

// At its end a wall leaves the corner against its own direction, so the signs flip. The wall from
// (0, 0) to (4, 0) has dx = 1: slot +x at its start, slot -x at its end. The x step is tested
// first, so a diagonal lands in an x slot.
int RoomCorner::SlotOf(const RoomWall& wall) const
{
    int dx = 0;
    int dz = 0;
    CornerWallStep(wall, dx, dz);
    if (IsEndOf(wall)) {
        if (dx > 0)
            return SLOT_MINUS_X;
        if (dx < 0)
            return SLOT_PLUS_X;
        return dz < 0 ? SLOT_PLUS_Z : SLOT_MINUS_Z;
    }
    if (dx > 0)
        return SLOT_PLUS_X;
    if (dx < 0)
        return SLOT_MINUS_X;
    // A wall with no step in x or z also falls through to the -z slot.
    return dz >= 1 ? SLOT_PLUS_Z : SLOT_MINUS_Z;
}

// Seen from the corner, this face looks towards the next slot in the order -z, +x, +z, -x, and the
// inside face towards the previous one. A wall that ends here is seen from its other end, so its
// face numbers swap.
RoomWallFace RoomCorner::GetOutsideRoomForIncomingWall(RoomWall* wall) const
{
    if (!wall)
        return RoomWallFace();
    return RoomWallFace(wall, IsEndOf(*wall) ? 1 : 0);
}

RoomWallFace RoomCorner::GetInsideRoomForIncomingWall(RoomWall* wall) const
{
    if (!wall)
        return RoomWallFace();
    return RoomWallFace(wall, IsEndOf(*wall) ? 0 : 1);
}

RoomWallFace RoomCorner::GetWallFace(int side) const
{
    if (side < 0 || side >= SLOT_COUNT)
        return RoomWallFace();
    // Adding 3 modulo 4 steps one slot back without going negative: side 0 looks at slot 3. The
    // wall before the side wins when both neighbours exist, and a wall on the side itself is not
    // consulted.
    if (RoomWall* previous = m_Walls[(side + 3) % SLOT_COUNT].get())
        return GetOutsideRoomForIncomingWall(previous);
    if (RoomWall* next = m_Walls[(side + 1) % SLOT_COUNT].get())
        return GetInsideRoomForIncomingWall(next);
    return RoomWallFace();
}

RoomCorner::CornerType RoomCorner::GetCornerType(const RoomWallFace& face) const
{
    RoomWall* wall = face.GetWall();
    if (!wall)
        return CORNER_NONE;
    // Searched by identity, so a face of a wall this corner does not hold turns no corner here.
    int slot = -1;
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (m_Walls[i].get() == wall)
            slot = i;
    if (slot < 0)
        return CORNER_NONE;
    RoomWall* previous = m_Walls[(slot + 3) % SLOT_COUNT].get();
    RoomWall* next = m_Walls[(slot + 1) % SLOT_COUNT].get();
    // The inside face looks towards the previous slot. If the wall there looks back into the same
    // room, the two faces meet in an inner corner. Otherwise the face may wrap round the post onto
    // the far face of the next wall, an outer corner. The inner case is tested first and wins.
    if (face == GetInsideRoomForIncomingWall(wall)) {
        if (previous && GetOutsideRoomForIncomingWall(previous).SameRoom(face))
            return CORNER_INNER;
        if (!next)
            return CORNER_NONE;
        return GetOutsideRoomForIncomingWall(next).SameRoom(face) ? CORNER_OUTER : CORNER_NONE;
    }
    // The mirror image for the outside face, with next and previous exchanged. For a straight run
    // both neighbouring slots are empty and the result is CORNER_NONE.
    if (next && GetInsideRoomForIncomingWall(next).SameRoom(face))
        return CORNER_INNER;
    if (!previous)
        return CORNER_NONE;
    return GetInsideRoomForIncomingWall(previous).SameRoom(face) ? CORNER_OUTER : CORNER_NONE;
}

// ---- Geometry ----------------------------------------------------------------

void RoomCorner::CreateGeometry()
{
    // Built again from scratch: what an earlier build added leaves the batcher.
    DestroyGeometry();
    MeshBatcher& batcher = m_House->GetBatcher();
    const std::shared_ptr<HouseRecord>& record = m_House->GetRecord();
    // Shared by the two caps and by the sides that a wall covers.
    const MeshBatcher::TextureID topId(record ? std::string(record->GetTextureNames().m_Footpath.c_str())
                                              : std::string());
    // CornerAppendQuad applies the transform while writing, so the batched positions already
    // include the tile's place; moving a corner would mean building it again.
    m_Transform = Matrix4::translation(Vector3(float(m_Tile.m_X) * kTileSize,
                                               float(m_Tile.m_Floor) * kStoreyHeight - kCornerFloorOffset,
                                               float(m_Tile.m_Z) * kTileSize));

    for (int side = 0; side < SLOT_COUNT; ++side) {
        RoomWall* before = m_Walls[(side + 3) % SLOT_COUNT].get();
        RoomWall* after = m_Walls[(side + 1) % SLOT_COUNT].get();
        const bool covered = m_Walls[side] != nullptr;
        // A side with no wall beside it continues no face: nothing is drawn.
        if (!covered && !before && !after)
            continue;
        // In a straight run along x, sides 0 and 2 are split, while sides 1 and 3 are covered by
        // the walls themselves.
        const bool split = !covered && before && after;
        const int vertices = split ? 8 : 4;
        // Two triangles to a quad: 4 vertices take 6 indices, 8 take 12.
        MeshData full(kCornerSidePanelFlags, vertices, vertices * 3 / 2, true, true);
        MeshData cut(kCornerSidePanelFlags, vertices, vertices * 3 / 2, true, true);
        MeshBatcher::TextureID id;
        if (covered) {
            // Hidden behind the wall's end: the top strip's texture.
            CornerAddPanel(full, cut, m_Transform, side, nullptr, kCornerTopVariant, 0, true);
            id = topId;
        } else if (split) {
            // With both neighbours present this is the face of `before`, so its texture and side
            // number serve both halves; `after` gives only its variant.
            const RoomWallFace face = GetWallFace(side);
            // The variant nearest this corner: the last of a wall that ends here, the first of one
            // that starts here.
            const int a = IsEndOf(*before) ? before->GetLastVariant() : before->GetFirstVariant();
            const int b = IsEndOf(*after) ? after->GetLastVariant() : after->GetFirstVariant();
            // Side points run in +x or +z. On sides 0 and 1 `before` lies at the low end and fills
            // the first half; on sides 2 and 3 it lies at the high end, so the variants change
            // places.
            if (side < 2)
                CornerAddSplitPanel(full, cut, m_Transform, side, a, b, face.GetSide());
            else
                CornerAddSplitPanel(full, cut, m_Transform, side, b, a, face.GetSide());
            id = face.GetTextureID(*m_House);
        } else {
            // The side turns one wall's face around the corner: the eighth of
            // the tile texture next to where the wall's own texture stops.
            const RoomWallFace face = GetWallFace(side);
            // Exactly one neighbour exists in this branch, so the face has a wall and can be
            // dereferenced.
            const RoomWall& wall = *face.GetWall();
            const bool start = !IsEndOf(wall);
            // Variants repeat in threes. A wall starting with variant 1 is preceded by (1 + 2) % 3
            // = 0, and one ending with variant 2 is followed by (2 + 1) % 3 = 0.
            const int variant = start ? (wall.GetFirstVariant() + 2) % 3 : (wall.GetLastVariant() + 1) % 3;
            const ClipRect clip{start ? 0.875f : 0.0f, 0.0f, 0.125f, 1.0f};
            CornerAddPanel(full, cut, m_Transform, side, &clip, variant, face.GetSide(), false);
            id = face.GetTextureID(*m_House);
        }
        // The key is stored beside the submesh because removing, repainting and recolouring all
        // hand both back to the batcher.
        m_Submeshes[SUBMESH_FULL_SIDE + side] = batcher.AddMeshData(full, id);
        m_Submeshes[SUBMESH_CUT_SIDE + side] = batcher.AddMeshData(cut, id);
        m_TextureIDs[SUBMESH_FULL_SIDE + side] = id;
        m_TextureIDs[SUBMESH_CUT_SIDE + side] = id;
    }

    MeshData fullTop(kCornerTopFlags, 4, 6, true, true);
    MeshData cutTop(kCornerTopFlags, 4, 6, true, true);
    CornerAddCap(fullTop, m_Transform, kCornerFullHeight);
    CornerAddCap(cutTop, m_Transform, kCornerCutHeight);
    m_Submeshes[SUBMESH_FULL_TOP] = batcher.AddMeshData(fullTop, topId);
    m_Submeshes[SUBMESH_CUT_TOP] = batcher.AddMeshData(cutTop, topId);
    m_TextureIDs[SUBMESH_FULL_TOP] = topId;
    m_TextureIDs[SUBMESH_CUT_TOP] = topId;
    // From here on UpdateCameraPos may switch the submeshes; before the first build it returns at
    // once.
    m_HasGeometry = true;

    // A rebuild makes new vertices, so the open sides get their tint again. Covered sides are left
    // out, as in SetDayNightTint.
    for (int side = 0; side < SLOT_COUNT; ++side) {
        if (m_Walls[side])
            continue;
        const RoomWallFace face = GetWallFace(side);
        if (!face.IsValid())
            continue;
        const std::shared_ptr<Room>& room = face.GetRoom();
        SetDayNightTint(face, room ? room->GetTintInside() : m_House->GetExteriorTint());
    }
}

void RoomCorner::RefreshGeometry()
{
    if (!m_Dirty)
        return;
    // The flag is cleared after the build. Calling CreateGeometry directly builds as well but
    // leaves the corner dirty.
    CreateGeometry();
    m_Dirty = false;
}

void RoomCorner::DestroyGeometry()
{
    MeshBatcher& batcher = m_House->GetBatcher();
    for (int i = 0; i < SUBMESH_COUNT; ++i) {
        // Removal needs the key the submesh was filed under, so the key is cleared afterwards.
        // Empty entries are skipped, which makes a repeated call harmless.
        if (m_Submeshes[i])
            batcher.RemoveMeshData(m_Submeshes[i], m_TextureIDs[i]);
        m_Submeshes[i] = nullptr;
        m_TextureIDs[i] = MeshBatcher::TextureID();
    }
    m_HasGeometry = false;
}

// ---- Look --------------------------------------------------------------------

void RoomCorner::UpdateCameraPos(const CameraRay* ray, int32_t storey)
{
    (void)ray;
    (void)storey;
    if (!m_HasGeometry)
        return;
    // The comparisons rely on the appearance values rising from hidden through cut to full, with
    // full without top above that. A corner without walls stays at hidden and shows nothing.
    int highest = BaseWall::WALL_HIDDEN;
    for (const std::shared_ptr<RoomWall>& wall : m_Walls)
        if (wall)
            highest = std::max(highest, int(wall->GetAppearance()));
    for (int side = 0; side < SLOT_COUNT; ++side) {
        const RoomWall* wall = m_Walls[side].get();
        const int own = wall ? int(wall->GetAppearance()) : BaseWall::WALL_HIDDEN;
        bool full = false;
        bool cut = false;
        // With walls full, cut and full in slots 1 to 3, the highest is full, so the full panel
        // shows on open side 0 and on side 2 above the lowered wall.
        if (highest >= BaseWall::WALL_FULL)
            // The post shows above a wall on this side that is lowered.
            full = !wall || own < BaseWall::WALL_FULL;
        else if (highest == BaseWall::WALL_CUT)
            cut = !wall || own == BaseWall::WALL_HIDDEN;
        CornerSetVisible(m_Submeshes[SUBMESH_FULL_SIDE + side], full);
        CornerSetVisible(m_Submeshes[SUBMESH_CUT_SIDE + side], cut);
    }
    // Tested for equality, unlike the sides: a highest appearance of full without top shows full
    // sides but no cap.
    CornerSetVisible(m_Submeshes[SUBMESH_FULL_TOP], highest == BaseWall::WALL_FULL);
    CornerSetVisible(m_Submeshes[SUBMESH_CUT_TOP], highest == BaseWall::WALL_CUT);
}

void RoomCorner::SetDayNightTint(const RoomWallFace& face, uint32_t tint)
{
    RoomWall* wall = face.GetWall();
    if (!wall || face.IsAttic())
        return;
    MeshBatcher& batcher = m_House->GetBatcher();
    for (int side = 0; side < SLOT_COUNT; ++side) {
        if (m_Walls[side] || !(GetWallFace(side) == face))
            continue;
        // A face without a room ignores the tint passed in and takes its wall's exterior colour.
        uint32_t colour = face.GetRoom() ? tint : wall->GetExteriorVertexColour();
        // For an outer corner 0xFF304050 becomes 0xFF3C4C5C.
        if (GetCornerType(face) == CORNER_OUTER)
            colour = OuterHighlightColour(colour);
        for (const int index : {SUBMESH_FULL_SIDE + side, SUBMESH_CUT_SIDE + side}) {
            if (!m_Submeshes[index])
                continue;
            uint32_t count = 0;
            uint32_t* colours = nullptr;
            batcher.GetVertexColours(m_Submeshes[index], m_TextureIDs[index], colours, count);
            if (colours)
                std::fill(colours, colours + count, VertexColourFromARGB(colour));
        }
    }
}

void RoomCorner::Repaint(const Room* room)
{
    if (!room)
        return;
    MeshBatcher& batcher = m_House->GetBatcher();
    for (int side = 0; side < SLOT_COUNT; ++side) {
        if (m_Walls[side])
            continue;
        const RoomWallFace face = GetWallFace(side);
        // Compared by identity, so faces that look outside or into other rooms keep their texture.
        if (!face.IsValid() || face.GetRoom().get() != room || face.IsAttic())
            continue;
        // Read from the face now, so the room's new surface must be set before Repaint is called.
        const MeshBatcher::TextureID id = face.GetTextureID(*m_House);
        for (const int index : {SUBMESH_FULL_SIDE + side, SUBMESH_CUT_SIDE + side}) {
            if (!m_Submeshes[index]) {
                m_TextureIDs[index] = id;
                continue;
            }
            // The repainted geometry is a new submesh: it keeps the visibility.
            const bool visible = m_Submeshes[index]->IsVisible();
            // The batcher needs the old key to find the submesh, so the stored key is replaced
            // only after this call.
            m_Submeshes[index] = batcher.Repaint(m_Submeshes[index], m_TextureIDs[index], id);
            if (m_Submeshes[index])
                m_Submeshes[index]->SetVisible(visible);
            m_TextureIDs[index] = id;
        }
    }
}

uint32_t RoomCorner::OuterHighlightColour(uint32_t argb)
{
    // Computed once, on the first call. Both ends of the blend are opaque, so the sum comes out
    // opaque whatever alpha the colour had.
    static const qf::Color s_Highlight = qf::Color::Interpolate(qf::Color::BLACK, qf::Color::WHITE, 0.05f);
    return qf::Color::Add(s_Highlight, ColourFromARGB(argb)).GetARGB();
}

} // namespace qf::app
