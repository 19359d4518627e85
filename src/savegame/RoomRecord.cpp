// The room's stored fields: the top-level "floor" is the floor surface,
// "extra"."floor" the storey.
#include "savegame/RoomRecord.h"

#include "qf/serialization/Array.h"

namespace qf::app {

// Building a record can write to the save, since a room without "extra" gains one here. Refresh
// only swaps the handle and adds nothing.
RoomRecord::RoomRecord(const serialization::Object& room) : m_Object(room)
{
    m_Object.GetOrCreateObject("extra");
}

// Footprint takes the storey first, then column, row, width and depth, so the stored "y" becomes
// its Z and "height" its depth. A room with x 3, y 4, width 5, height 6 and storey 2 gives
// Footprint(2, 3, 4, 5, 6). Fields that are absent read as 0.
Footprint RoomRecord::GetFootprint() const
{
    return Footprint(m_Object.GetObject("extra").Get<int32_t>("floor", 0), m_Object.Get<int32_t>("x", 0),
                     m_Object.Get<int32_t>("y", 0), m_Object.Get<int32_t>("width", 0),
                     m_Object.Get<int32_t>("height", 0));
}

void RoomRecord::SetFootprint(const Footprint& footprint)
{
    m_Object.Set<int32_t>("x", footprint.m_X);
    m_Object.Set<int32_t>("y", footprint.m_Z);
    // Asks for "extra" again instead of relying on the constructor, because Refresh may have
    // pointed the record at a room that has none.
    m_Object.GetOrCreateObject("extra").Set<int32_t>("floor", footprint.m_Floor);
    m_Object.Set<int32_t>("width", footprint.m_Width);
    m_Object.Set<int32_t>("height", footprint.m_Depth);
}

Symbol RoomRecord::GetWallSurface() const
{
    return m_Object.Get<Symbol>("wall");
}

void RoomRecord::SetWallSurface(const Symbol& surface)
{
    m_Object.Set("wall", surface);
}

Symbol RoomRecord::GetFloorSurface() const
{
    return m_Object.Get<Symbol>("floor");
}

void RoomRecord::SetFloorSurface(const Symbol& surface)
{
    m_Object.Set("floor", surface);
}

bool RoomRecord::CreateGeometry() const
{
    return m_Object.Get<bool>("create_geometry", false);
}

void RoomRecord::SetCreateGeometry(bool create)
{
    m_Object.Set<bool>("create_geometry", create);
}

vnstl::vector<Symbol> RoomRecord::GetRoomMeshes() const
{
    vnstl::vector<Symbol> meshes;
    // A room without "meshes" gives an empty list, and reading it creates nothing.
    const serialization::Array array = m_Object.GetObject("extra").GetArray("meshes");
    const int count = array.Size();
    for (int index = 0; index < count; ++index)
        meshes.push_back(array.Get<Symbol>(index));
    return meshes;
}

vnstl::vector<RoomRecord::MeshWall> RoomRecord::GetMeshWalls() const
{
    vnstl::vector<MeshWall> walls;
    const serialization::Array array = m_Object.GetArray("mesh_walls");
    const int count = array.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object wall = array.GetObject(index);
        // The values are matched to MeshWall's members by position, so this order must follow the
        // struct's declaration.
        walls.push_back({wall.Get<int32_t>("x1", 0), wall.Get<int32_t>("z1", 0), wall.Get<int32_t>("x2", 0),
                         wall.Get<int32_t>("z2", 0), wall.Get<Symbol>("userid")});
    }
    return walls;
}

bool RoomRecord::ShouldPaintWalls() const
{
    // An absent "mesh_walls" counts as size 0, just like an empty one, so such a room is painted.
    return m_Object.GetArray("mesh_walls").Size() == 0;
}

} // namespace qf::app
