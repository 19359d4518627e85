// The house's generated floors on the lot: the grass around the pools and
// the attic floors of the upper storeys.
#pragma once

#include "house/gen/mesh/MeshBatcher.h"
#include "house/live/AbstractFloorMesh.h"
#include "microedition/ReferenceCountedPointer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
class Mesh;
}

namespace qf::app {

class HouseRecord;
class ZebWorld;

// The lot's grass: the lot's tiles (x from 9 - width, z from -9) outside the
// pools, as few quads as the pools allow, widened by one world unit where
// they meet the lot's border, the record's grass texture repeating every
// three tiles. The house owns one when its record requires a foot path and
// draws its mesh.
class HouseGrassMesh : public AbstractFloorMesh {
public:
    HouseGrassMesh(int32_t lotWidth, int32_t lotHeight);
    ~HouseGrassMesh() override;
    HouseGrassMesh(const HouseGrassMesh&) = delete;
    HouseGrassMesh& operator=(const HouseGrassMesh&) = delete;

    // The whole area without pools; otherwise each row split around the
    // pools that cover it (sorted by x, then z), then equal rows merged.
    void GenerateFloorQuads(std::vector<Rect>& out) const override;
    // The base positions, one world unit wider on every side on the lot's
    // border.
    void GetPositions(const Rect& rect, float& x0, float& x1, float& z0, float& z1) const override;
    // The positions over 96: one repeat every three tiles, not mirrored.
    void GetTexCoords(const Rect& rect, float& s0, float& s1, float& t0, float& t1) const override;

    // Builds the mesh again from the record (its pools and grass texture),
    // with the last tint given. No mesh for a lot without grass.
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    // The mesh's colour (ARGB), kept for the next mesh too.
    void ApplyDayNightTint(uint32_t colour);
    // Null before the first Refresh and for a lot without grass.
    ::m3g::Mesh* GetMesh() const { return m_Mesh.get(); }

    uint32_t GetTint() const { return m_Tint; }
    int32_t GetLotWidth() const { return GetFloorWidth(); }
    int32_t GetLotHeight() const { return GetFloorDepth(); }

private:
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
    std::shared_ptr<HouseRecord> m_HouseRecord;
    uint32_t m_Tint = 0xFFFFFFFFu;
};

// The attic floors of the upper storeys: on storey k the ground storey's
// room tiles that no room of storey k covers, at storey k's height, shown
// only while storey k is displayed. One batch of the attic floor texture
// holds a submesh a storey.
class HouseAtticMesh : public AbstractFloorMesh {
public:
    explicit HouseAtticMesh(ZebWorld* world);
    ~HouseAtticMesh() override;
    HouseAtticMesh(const HouseAtticMesh&) = delete;
    HouseAtticMesh& operator=(const HouseAtticMesh&) = delete;

    // A room-floor tile of storey 0 that is none on the storey being built.
    bool IsFloorAt(int32_t x, int32_t z) const override;

    // Storey 0 rebuilds every upper storey's attic floor; any other storey
    // only its own.
    void Refresh(const std::shared_ptr<HouseRecord>& record, int32_t storey);
    // Rebuilds one storey's attic floor in the batch under the texture.
    void RefreshSubmeshForFloor(const std::string& texture, int32_t storey);
    // Shows entry k exactly while storey k + 1 is displayed.
    void UpdateCameraPos(int32_t storey);
    void ApplyDayNightTint(uint32_t colour) { (void)colour; }
    MeshBatcher& GetBatcher() { return m_Batcher; }

    // The batch mesh of the attic floor texture, or null.
    const MeshBatcher::MeshPointer& GetMesh() const { return m_Mesh; }
    // Entry k: storey k + 1's attic floor, or null.
    const std::vector<MeshBatcher::SubmeshPointer>& GetSubmeshes() const { return m_Submeshes; }
    int32_t GetViewedStorey() const { return m_Viewed; }

private:
    MeshBatcher m_Batcher{-6, -6};
    MeshBatcher::MeshPointer m_Mesh;
    std::vector<MeshBatcher::SubmeshPointer> m_Submeshes;
    ZebWorld* m_World;
    int32_t m_Floor = 0;
    int32_t m_Viewed = 0;
};

} // namespace qf::app
