// The house's generated meshes: the lot grass, a flat quad, and the attic,
// not built yet, which keeps the viewed storey and draws nothing; the house
// mesh generator builds its geometry.
#pragma once

#include "house/gen/mesh/MeshBatcher.h"
#include "house/gen/mesh/ShadowMesh.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/renderer/SortedRenderNode.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vectormath::Aos {
class Matrix4;
}

namespace m3g {
class Mesh;
}

namespace qf::app {

class HouseRecord;
class ZebWorld;
struct CameraRay;

// The lot's grass around the house: one quad of the lot's size, in world
// coordinates, centred on the world's origin (the corner of tile (0, 0)),
// with the record's grass texture repeating once a tile. Until the house
// mesh generator lands the quad keeps its colour whatever the tint.
class HouseGrassMesh {
public:
    HouseGrassMesh(int32_t lotWidth, int32_t lotHeight);
    ~HouseGrassMesh();
    HouseGrassMesh(const HouseGrassMesh&) = delete;
    HouseGrassMesh& operator=(const HouseGrassMesh&) = delete;

    // Builds the quad again; a lot without area has none.
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    void ApplyDayNightTint(uint32_t colour);
    // Null before the first Refresh and for a lot without area.
    ::m3g::Mesh* GetMesh() const { return m_Mesh.get(); }

    uint32_t GetTint() const { return m_Tint; }
    int32_t GetLotWidth() const { return m_LotWidth; }
    int32_t GetLotHeight() const { return m_LotHeight; }

private:
    int32_t m_LotWidth;
    int32_t m_LotHeight;
    uint32_t m_Tint = 0xFFFFFFFFu;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Mesh;
};

// The attic spaces over the rooms of the upper storeys.
class HouseAtticMesh {
public:
    explicit HouseAtticMesh(ZebWorld* world);
    // Storey 0 refreshes every storey.
    void Refresh(const std::shared_ptr<HouseRecord>& record, int32_t storey);
    void UpdateCameraPos(int32_t storey);
    void ApplyDayNightTint(uint32_t colour) { (void)colour; }
    MeshBatcher& GetBatcher() { return m_Batcher; }

    int32_t GetViewedStorey() const { return m_Viewed; }

private:
    ZebWorld* m_World;
    MeshBatcher m_Batcher{-6, -6};
    int32_t m_Viewed = 0;
};

} // namespace qf::app
