// The foot path from a house's front door to the spot in front of its
// letterbox: stepping stones along the world's path, each one of three
// texture variants turned by a random quarter, and a doormat at the door. On
// the lot its tiles carry the foot path bit; on the town map it lies in town
// coordinates by the house's town position and rotation and marks nothing.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Point3.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class Mesh;
}

namespace qf::debug {
class DebugGraphics;
}

namespace qf::app {

class HouseRecord;
class MeshData;
class ZebWorld;

class HouseFootPathMesh {
public:
    // The world attribute bit of the path's tiles.
    static constexpr int kFootPathBit = 0x200;
    // The path finder's flags for the path and the front door's search.
    static constexpr int kFootPathFlags = 1152;

    // `townSpace` chooses the town map's setting. The world answers paths
    // and holds the marks; without one the scene's world does.
    explicit HouseFootPathMesh(bool townSpace, ZebWorld* world = nullptr);
    // A town-map path around a mesh made elsewhere (the render pass's tests
    // draw it without a house behind it).
    explicit HouseFootPathMesh(::m3g::Mesh* mesh);
    ~HouseFootPathMesh();
    HouseFootPathMesh(const HouseFootPathMesh&) = delete;
    HouseFootPathMesh& operator=(const HouseFootPathMesh&) = delete;

    // Door, destination and path again, a new mesh (new variants and
    // turns), and on the lot the marks moved from the old path's tiles to
    // the new one's. No mesh when no front door is found; the doormat alone
    // when no path leads from it.
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    // The destination tile: the first letterbox's tile (else (13, 0, 0)),
    // one row towards -z, and on the town map one column towards -x too.
    // False, leaving `tile`, only for a null record.
    bool GetDestination(const std::shared_ptr<HouseRecord>& record, Tile& tile) const;
    // Sets the foot path bit on the tile of every path point.
    void PaintAttributes(ZebWorld& world) const;
    // The mesh's colour (ARGB), kept for the next mesh too.
    void ApplyDayNightTint(uint32_t colour);
    // One green line between each two consecutive path points.
    void DebugDraw(debug::DebugGraphics& graphics) const;
    uint32_t GetTint() const { return m_Tint; }

    // The tile outside the front door; x and z 2147483647 while none is
    // known.
    const Tile& GetDoorTile() const { return m_DoorTile; }
    // The path's tile centres from the door towards the destination.
    const std::vector<Vectormath::Aos::Point3>& GetPath() const { return m_Path; }
    bool IsTownSpace() const { return m_TownSpace; }
    // Whether the last Refresh made a mesh.
    bool HasGeometry() const { return m_Mesh.get() != nullptr; }
    ::m3g::Mesh* GetMeshNode() const { return m_Mesh.get(); }

    // The steps of Refresh, open to tests.
    // The door's and the destination's world points (town coordinates on
    // the town map); false when no front door is found.
    bool CalcDoorAndDestInWorldSpace(Vectormath::Aos::Point3& door, Vectormath::Aos::Point3& destination,
                                     const std::shared_ptr<HouseRecord>& record);
    // The doormat's eight texture coordinates, turned a corner for the first
    // room found at x - 1, z + 1 or x + 1 of the door (and by the town
    // rotation on the town map).
    void FillTexCoordsDoormat(float coords[8], const std::shared_ptr<HouseRecord>& record) const;
    // One 32-unit quad centred on the point, with the eight coordinates.
    void FillMesh(MeshData& data, const Vectormath::Aos::Point3& point, const float coords[8]) const;

private:
    bool CalcPath(const std::shared_ptr<HouseRecord>& record, Vectormath::Aos::Point3& door);
    ZebWorld* GetWorld() const;
    bool IsMapMode() const;
    // Sets (or clears) the foot path bit on the path's tiles.
    void MarkPath(ZebWorld& world, bool set) const;

    Tile m_DoorTile;
    bool m_TownSpace;
    std::vector<Vectormath::Aos::Point3> m_Path;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
    ZebWorld* m_World = nullptr;
    uint32_t m_Tint = 0xFFFFFFFFu;
};

} // namespace qf::app
