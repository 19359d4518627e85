// The exterior of a house as the town map shows it, for picking: a stand-in
// box given by its two corners.
#pragma once

#include "vectormath/Point3.h"

#include <memory>

namespace qf::app {

struct CameraRay;
class HouseRecord;
class MeshBatcher;

class HouseExternalMesh {
public:
    HouseExternalMesh(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum)
        : m_Min(minimum), m_Max(maximum)
    {
    }
    virtual ~HouseExternalMesh() = default;

    // True when the ray meets the box at a distance d with near < d <= far.
    virtual bool Intersection(const CameraRay& ray) const;

    // ---- Town-map houses ----
    // The record's exterior on the town map, drawn through the batcher;
    // built with the render pass work (HouseExternalMeshPending.cpp).
    HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher);
    virtual void HideMeshes(MeshBatcher* batcher);
    virtual void SetVisible(bool visible, bool immediate);

private:
    Vectormath::Aos::Point3 m_Min;
    Vectormath::Aos::Point3 m_Max;
};

} // namespace qf::app
