// A wall corner: the 4 x 4 post at a tile corner where up to four walls meet.
// It closes the gap the walls leave, decides for each wall face whether it
// turns an inner or an outer corner there (the walls shade their edges by
// it), and follows its walls' appearance in the camera cut-away.
#pragma once

#include "house/gen/mesh/MeshBatcher.h"
#include "house/live/RoomWall.h"
#include "vectormath/Matrix4.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>

namespace qf::debug {
class DebugGraphics;
}

namespace qf::app {

class House;
class Room;
struct CameraRay;

class RoomCorner {
public:
    enum CornerType { CORNER_INNER = 0, CORNER_OUTER = 1, CORNER_NONE = 2 };
    // Slots by the direction a wall leaves the corner.
    enum { SLOT_MINUS_Z = 0, SLOT_PLUS_X = 1, SLOT_PLUS_Z = 2, SLOT_MINUS_X = 3, SLOT_COUNT = 4 };

    RoomCorner(House* house, const Tile& tile);
    virtual ~RoomCorner();
    RoomCorner(const RoomCorner&) = delete;
    RoomCorner& operator=(const RoomCorner&) = delete;

    const Tile& GetTile() const { return m_Tile; }
    House* GetHouse() const { return m_House; }

    // ---- Walls ----
    // Puts the wall into the slot of its direction; the corner becomes dirty
    // unless the slot already held that clean wall.
    void AttachWall(const std::shared_ptr<RoomWall>& wall);
    // Empties the wall's slot and marks the corner dirty; false when absent.
    bool RemoveWall(const RoomWall* wall);
    void ReleaseReferences();
    const std::shared_ptr<RoomWall>& GetWall(int slot) const { return m_Walls[slot]; }
    // The slot a wall takes at this corner (by whether the corner is its
    // start or its end).
    int SlotOf(const RoomWall& wall) const;

    RoomWallFace GetOutsideRoomForIncomingWall(RoomWall* wall) const;
    RoomWallFace GetInsideRoomForIncomingWall(RoomWall* wall) const;
    // The wall face that side k of the post continues.
    RoomWallFace GetWallFace(int side) const;
    CornerType GetCornerType(const RoomWallFace& face) const;

    // ---- Geometry and look ----
    virtual void CreateGeometry();
    // Rebuilds only when dirty.
    void RefreshGeometry();
    void DestroyGeometry();
    bool IsDirty() const { return m_Dirty; }
    void MarkDirty() { m_Dirty = true; }
    // Follows the attached walls' appearance (the arguments are not read).
    virtual void UpdateCameraPos(const CameraRay* ray, int32_t storey);
    // Recolours the sides that continue the face (ARGB).
    void SetDayNightTint(const RoomWallFace& face, uint32_t tint);
    // Re-textures the sides that continue the room's faces.
    void Repaint(const Room* room);
    // 5% white added to the colour, each channel saturating; ARGB in and out.
    static uint32_t OuterHighlightColour(uint32_t argb);
    // The developer overlay's shapes: green lines 4 units above the floor
    // from the corner to each attached wall's centre, a white marker of size
    // 16 at the corner.
    void DebugDraw(debug::DebugGraphics& graphics) const;

    // Submeshes: sides 0-3 full, sides 0-3 cut, full top, cut top.
    enum { SUBMESH_FULL_SIDE = 0, SUBMESH_CUT_SIDE = 4, SUBMESH_FULL_TOP = 8, SUBMESH_CUT_TOP = 9, SUBMESH_COUNT = 10 };
    const MeshBatcher::SubmeshPointer& GetSubmesh(int index) const { return m_Submeshes[index]; }
    const MeshBatcher::TextureID& GetTextureID(int index) const { return m_TextureIDs[index]; }

    // Set and read only by the house while it rebuilds its wall network.
    bool m_RemovalMark = false;

private:
    // Whether this corner is the wall's end (else its start).
    bool IsEndOf(const RoomWall& wall) const;

    House* m_House;
    Tile m_Tile;
    bool m_Dirty = true;
    // The cut-away waits for the first build.
    bool m_HasGeometry = false;
    std::shared_ptr<RoomWall> m_Walls[SLOT_COUNT];
    MeshBatcher::SubmeshPointer m_Submeshes[SUBMESH_COUNT];
    MeshBatcher::TextureID m_TextureIDs[SUBMESH_COUNT];
    Vectormath::Aos::Matrix4 m_Transform = Vectormath::Aos::Matrix4::identity();
};

} // namespace qf::app
