// A wall of the house: one straight run between two wall corners on a storey,
// along +x or +z. Each of its two faces belongs to the room on its side, the
// attic over a ground-floor room, or the outside. It builds textured panels
// tile by tile with openings for doors and windows, in a full and a cut-down
// version, tints them by the room behind each face, textures the doors' and
// windows' replacement meshes, and answers picking rays.
#pragma once

#include "house/live/BaseWall.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "qf/math/Color.h"
#include "vectormath/Matrix4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::debug {
class DebugGraphics;
}

namespace qf::app {

class House;
class MapObject;
class MeshData;
class Room;
class RoomCorner;
class RoomWall;
class ZebWorld;
struct CameraRay;

// One side of a wall, as a value: the wall and the side (0 or 1).
class RoomWallFace {
public:
    RoomWallFace() = default;
    RoomWallFace(RoomWall* wall, int side) : m_Wall(wall), m_Side(side) {}

    RoomWall* GetWall() const { return m_Wall; }
    int GetSide() const { return m_Side; }
    bool IsValid() const { return m_Wall != nullptr; }
    bool operator==(const RoomWallFace& other) const = default;

    // The room behind the face (null outside or in the attic) and whether it
    // is an attic face.
    const std::shared_ptr<Room>& GetRoom() const;
    bool IsAttic() const;
    // The face's texture key: the attic walls, the house's exterior key by
    // storey, or the room's wall surface.
    MeshBatcher::TextureID GetTextureID(const House& house) const;
    // The tint an object hanging on the face takes, in Color byte order over
    // the object's colour.
    uint32_t GetTint(uint32_t colour) const;
    // Same room pointer (both null counts) and same attic flag.
    bool SameRoom(const RoomWallFace& other) const;

private:
    RoomWall* m_Wall = nullptr;
    int m_Side = 0;
};

class RoomWall : public BaseWall {
public:
    // Submesh slots.
    enum Slot { FACE0_FULL = 0, FACE1_FULL, TOPS_FULL, FACE0_CUT, FACE1_CUT, TOPS_CUT, SLOT_COUNT };

    RoomWall(House* house, const std::shared_ptr<RoomCorner>& from, const std::shared_ptr<RoomCorner>& to);
    ~RoomWall() override;

    Tile GetFrom() const override;
    Tile GetTo() const override;
    bool IsExterior() const override;
    bool IsAttic() const override;
    void Show(WallAppearance appearance) override;

    Vectormath::Aos::Vector3 Normal() const;
    int32_t GetFloor() const;
    Vectormath::Aos::Point3 WorldCentre() const;
    const std::shared_ptr<RoomCorner>& GetFromCorner() const { return m_FromCorner; }
    const std::shared_ptr<RoomCorner>& GetToCorner() const { return m_ToCorner; }

    // ---- Faces and their rooms ----
    // Looks up the room (and attic flag) of each face again; marks the wall
    // dirty when anything that decides the faces' look changed.
    void RefreshRooms();
    RoomWallFace GetFace(int side);
    // The face looking towards the tile.
    RoomWallFace GetFace(const Tile& tile);
    const std::shared_ptr<Room>& GetRoom(int side) const { return m_Rooms[side != 0 ? 1 : 0]; }
    bool IsAtticFace(int side) const { return m_Attic[side != 0 ? 1 : 0]; }

    // ---- Geometry ----
    void CreateGeometry();
    void RefreshGeometry() { m_Dirty = true; }
    // Rebuilds when dirty, keeping the appearance and retinting the faces.
    void DoRefreshGeometry();
    void DestroyGeometry();
    bool IsDirty() const { return m_Dirty; }
    // The developer overlay's shapes: the run 4 units above the floor in
    // green, the normal from the centre 32 long in magenta, lines to the
    // centres of the faces' rooms and to the tracked objects.
    void DebugDraw(debug::DebugGraphics& graphics);
    const MeshBatcher::SubmeshPointer& GetSubmesh(Slot slot) const { return m_Submeshes[slot]; }
    const MeshBatcher::TextureID& GetTextureID(Slot slot) const { return m_TextureIDs[slot]; }
    const Vectormath::Aos::Matrix4& GetTransform() const { return m_Transform; }
    int GetFirstVariant() const { return m_FirstVariant; }
    int GetLastVariant() const { return m_LastVariant; }

    // ---- Look ----
    // Re-textures the face that belongs to the room (nothing when neither does).
    void Repaint(const std::shared_ptr<Room>& room);
    void Repaint(const Room* room);
    // Recolours one face (ARGB); attic faces keep theirs.
    void SetDayNightTint(int side, uint32_t tint);
    // The facing-shaded colour of the wall's outside, ARGB.
    uint32_t GetExteriorVertexColour() const;
    // Puts the wall's texture on a door's or window's replacement meshes.
    void ReplaceTextures(MapObject* object);
    // The first object of the list of the type (doors: attribute bit 2, else
    // 4, on both tiles) that covers both tiles; null otherwise.
    static MapObject* GetObjectAt(const ZebWorld& world, const std::vector<MapObject*>& objects, const Symbol& type,
                                  const Tile& tile, const Tile& across);

    // ---- Picking ----
    // True when the ray hits the wall's box within its range; `t` and the
    // tile hit along the wall are written. With `visibleOnly`, walls below
    // full never hit.
    bool Intersection(const CameraRay& ray, float& t, Tile& tile, bool visibleOnly) const;

    // Drops rooms and corners (breaks the wall-corner cycle).
    void ReleaseReferences();

    // Set and read only by the house while it rebuilds its wall network.
    bool m_RemovalMark = false;

private:
    // A quad of wall space at z = 0: (x0, top), (x1, top), (x0, bottom),
    // (x1, bottom).
    struct Quad {
        float m_X0;
        float m_X1;
        float m_Top;
        float m_Bottom;
    };

    // The unit steps (dx, dz) of a wall along +x or +z on one storey; false
    // for any other run (a damaged network), which builds and finds nothing.
    bool RunAxis(int32_t& dx, int32_t& dz) const;
    // Takes every submesh out of the batcher and forgets it.
    void RemoveGeometry();
    // The wall appearance settings of a submesh the batcher gave.
    static void SetupSubmesh(const MeshBatcher::SubmeshPointer& submesh);
    // Four vertices of the quad at z + offset, through the transform, with
    // the texture coordinates in both sets.
    void FillPanel(MeshData& data, const Quad& quad, const float texCoords[8], float zOffset) const;
    // The top of the quad's upper edge across the wall's thickness.
    void AddCap(MeshData& data, const Quad& quad, const float texCoords[8]) const;

    std::shared_ptr<RoomCorner> m_FromCorner;
    std::shared_ptr<RoomCorner> m_ToCorner;
    Vectormath::Aos::Matrix4 m_Transform = Vectormath::Aos::Matrix4::identity();
    MeshBatcher::SubmeshPointer m_Submeshes[SLOT_COUNT];
    MeshBatcher::TextureID m_TextureIDs[SLOT_COUNT];
    std::shared_ptr<Room> m_Rooms[2];
    bool m_Attic[2] = {false, false};
    bool m_Dirty = true;
    int m_FirstVariant = 0;
    int m_LastVariant = 0;
};

} // namespace qf::app
