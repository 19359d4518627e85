// The hip roof of a house as seen on its own lot: one textured roof over the
// ground-floor outline with its eaves, shown or hidden as a whole (hidden
// while the camera looks into the house). Each roof face also keeps its
// triangles in world coordinates with their box, for the debug drawing.
#pragma once

#include "house/gen/mesh/MeshBatcher.h"
#include "qf/renderer/SortedRenderNode.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf::debug {
class DebugGraphics;
}

namespace qf::app {

class HouseRecord;
class RoofMesh;
struct CameraRay;

class HouseInternalRoofMesh {
public:
    HouseInternalRoofMesh();
    ~HouseInternalRoofMesh();
    HouseInternalRoofMesh(const HouseInternalRoofMesh&) = delete;
    HouseInternalRoofMesh& operator=(const HouseInternalRoofMesh&) = delete;

    // Whether the roof is drawn; set and read by the house. False at creation.
    bool m_Shown = false;

    // Builds the roof again: none for a house without rooms; with holes and
    // strict checks first, and when that fails again without holes, leaving
    // gaps for the faces that cannot be built.
    void Refresh(const std::shared_ptr<HouseRecord>& record);
    // Builds every face of the outlines; false when `strict` (holes kept)
    // met a failed skeleton or an invalid face, where it stops.
    bool Generate(const std::shared_ptr<HouseRecord>& record, bool strict);
    // Empties the batch and every face.
    void Clear();
    // Moves the roof's batch to the surface's texture.
    void Repaint(const Symbol& surface);
    // Each face takes the grey of its facing, the mesh the tint (ARGB).
    void ApplyDayNightTint(uint32_t colour);
    // Shows every face while the roof is shown, hides them otherwise. The
    // rays are not needed; the storey is kept for inspection only.
    void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey);
    // Adds the batch to the list while the roof is shown.
    void OnRender(::m3g::RenderNodeList& list) const;
    // Every whole triangle's edges in green and each face's box in yellow.
    void DebugDraw(debug::DebugGraphics& graphics) const;

    const std::string& GetTextureName() const { return m_TextureName; }
    const MeshBatcher& GetBatcher() const { return m_Batcher; }
    // Per roof face, in the order of the outlines and their faces.
    const std::vector<MeshBatcher::SubmeshPointer>& GetSubmeshes() const { return m_Submeshes; }
    const std::vector<std::unique_ptr<RoofMesh>>& GetRoofMeshes() const { return m_RoofMeshes; }
    const std::vector<std::vector<Vectormath::Aos::Vector3>>& GetTriangles() const { return m_Triangles; }
    const std::vector<Vectormath::Aos::Vector3>& GetBoundsMin() const { return m_BoundsMin; }
    const std::vector<Vectormath::Aos::Vector3>& GetBoundsMax() const { return m_BoundsMax; }
    int32_t GetStorey() const { return m_Storey; }

private:
    std::string m_TextureName;
    MeshBatcher m_Batcher{0, 0};
    std::vector<MeshBatcher::SubmeshPointer> m_Submeshes;
    std::vector<std::unique_ptr<RoofMesh>> m_RoofMeshes;
    std::vector<std::vector<Vectormath::Aos::Vector3>> m_Triangles;
    std::vector<Vectormath::Aos::Vector3> m_BoundsMin;
    std::vector<Vectormath::Aos::Vector3> m_BoundsMax;
    int32_t m_Storey = 0;
};

} // namespace qf::app
