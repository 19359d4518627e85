// A wall's faces and their rooms, tint, repaint, door and window textures and
// picking.
#include "house/live/RoomWall.h"

#include "house/CameraRay.h"
#include "house/Intersection.h"
#include "house/gen/HGFacingColour3D.h"
#include "house/live/House.h"
#include "house/live/VertexColour.h"
#include "house/live/HouseHelpers.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/m3gext/Visit.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/RoomRecord.h"
#include "savegame/SurfaceData.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/model/Model.h"
#include "world/model/ResourceManager.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <limits>
#include <string>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// GetRoom returns by reference, so a face without a wall needs an empty pointer that outlives the
// call.
const std::shared_ptr<Room> s_RoomWallNoRoom;

// A colour word in Color byte order (red lowest) from a Color and back.
uint32_t RoomWallColourWord(const qf::Color& colour)
{
    // Opaque red gives 0xFF0000FF: alpha on top, red in the low byte.
    return uint32_t(colour.m_A) << 24 | uint32_t(colour.m_B) << 16 | uint32_t(colour.m_G) << 8 | colour.m_R;
}

qf::Color RoomWallColourFromWord(uint32_t word)
{
    return qf::Color(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
}

// Turns ARGB into the red-lowest order and back, since the swap is its own inverse: 0xFF112233
// becomes 0xFF332211. Alpha and green stay in place.
uint32_t RoomWallSwapRedBlue(uint32_t colour)
{
    return (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

// The % operator keeps the sign of the value, so a negative rest is lifted by one divisor: -1 with
// divisor 4 gives 3. The divisor must be positive.
int RoomWallModulo(int64_t value, int divisor)
{
    const int64_t rest = value % divisor;
    return int(rest < 0 ? rest + divisor : rest);
}

// The texture of a wall surface; empty for a surface the table does not hold
// (the table would answer its first surface for an unknown id).
MeshBatcher::TextureID RoomWallSurfaceTexture(const Symbol& id)
{
    const SurfaceData* surfaces = SurfaceData::GetSurfaceData();
    const Surface* surface = surfaces != nullptr ? surfaces->GetSurface(id) : nullptr;
    // A missing surface table, an unmatched id and a blank texture name all end as an empty id, so
    // callers have one case to handle.
    if (surface == nullptr || surface->m_Id != id || surface->m_Texture.empty())
        return {};
    return MeshBatcher::TextureID("texture_" + std::string(surface->m_Texture.c_str()) + ".m3g");
}

} // namespace

// ---- Faces -------------------------------------------------------------------

const std::shared_ptr<Room>& RoomWallFace::GetRoom() const
{
    return m_Wall ? m_Wall->GetRoom(m_Side) : s_RoomWallNoRoom;
}

bool RoomWallFace::IsAttic() const
{
    return m_Wall && m_Wall->IsAtticFace(m_Side);
}

// Picks the texture in a fixed order: attic, then outside by storey, then the room's own wall
// surface. The attic test must come first, because an attic face has no room either and would
// otherwise take an exterior texture.
MeshBatcher::TextureID RoomWallFace::GetTextureID(const House& house) const
{
    if (m_Wall == nullptr)
        return {};
    const std::shared_ptr<HouseRecord>& record = house.GetRecord();
    if (IsAttic())
        return record ? MeshBatcher::TextureID(record->GetTextureNames().m_AtticWalls.c_str())
                      : MeshBatcher::TextureID();
    const std::shared_ptr<Room>& room = GetRoom();
    if (!room) {
        const int32_t storey = m_Wall->GetFloor();
        // Storey 0 counts as ground even in a house with one floor. With three floors, storey 2 is
        // the top and storey 1 the middle. Without a record, whatever is above the ground is
        // middle.
        if (storey == 0)
            return house.GroundFloorExteriorTextureId();
        // Both sides are widened to 64 bits so that adding one to the storey cannot overflow.
        if (record && int64_t(record->GetFloors()) == int64_t(storey) + 1)
            return house.TopFloorExteriorTextureId();
        return house.MiddleFloorExteriorTextureId();
    }
    const std::shared_ptr<RoomRecord>& roomRecord = room->GetRecord();
    return roomRecord ? RoomWallSurfaceTexture(roomRecord->GetWallSurface()) : MeshBatcher::TextureID();
}

// The result has red in the low byte. A room's inside tint replaces the given colour outright, an
// attic face passes it through, and an outside face multiplies it with the wall's facing colour.
uint32_t RoomWallFace::GetTint(uint32_t colour) const
{
    if (m_Wall == nullptr)
        return colour;
    if (const std::shared_ptr<Room>& room = GetRoom())
        return RoomWallSwapRedBlue(room->GetTintInside());
    if (IsAttic())
        return colour;
    const qf::Color exterior = ColourFromARGB(m_Wall->GetExteriorVertexColour());
    return RoomWallColourWord(qf::Color::Modulate(exterior, RoomWallColourFromWord(colour)));
}

bool RoomWallFace::SameRoom(const RoomWallFace& other) const
{
    // Outside and attic faces both have an empty room pointer, so the attic flag is what tells
    // them apart. Two outside faces count as the same room.
    return GetRoom() == other.GetRoom() && IsAttic() == other.IsAttic();
}

// ---- The wall ----------------------------------------------------------------

RoomWall::RoomWall(House* house, const std::shared_ptr<RoomCorner>& from, const std::shared_ptr<RoomCorner>& to)
    : BaseWall(house), m_FromCorner(from), m_ToCorner(to)
{
    // RefreshRooms only ever raises this flag and may find nothing changed on a new wall, so it is
    // set here first.
    m_Dirty = true;
    RefreshRooms();
}

RoomWall::~RoomWall() = default;

Tile RoomWall::GetFrom() const
{
    // After ReleaseReferences the corner is gone and a default tile is returned.
    return m_FromCorner ? m_FromCorner->GetTile() : Tile();
}

Tile RoomWall::GetTo() const
{
    return m_ToCorner ? m_ToCorner->GetTile() : Tile();
}

bool RoomWall::IsExterior() const
{
    // One open side is enough: a face with neither a room nor the attic behind it looks outside.
    return (!m_Rooms[0] && !m_Attic[0]) || (!m_Rooms[1] && !m_Attic[1]);
}

bool RoomWall::IsAttic() const
{
    return m_Attic[0] || m_Attic[1];
}

// Turns the direction a quarter so that the normal points to the side of face 0: a wall running
// along +x gets (0, 0, 1), one along +z gets (-1, 0, 0). GetExteriorVertexColour relies on this.
Vectormath::Aos::Vector3 RoomWall::Normal() const
{
    const Vectormath::Aos::Vector3 d = Direction();
    return Vectormath::Aos::Vector3(-d.getZ(), 0.0f, d.getX());
}

int32_t RoomWall::GetFloor() const
{
    return GetFrom().m_Floor;
}

Vectormath::Aos::Point3 RoomWall::WorldCentre() const
{
    const Point3 from = HG_TileToWorld(GetFrom());
    const Point3 to = HG_TileToWorld(GetTo());
    return Point3((from.getX() + to.getX()) * 0.5f, (from.getY() + to.getY()) * 0.5f,
                  (from.getZ() + to.getZ()) * 0.5f);
}

// Accepts only walls that run straight along +x or +z on one floor, and gives the tile step along
// them. Diagonal, reversed and zero-length walls return false and leave dx and dz untouched. The
// lowest int32 coordinates are refused because RefreshRooms subtracts one from them.
bool RoomWall::RunAxis(int32_t& dx, int32_t& dz) const
{
    const Tile from = GetFrom();
    const Tile to = GetTo();
    // The tiles beside the wall lie one row or column below its start.
    if (from.m_Floor != to.m_Floor || from.m_X == std::numeric_limits<int32_t>::min() ||
        from.m_Z == std::numeric_limits<int32_t>::min())
        return false;
    const Vectormath::Aos::Vector3 edge = Edge();
    if (edge.getZ() == 0.0f && edge.getX() > 0.0f) {
        dx = 1;
        dz = 0;
        return true;
    }
    if (edge.getX() == 0.0f && edge.getZ() > 0.0f) {
        dx = 0;
        dz = 1;
        return true;
    }
    return false;
}

// Looks up what lies behind each face, using the tiles beside the wall's first step. The results
// are collected in locals first, so that they can be compared with the stored ones before
// replacing them. Without a world or a valid axis both faces end up as outside.
void RoomWall::RefreshRooms()
{
    std::shared_ptr<Room> rooms[2];
    bool attic[2] = {false, false};
    const ZebWorld* world = GetHouse() != nullptr ? GetHouse()->GetWorld() : nullptr;
    int32_t dx = 0;
    int32_t dz = 0;
    if (world != nullptr && RunAxis(dx, dz)) {
        const Tile s = GetFrom();
        // A wall from tile (5, 8) along x has (5, 8) on side 0 and (5, 7) on side 1; along z it
        // has (4, 8) and (5, 8). GetFace for a tile uses the same split and must be kept in step.
        const Tile tiles[2] = {dx >= 1 ? Tile(s.m_X, s.m_Z, s.m_Floor) : Tile(s.m_X - 1, s.m_Z, s.m_Floor),
                               dx >= 1 ? Tile(s.m_X, s.m_Z - 1, s.m_Floor) : Tile(s.m_X, s.m_Z, s.m_Floor)};
        for (int side = 0; side < 2; ++side) {
            rooms[side] = world->GetRoomAt(tiles[side]);
            // Over a ground-floor room with no room of its own, a face looks
            // into the attic.
            if (s.m_Floor >= 1 && !rooms[side])
                attic[side] = world->GetRoomAt(Tile(tiles[side].m_X, tiles[side].m_Z, 0)) != nullptr;
        }
    }
    for (int side = 0; side < 2; ++side) {
        if (rooms[side] == m_Rooms[side] && attic[side] == m_Attic[side]) {
            const Slot full = side == 0 ? FACE0_FULL : FACE1_FULL;
            // The same room can still have been given another wall surface, so the wanted texture
            // is compared with the one last recorded for the full-height slot.
            if (GetHouse() != nullptr && GetFace(side).GetTextureID(*GetHouse()) != m_TextureIDs[full])
                m_Dirty = true;
        } else {
            m_Dirty = true;
        }
        m_Rooms[side] = rooms[side];
        m_Attic[side] = attic[side];
    }
}

RoomWallFace RoomWall::GetFace(int side)
{
    return RoomWallFace(this, side != 0 ? 1 : 0);
}

// Mirrors the side choice of RefreshRooms. For a wall along z at x = 5, a tile with x = 5 or more
// is on side 1; for a wall along x at z = 8, a tile with z = 7 or less is.
RoomWallFace RoomWall::GetFace(const Tile& tile)
{
    const Tile from = GetFrom();
    if (from.m_X == GetTo().m_X)
        return GetFace(tile.m_X >= from.m_X ? 1 : 0);
    return GetFace(tile.m_Z < from.m_Z ? 1 : 0);
}

// ---- Look --------------------------------------------------------------------

void RoomWall::Repaint(const std::shared_ptr<Room>& room)
{
    Repaint(room.get());
}

void RoomWall::Repaint(const Room* room)
{
    // No room stands for the outside faces.
    int side = -1;
    // An attic face also holds a null room, so without the flag a request for the outside faces
    // would match it.
    if (m_Rooms[0].get() == room && !m_Attic[0])
        side = 0;
    else if (m_Rooms[1].get() == room && !m_Attic[1])
        side = 1;
    House* house = GetHouse();
    if (side < 0 || house == nullptr)
        return;
    const MeshBatcher::TextureID id = GetFace(side).GetTextureID(*house);
    MeshBatcher& batcher = house->GetBatcher();
    for (const Slot slot : {side == 0 ? FACE0_FULL : FACE1_FULL, side == 0 ? FACE0_CUT : FACE1_CUT}) {
        if (!m_Submeshes[slot])
            continue;
        // Colour and visibility are read before the batcher call, because the slot's submesh is
        // replaced there and the new one may sit in another mesh.
        const ::m3g::Mesh* before = m_Submeshes[slot]->GetParentMesh();
        const uint32_t colour = before != nullptr ? before->GetColor() : 0xFFFFFFFFu;
        // The repainted geometry is a new submesh: it keeps the shown mode's
        // visibility.
        const bool visible = m_Submeshes[slot]->IsVisible();
        // The slot's recorded id still names the old texture at this point; it is updated only
        // after the batcher has used it.
        m_Submeshes[slot] = batcher.Repaint(m_Submeshes[slot], m_TextureIDs[slot], id);
        if (m_Submeshes[slot])
            m_Submeshes[slot]->SetVisible(visible);
        if (m_Submeshes[slot] && m_Submeshes[slot]->GetParentMesh() != nullptr)
            m_Submeshes[slot]->GetParentMesh()->SetColor(colour);
        // RefreshRooms compares against this id and SetDayNightTint finds the vertex colours by
        // it, so it has to follow the submesh.
        m_TextureIDs[slot] = id;
        SetupSubmesh(m_Submeshes[slot]);
    }
    // Tracked objects have meshes that show the wall's texture, so they are given the new one as
    // well.
    for (MapObject* object : GetTrackedObjects(false))
        ReplaceTextures(object);
}

void RoomWall::SetDayNightTint(int side, uint32_t tint)
{
    side = side != 0 ? 1 : 0;
    House* house = GetHouse();
    if (m_Attic[side] || house == nullptr)
        return;
    // An outside face ignores the tint passed in and is coloured by the direction it faces.
    if (!m_Rooms[side])
        tint = GetExteriorVertexColour();
    const uint32_t dark = qf::Color::Interpolate(qf::Color::BLACK, ColourFromARGB(tint), 0.75f).GetARGB();
    const uint32_t light = RoomCorner::OuterHighlightColour(tint);
    const RoomWallFace face = GetFace(side);
    // Tells whether a corner shades its edge of this face: inner corners darken, outer ones
    // lighten. For other types, or without a corner, the colour stays at the plain tint.
    const auto edgeColour = [&](const std::shared_ptr<RoomCorner>& corner, uint32_t& colour) {
        const RoomCorner::CornerType type = corner ? corner->GetCornerType(face) : RoomCorner::CORNER_NONE;
        if (type == RoomCorner::CORNER_INNER)
            colour = dark;
        else if (type == RoomCorner::CORNER_OUTER)
            colour = light;
        return type == RoomCorner::CORNER_INNER || type == RoomCorner::CORNER_OUTER;
    };
    uint32_t startColour = tint;
    uint32_t endColour = tint;
    const bool shadeStart = edgeColour(m_FromCorner, startColour);
    const bool shadeEnd = edgeColour(m_ToCorner, endColour);
    MeshBatcher& batcher = house->GetBatcher();
    for (const Slot slot : {side == 0 ? FACE0_FULL : FACE1_FULL, side == 0 ? FACE0_CUT : FACE1_CUT}) {
        if (!m_Submeshes[slot])
            continue;
        uint32_t count = 0;
        uint32_t* colours = nullptr;
        batcher.GetVertexColours(m_Submeshes[slot], m_TextureIDs[slot], colours, count);
        // Fewer than four vertices do not make a quad, and the edge indices below would run out of
        // the array.
        if (colours == nullptr || count < 4)
            continue;
        // The whole face is filled first, so the edge colours must be written afterwards to
        // survive.
        std::fill(colours, colours + count, VertexColourFromARGB(tint));
        // The edge at the start corner is the first quad's left side, the one
        // at the end corner the last quad's right side.
        if (shadeStart)
            colours[0] = colours[2] = VertexColourFromARGB(startColour);
        if (shadeEnd)
            colours[count - 3] = colours[count - 1] = VertexColourFromARGB(endColour);
    }
}

uint32_t RoomWall::GetExteriorVertexColour() const
{
    // The normal points out of face 0. When a room or the attic is there, the outside can only be
    // on the other face, so the vector is flipped.
    Vector3 outward = Normal();
    if (m_Rooms[0] || m_Attic[0])
        outward = -outward;
    // The facing colour is an engine colour (red in the low byte); the walls
    // speak ARGB.
    return RoomWallColourFromWord(HGFacingColour3D(outward, 0)).GetARGB();
}

// Gives the meshes marked by user id the texture of the wall face they continue, shifted so that
// the pattern lines up with the wall around them. Both the normal and the short mesh variants are
// covered.
void RoomWall::ReplaceTextures(MapObject* object)
{
    House* house = GetHouse();
    Model* model = object != nullptr ? object->GetModel() : nullptr;
    if (model == nullptr || model->GetNode() == nullptr || house == nullptr)
        return;
    // By facing: whether the wall runs along rows, and the face whose texture
    // the north and the south meshes take.
    struct Facing {
        bool m_AlongRows;
        int m_NorthSide;
        int m_SouthSide;
    };
    static constexpr Facing kFacings[4] = {{true, 1, 0}, {false, 0, 1}, {true, 0, 1}, {false, 1, 0}};
    // The modulo keeps the index within the table for negative facings too: -1 picks entry 3.
    const Facing& facing = kFacings[RoomWallModulo(object->GetFacing(), 4)];
    const Footprint& footprint = object->GetFootprint();
    const Tile start = GetFrom();
    // Distance in tiles from the wall's start, measured along the axis the wall runs on. The
    // 64-bit subtraction cannot overflow.
    const int64_t offset =
        facing.m_AlongRows ? int64_t(footprint.m_Z) - start.m_Z : int64_t(footprint.m_X) - start.m_X;
    // May be negative when the object lies before the start; the modulo further down brings it
    // back to 0 to 2.
    const int e = int(offset % 3);
    const ObjectType* type = dynamic_cast<const ObjectType*>(object->GetObjectType());
    const int depthRest = type != nullptr ? int(type->m_FootprintHeight % 3) : 0;

    const int32_t north[] = {int32_t(int(Symbol(SYMBOL_USERID_MESH_WALL_REPLACE_NORTHFACES))),
                             int32_t(int(Symbol(SYMBOL_USERID_MESH_WALL_REPLACE_SHORT_NORTHFACES)))};
    const int32_t south[] = {int32_t(int(Symbol(SYMBOL_USERID_MESH_WALL_REPLACE_SOUTHFACES))),
                             int32_t(int(Symbol(SYMBOL_USERID_MESH_WALL_REPLACE_SHORT_SOUTHFACES)))};
    midp::ReferenceCountedPointer<::m3g::Texture2D> textures[2];
    bool loaded[2] = {false, false};
    qf::m3g::Visit<::m3g::Mesh>(model->GetNode(), [&](::m3g::Mesh* mesh) {
        const int32_t id = mesh->GetUserID();
        int side = -1;
        if (id == north[0] || id == north[1])
            side = facing.m_NorthSide;
        else if (id == south[0] || id == south[1])
            side = facing.m_SouthSide;
        if (side < 0)
            return false;
        if (!loaded[side]) {
            // Marked before the load is tried, so a texture that fails is not requested again for
            // every further mesh on that side.
            loaded[side] = true;
            const MeshBatcher::TextureID key = GetFace(side).GetTextureID(*house);
            if (!key.m_Texture0.empty())
                textures[side] = ResourceManager::LoadM3GTexture2D(CString(key.m_Texture0.c_str()));
            if (textures[side]) {
                textures[side]->SetFiltering(::m3g::Texture2D::FILTER_LINEAR, ::m3g::Texture2D::FILTER_LINEAR);
                textures[side]->SetWrapping(::m3g::Texture2D::WRAP_REPEAT, ::m3g::Texture2D::WRAP_REPEAT);
            }
        }
        // A texture that does not load leaves the mesh as it was.
        if (!textures[side])
            return false;
        // Selects one of three columns in the texture. An offset of 4 leaves e = 1; with a first
        // variant of 1, g is 2 and the texture shifts by two thirds.
        int g = RoomWallModulo(int64_t(e) + m_FirstVariant, 3);
        // Side 1 counts the columns the other way and allows for the object's footprint. With g =
        // 2 and a rest of 1, (6 - 2 - 1) % 3 gives column 0. As g and the rest are at most 2,
        // starting from 6 keeps the sum positive.
        if (side == 1)
            g = (6 - g - depthRest) % 3;
        for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
            if (auto* appearance = dynamic_cast<::m3g::Appearance*>(mesh->GetAppearance(i))) {
                appearance->SetTexture(0, textures[side].get());
                appearance->SetUVOffsets(float(g) / 3.0f, 0.0f);
            }
        }
        return false;
    });
}

// Finds the object of this type that straddles the wall, covering the tiles on both sides of it.
// The first match wins, and null means there is none.
MapObject* RoomWall::GetObjectAt(const ZebWorld& world, const std::vector<MapObject*>& objects, const Symbol& type,
                                 const Tile& tile, const Tile& across)
{
    // The attribute bits of both tiles are checked first, which spares the scan of the list. Every
    // type other than the door is tested with the second bit.
    const uint32_t bit = type == Symbol(SYMBOL_OBJECT_ABSTRACT_DOOR) ? 0x2u : 0x4u;
    if ((world.GetAttribute(tile) & bit) == 0 || (world.GetAttribute(across) & bit) == 0)
        return nullptr;
    for (MapObject* object : objects) {
        if (object != nullptr && object->IsType(type) && object->ContainsTile(tile) && object->ContainsTile(across))
            return object;
    }
    return nullptr;
}

// ---- Picking -----------------------------------------------------------------

bool RoomWall::Intersection(const CameraRay& ray, float& t, Tile& tile, bool visibleOnly) const
{
    // The wall must have its full-height submesh even when hidden walls may be picked; visibleOnly
    // further rejects walls shown below full height.
    if (!m_Submeshes[FACE0_FULL] || (visibleOnly && GetAppearance() < WALL_FULL))
        return false;
    int32_t dx = 0;
    int32_t dz = 0;
    const int32_t length = Length();
    // A length of zero or less would also give the clamp below an upper bound under its lower one,
    // which is undefined.
    if (!RunAxis(dx, dz) || length <= 0)
        return false;
    const Tile start = GetFrom();
    // Into wall space by the transpose of the transform's rotation.
    const Vectormath::Aos::Matrix3 rotation = m_Transform.getUpper3x3();
    // For a pure rotation the transpose is the inverse, so three dot products with the columns are
    // enough. Lengths are kept, which is why the local hit distance can be returned for the
    // original ray.
    const auto toWall = [&rotation](const Vector3& v) {
        return Vector3(dot(rotation.getCol0(), v), dot(rotation.getCol1(), v), dot(rotation.getCol2(), v));
    };
    // A tile is 32 units wide and a floor 96 high, so this is the ray start measured from the
    // wall's first corner.
    const Vector3 relative =
        ray.m_Start - Point3(float(start.m_X) * 32.0f, float(start.m_Floor) * 96.0f, float(start.m_Z) * 32.0f);
    CameraRay local = ray;
    local.m_Start = Point3(toWall(relative));
    local.m_Direction = toWall(ray.m_Direction);
    float hit = 0.0f;
    // In wall space the wall is a box along x: 32 units per tile of length, 96 high and 4 thick
    // around its centre line.
    if (!qf::app::Intersection(local, Vector3(0.0f, 0.0f, -2.0f), Vector3(32.0f * float(length), 96.0f, 2.0f), hit,
                               kIntersectionParallel))
        return false;
    const float x = local.m_Start.getX() + hit * local.m_Direction.getX();
    // The box is grown by the tolerance: a hit just past either end belongs
    // to the end tile.
    const int32_t index = std::clamp(int32_t(x * 0.03125f), 0, length - 1);
    // The outputs are written only on a hit, so callers keep their old values when false is
    // returned.
    tile = Tile(start.m_X + index * dx, start.m_Z + index * dz, start.m_Floor);
    t = hit;
    return true;
}

// Gives up the wall's shares in its rooms and corners. Afterwards both ends read as default tiles,
// while the attic flags keep their values.
void RoomWall::ReleaseReferences()
{
    m_Rooms[0].reset();
    m_Rooms[1].reset();
    m_FromCorner.reset();
    m_ToCorner.reset();
}

} // namespace qf::app
