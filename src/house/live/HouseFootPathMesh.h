// The footpath from a house's front door to the lot's exit: the tiles it
// covers (painted with the footpath bit), where it ends, and its mesh. The
// town map's exteriors hold one made from a mesh. A stand-in until the house
// mesh generator lands: the path is a straight L of tiles without a mesh.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class Mesh;
}

namespace qf::app {

class HouseRecord;
class ZebWorld;

class HouseFootPathMesh {
public:
    // The lot's footpath; the flag is the generator's.
    explicit HouseFootPathMesh(bool flag);
    // A town exterior's footpath: one mesh node.
    explicit HouseFootPathMesh(::m3g::Mesh* mesh);
    ~HouseFootPathMesh();
    HouseFootPathMesh(const HouseFootPathMesh&) = delete;
    HouseFootPathMesh& operator=(const HouseFootPathMesh&) = delete;

    // Lays the path out again from the record: from the tile outside the
    // front door (FindFrontDoor) to the road-path object's tile, first along
    // the row to the road path's column, then along that column, on storey
    // 0. No path without a door on storey 0 that opens outside, without a
    // road path, or when the L would be longer than the lot's width plus
    // its height (positions from a damaged save).
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    // Adds the footpath bit 0x200 to the path's tiles.
    void PaintAttributes(ZebWorld& world) const;
    // The tile where the path ends: the record's first road-path object's
    // tile; false, leaving `tile` as it is, without one.
    bool GetDestination(const std::shared_ptr<HouseRecord>& record, Tile& tile) const;
    void ApplyDayNightTint(uint32_t colour);
    uint32_t GetTint() const { return m_Tint; }

    // The path's tiles from the door to the road path, after Refresh.
    const std::vector<Tile>& GetTiles() const { return m_Tiles; }
    // Whether the last Refresh laid out a path.
    bool HasGeometry() const { return m_HasGeometry; }
    ::m3g::Mesh* GetMeshNode() const { return m_Mesh.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
    std::vector<Tile> m_Tiles;
    uint32_t m_Tint = 0xFFFFFFFFu;
    bool m_HasGeometry = false;
};

} // namespace qf::app
