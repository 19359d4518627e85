// A wall's panels and tops, full and cut down, with door and window openings,
// and its appearance.
#include "house/live/RoomWall.h"

#include "house/live/House.h"
#include "house/live/HouseHelpers.h"
#include "house/gen/mesh/MeshData.h"
#include "house/live/Room.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Texture2D.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector4;

// The kind found in the first loop of CreateGeometry decides both the vertex counts and the quads
// written later. A door tile gets one panel over the opening and nothing cut down, a window tile
// two full panels and the low band, a plain tile one full panel and the low band.
enum class WallTileKind { Plain, Door, Window };

// What stands in one tile of the wall: the opening's kind and its object.
struct WallTileOpening {
    WallTileKind m_Kind = WallTileKind::Plain;
    const MapObject* m_Object = nullptr;
};

// Reads a size from the object's type data. A null object, a type of another class or a missing
// key gives the fallback, which is clamped like any other value.
float WallOpeningValue(const MapObject* object, const char* key, float fallback)
{
    const ObjectType* type = object != nullptr ? dynamic_cast<const ObjectType*>(object->GetObjectType()) : nullptr;
    const float value = type != nullptr ? type->GetExtraData<float>(key, fallback) : fallback;
    // An opening stays within the storey whatever the type data says.
    return std::clamp(value, 0.0f, 96.0f);
}

// FillPanel writes both coordinate sets and AddCap just the first, so these flags must change
// together with those two methods.
constexpr MeshData::TYPE kWallFaceFlags =
    MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_TEXCOORDS1 | MeshData::TYPE_COLOURS;
constexpr MeshData::TYPE kWallTopFlags = MeshData::TYPE_POSITIONS | MeshData::TYPE_TEXCOORDS0 | MeshData::TYPE_COLOURS;

// Writes one vertex position at the data's cursor.
void WallWritePosition(MeshData& data, const Vector4& p)
{
    // The cursor counts floats, not vertices, hence the step of 3.
    float* position = data.m_Positions + data.m_PositionsWritten;
    position[0] = p.getX();
    position[1] = p.getY();
    position[2] = p.getZ();
    data.m_PositionsWritten += 3;
}

} // namespace

// Appends four vertices in the order top left, top right, bottom left, bottom right; the eight
// floats are u, v pairs in that same order. Nothing checks the room left in the mesh, so
// CreateGeometry must have counted this quad beforehand.
void RoomWall::FillPanel(MeshData& data, const Quad& quad, const float texCoords[8], float zOffset) const
{
    const float xs[4] = {quad.m_X0, quad.m_X1, quad.m_X0, quad.m_X1};
    const float ys[4] = {quad.m_Top, quad.m_Top, quad.m_Bottom, quad.m_Bottom};
    for (int i = 0; i < 4; ++i)
        WallWritePosition(data, m_Transform * Point3(xs[i], ys[i], zOffset));
    std::copy_n(texCoords, 8, data.m_TexCoords0 + data.m_TexCoords0Written);
    data.m_TexCoords0Written += 8;
    std::copy_n(texCoords, 8, data.m_TexCoords1 + data.m_TexCoords1Written);
    data.m_TexCoords1Written += 8;
}

// Uses the x range and top of the quad and ignores its bottom. The strip spans z -2 to 2, which
// closes the gap between the two faces that CreateGeometry sets at those offsets.
void RoomWall::AddCap(MeshData& data, const Quad& quad, const float texCoords[8]) const
{
    const float xs[4] = {quad.m_X0, quad.m_X1, quad.m_X0, quad.m_X1};
    const float zs[4] = {-2.0f, -2.0f, 2.0f, 2.0f};
    for (int i = 0; i < 4; ++i)
        WallWritePosition(data, m_Transform * Point3(xs[i], quad.m_Top, zs[i]));
    std::copy_n(texCoords, 8, data.m_TexCoords0 + data.m_TexCoords0Written);
    data.m_TexCoords0Written += 8;
}

// A null submesh or one with another kind of appearance is left as it is.
void RoomWall::SetupSubmesh(const MeshBatcher::SubmeshPointer& submesh)
{
    auto* appearance = submesh ? dynamic_cast<::m3g::Appearance*>(submesh->GetAppearance()) : nullptr;
    if (appearance == nullptr)
        return;
    appearance->SetLODBias(-2.0f);
    // Repeating along u is needed because the coordinates of side 1 are mirrored into negative
    // values; v is clamped so that the top and bottom edges do not bleed into each other.
    if (::m3g::Texture2D* texture = appearance->GetTexture(1))
        texture->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_CLAMP);
}

// A submesh has to be taken out under the texture key it was added with, which is why the two
// arrays are kept in step and cleared together. Without a house the slots are simply forgotten.
void RoomWall::RemoveGeometry()
{
    House* house = GetHouse();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (m_Submeshes[slot] && house != nullptr)
            house->GetBatcher().RemoveMeshData(m_Submeshes[slot], m_TextureIDs[slot]);
        m_Submeshes[slot] = nullptr;
        m_TextureIDs[slot] = MeshBatcher::TextureID();
    }
}

// Works in two passes: the first finds the openings and counts vertices, the second writes exactly
// those quads into six meshes, which then go to the batcher. It leaves the dirty flag alone;
// DoRefreshGeometry clears that.
void RoomWall::CreateGeometry()
{
    House* house = GetHouse();
    if (house == nullptr)
        return;
    // Geometry still held would stay drawn beside the new one.
    RemoveGeometry();
    const ZebWorld* world = house->GetWorld();
    const std::vector<MapObject*>& tracked = GetTrackedObjects(false);
    const int32_t length = Length();
    int32_t dx = 0;
    int32_t dz = 0;
    // The old panels are already gone here, so a run that fails these checks ends up with no
    // geometry. The length must be tested before it sizes the vector, where a negative value would
    // turn into a huge one.
    if (world == nullptr || !RunAxis(dx, dz) || length <= 0 || length > kMaxWallTiles)
        return;
    const Tile start = GetFrom();

    // What stands in each tile, and the vertex counts, before any allocation.
    std::vector<WallTileOpening> openings(static_cast<size_t>(length));
    int faceFull = 0;
    int faceCut = 0;
    int topsCut = 0;
    for (int32_t i = 0; i < length; ++i) {
        const Tile tile(start.m_X + i * dx, start.m_Z + i * dz, start.m_Floor);
        // The wall lies on the edge between this tile and the one across. For the run (0, 4) to
        // (3, 4), step 1 pairs tile (1, 4) with (1, 3).
        const Tile across = dx != 0 ? Tile(tile.m_X, tile.m_Z - 1, tile.m_Floor) : Tile(tile.m_X - 1, tile.m_Z, tile.m_Floor);
        WallTileOpening& opening = openings[size_t(i)];
        // Doors are asked for first, so a door wins where both would match. A plain tile ends with
        // a null object.
        if ((opening.m_Object = GetObjectAt(*world, tracked, Symbol(SYMBOL_OBJECT_ABSTRACT_DOOR), tile, across)))
            opening.m_Kind = WallTileKind::Door;
        else if ((opening.m_Object = GetObjectAt(*world, tracked, Symbol(SYMBOL_OBJECT_ABSTRACT_WINDOW), tile, across)))
            opening.m_Kind = WallTileKind::Window;
        // Counts are per face, four vertices a quad. A plain, a window and a door tile together
        // give 16 for a full face, 8 for a cut face and 8 for the cut tops.
        switch (opening.m_Kind) {
        case WallTileKind::Door:
            faceFull += 4;
            break;
        case WallTileKind::Window:
            faceFull += 8;
            faceCut += 4;
            topsCut += 4;
            break;
        case WallTileKind::Plain:
            faceFull += 4;
            faceCut += 4;
            topsCut += 4;
            break;
        }
    }
    // Door and window tiles have a full top too, on the panel above the opening.
    const int topsFull = 4 * length;
    const auto make = [](MeshData::TYPE type, int vertices) {
        // Two triangles a quad take 6 indices for 4 vertices, so 16 vertices need 24.
        return MeshData(type, uint32_t(vertices), uint32_t(vertices) * 3 / 2, true, true);
    };
    // The order must follow the Slot enum, as must the keys and visibility arrays further down.
    MeshData meshes[SLOT_COUNT] = {make(kWallFaceFlags, faceFull), make(kWallFaceFlags, faceFull),
                                   make(kWallTopFlags, topsFull),  make(kWallFaceFlags, faceCut),
                                   make(kWallFaceFlags, faceCut),  make(kWallTopFlags, topsCut)};

    // Wall space: x along the wall, y up, z along the normal.
    m_Transform = Vectormath::Aos::Matrix4(
        Vector4(float(dx), 0.0f, float(dz), 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
        Vector4(float(-dz), 0.0f, float(dx), 0.0f),
        Vector4(float(start.m_X) * 32.0f, float(start.m_Floor) * 96.0f - 0.03125f, float(start.m_Z) * 32.0f, 1.0f));

    const WallClipRects& clips = GetWallClipRects();
    float tex[8];
    for (int32_t i = 0; i < length; ++i) {
        const int32_t column = start.m_X + i * dx;
        const int32_t row = start.m_Z + i * dz;
        // Neighbouring tiles step through the thirds of the texture: columns 0, 1, 2 on row 0 give
        // 1, 2, 0. The 64-bit sum cannot overflow, and the second modulo lifts a negative
        // remainder into 0 to 2.
        const int variant = int(((int64_t(column) + row + 1000) % 3 + 3) % 3);
        const ClipRect* endClip = nullptr;
        // A one-tile wall is first and last at once and needs both ends trimmed, so it is tested
        // before the other two.
        if (length == 1) {
            endClip = &clips.m_BothEnds;
            m_FirstVariant = variant;
            m_LastVariant = variant;
        } else if (i == 0) {
            endClip = &clips.m_Start;
            m_FirstVariant = variant;
        } else if (i == length - 1) {
            endClip = &clips.m_End;
            m_LastVariant = variant;
        }
        const float x0 = 32.0f * float(i);
        const float x1 = x0 + 32.0f;
        // The end clips only narrow a quad: their vertical span is whole.
        const auto quad = [&](float top, float bottom) {
            if (endClip == nullptr)
                return Quad{x0, x1, top, bottom};
            return Quad{x0 + (x1 - x0) * endClip->x, x0 + (x1 - x0) * (endClip->x + endClip->width),
                        top + (bottom - top) * endClip->y, top + (bottom - top) * (endClip->y + endClip->height)};
        };
        // Face 0 lies on the side of the normal, which is +z for a wall along +x and -x for one
        // along +z. The coordinates are filled per side since side 1 is mirrored.
        const auto faces = [&](MeshData& face0, MeshData& face1, const Quad& q, const ClipRect& rect) {
            FillTexCoordsClipped(false, variant, 0, rect, tex);
            FillPanel(face0, q, tex, 2.0f);
            FillTexCoordsClipped(false, variant, 1, rect, tex);
            FillPanel(face1, q, tex, -2.0f);
        };
        // Tops take the whole tile's coordinates even where an end clip has narrowed the quad.
        const auto cap = [&](MeshData& tops, const Quad& q) {
            FillTexCoords(true, variant, tex);
            AddCap(tops, q, tex);
        };
        const WallTileOpening& opening = openings[size_t(i)];
        if (opening.m_Kind == WallTileKind::Door) {
            const float height = WallOpeningValue(opening.m_Object, "height", 80.0f);
            // Clip rectangles measure y from the top of the storey. A door 80 high leaves a
            // rectangle 1 - 80/96, one sixth, tall.
            const ClipRect lintel{0.0f, 0.0f, 1.0f, 1.0f - height / 96.0f};
            const Quad above = quad(96.0f, height);
            faces(meshes[FACE0_FULL], meshes[FACE1_FULL], above, MergeClipRects(endClip, &lintel));
            cap(meshes[TOPS_FULL], above);
            continue;
        }
        const Quad low = quad(12.0f, 0.0f);
        faces(meshes[FACE0_CUT], meshes[FACE1_CUT], low, MergeClipRects(endClip, &clips.m_Band));
        cap(meshes[TOPS_CUT], low);
        if (opening.m_Kind == WallTileKind::Window) {
            // With the fallbacks the sill is at 38 and the head at 38 + 42 = 80, giving panels
            // from 0 to 38 and from 80 to 96. A sum above 96 is held at the storey's top.
            const float sill = WallOpeningValue(opening.m_Object, "position", 38.0f);
            const float head = std::min(96.0f, sill + WallOpeningValue(opening.m_Object, "height", 42.0f));
            const ClipRect lower{0.0f, 1.0f - sill / 96.0f, 1.0f, sill / 96.0f};
            const ClipRect upper{0.0f, 0.0f, 1.0f, 1.0f - head / 96.0f};
            const Quad above = quad(96.0f, head);
            faces(meshes[FACE0_FULL], meshes[FACE1_FULL], above, MergeClipRects(endClip, &upper));
            faces(meshes[FACE0_FULL], meshes[FACE1_FULL], quad(sill, 0.0f), MergeClipRects(endClip, &lower));
            cap(meshes[TOPS_FULL], above);
        } else {
            const Quad whole = quad(96.0f, 0.0f);
            faces(meshes[FACE0_FULL], meshes[FACE1_FULL], whole, MergeClipRects(endClip, &clips.m_Whole));
            cap(meshes[TOPS_FULL], whole);
        }
    }

    const std::shared_ptr<HouseRecord>& record = house->GetRecord();
    const MeshBatcher::TextureID topID =
        record ? MeshBatcher::TextureID(record->GetTextureNames().m_Footpath.c_str()) : MeshBatcher::TextureID();
    const MeshBatcher::TextureID face0 = GetFace(0).GetTextureID(*house);
    const MeshBatcher::TextureID face1 = GetFace(1).GetTextureID(*house);
    const MeshBatcher::TextureID ids[SLOT_COUNT] = {face0, face1, topID, face0, face1, topID};
    MeshBatcher& batcher = house->GetBatcher();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        // A wall made of door tiles alone has empty cut meshes; their slots stay null, which Show
        // and RemoveGeometry allow for.
        if (meshes[slot].m_VertexCount == 0)
            continue;
        m_Submeshes[slot] = batcher.AddMeshData(meshes[slot], ids[slot]);
        m_TextureIDs[slot] = ids[slot];
        SetupSubmesh(m_Submeshes[slot]);
    }
    for (MapObject* object : tracked)
        ReplaceTextures(object);
    // This also overwrites the recorded appearance, so a caller that wants to keep the old one
    // must read it first.
    Show(WALL_FULL);
}

void RoomWall::DoRefreshGeometry()
{
    if (!m_Dirty)
        return;
    // Forces a new scan even if the scene's change count stands still; CreateGeometry then reads
    // the fresh list.
    GetTrackedObjects(true);
    RemoveGeometry();
    const WallAppearance before = GetAppearance();
    CreateGeometry();
    Show(before);
    // The new meshes do not carry the earlier tint. A face without a room passes opaque white.
    SetDayNightTint(0, m_Rooms[0] ? m_Rooms[0]->GetTintInside() : 0xFFFFFFFFu);
    SetDayNightTint(1, m_Rooms[1] ? m_Rooms[1]->GetTintInside() : 0xFFFFFFFFu);
    // Cleared even when nothing could be built, so a damaged run is not tried again until it is
    // marked dirty.
    m_Dirty = false;
}

// With the flag cleared, DoRefreshGeometry does nothing until something marks the wall dirty
// again.
void RoomWall::DestroyGeometry()
{
    RemoveGeometry();
    m_Dirty = false;
}

// The house's wall mode overrides the request unless it is 0: mode 1 hides, 2 cuts down and the
// force-show mode gives full walls. An unknown mode or appearance changes nothing.
void RoomWall::Show(WallAppearance appearance)
{
    enum class Look { Full, Cut, Hidden };
    Look look = Look::Full;
    const int forced = GetHouse() != nullptr ? GetHouse()->GetWallMode() : 0;
    switch (forced) {
    case 0:
        if (appearance == WALL_FULL || appearance == WALL_FULL_NO_TOP)
            look = Look::Full;
        else if (appearance == WALL_CUT)
            look = Look::Cut;
        else if (appearance == WALL_HIDDEN)
            look = Look::Hidden;
        else
            return;
        break;
    case 1:
        look = Look::Hidden;
        break;
    case 2:
        look = Look::Cut;
        break;
    case House::kWallModeForceShow:
        look = Look::Full;
        break;
    default:
        return;
    }
    // The request for no top holds under a forced full wall as well; cut walls keep their own
    // tops.
    const bool tops = appearance != WALL_FULL_NO_TOP;
    const bool visible[SLOT_COUNT] = {look == Look::Full, look == Look::Full, look == Look::Full && tops,
                                      look == Look::Cut,  look == Look::Cut,  look == Look::Cut};
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (m_Submeshes[slot])
            m_Submeshes[slot]->SetVisible(visible[slot]);
    }
    // Records what is shown rather than what was asked: WALL_CUT under force-show is stored as
    // WALL_FULL.
    if (look == Look::Full)
        SetAppearance(tops ? WALL_FULL : WALL_FULL_NO_TOP);
    else
        SetAppearance(look == Look::Cut ? WALL_CUT : WALL_HIDDEN);
}

} // namespace qf::app
