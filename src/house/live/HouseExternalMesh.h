// The exterior of a house as the town map shows it: two boxes (the lower and
// upper parts of the building) that picking tests and the render pass culls
// by, the footpath in front of it, its visibility per box and its tint. A
// stand-in until the house geometry lands: the exterior's own meshes live in
// the shared batcher, which holds none yet.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "house/live/HouseFootPathMesh.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <memory>

namespace m3g {
class Mesh;
}

namespace qf::app {

struct CameraRay;
class HouseRecord;
class MeshBatcher;

class HouseExternalMesh {
public:
    // One box: both boxes are that box.
    HouseExternalMesh(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum)
        : HouseExternalMesh(minimum, maximum, minimum, maximum)
    {
    }
    HouseExternalMesh(const Vectormath::Aos::Point3& firstMinimum, const Vectormath::Aos::Point3& firstMaximum,
                      const Vectormath::Aos::Point3& secondMinimum, const Vectormath::Aos::Point3& secondMaximum);
    virtual ~HouseExternalMesh();

    // True when the ray meets the first box at a distance d with near < d <= far.
    virtual bool Intersection(const CameraRay& ray) const;

    // The record's exterior on the town map, drawn through the batcher;
    // built with the house's town-map meshes (HouseExternalMeshPending.cpp).
    HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher);

    // Box 0 or 1 (any other index reads box 1).
    const Vectormath::Aos::Point3& GetBoxMin(int box) const { return m_Min[box == 0 ? 0 : 1]; }
    const Vectormath::Aos::Point3& GetBoxMax(int box) const { return m_Max[box == 0 ? 0 : 1]; }

    // Which parts are shown; both at first.
    virtual void SetVisible(bool first, bool second)
    {
        m_Visible[0] = first;
        m_Visible[1] = second;
    }
    bool IsBoxVisible(int box) const { return m_Visible[box == 0 ? 0 : 1]; }
    // Hides both parts.
    virtual void HideMeshes(MeshBatcher* batcher);
    // The day-night tint the exterior's meshes take.
    virtual void ApplyDayNightTint(uint32_t colour, MeshBatcher* batcher);
    uint32_t GetTint() const { return m_Tint; }

    // The footpath in front of the house; null without one.
    HouseFootPathMesh* GetFootPathMesh() const { return m_FootPath.get(); }
    void SetFootPathMesh(std::unique_ptr<HouseFootPathMesh> footPath);

    // The town's water flows: its texture offset moves by dt x (-1.25e-5,
    // -2.5e-5).
    static void UpdateWaterScroll(int dt, MeshBatcher& batcher);

private:
    Vectormath::Aos::Point3 m_Min[2];
    Vectormath::Aos::Point3 m_Max[2];
    bool m_Visible[2] = {true, true};
    uint32_t m_Tint = 0xFFFFFFFFu;
    std::unique_ptr<HouseFootPathMesh> m_FootPath;
};

} // namespace qf::app
