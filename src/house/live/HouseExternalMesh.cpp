// The exterior's picking test, its parts' visibility, tint and footpath, and
// the water's scroll.
#include "house/live/HouseExternalMesh.h"

#include "house/CameraRay.h"
#include "house/gen/mesh/MeshBatcher.h"

#include "microedition/m3g/Mesh.h"

namespace qf::app {

namespace {
constexpr float kWaterScrollU = -1.25e-5f;
constexpr float kWaterScrollV = -2.5e-5f;
} // namespace

HouseExternalMesh::HouseExternalMesh(const Vectormath::Aos::Point3& firstMinimum,
                                     const Vectormath::Aos::Point3& firstMaximum,
                                     const Vectormath::Aos::Point3& secondMinimum,
                                     const Vectormath::Aos::Point3& secondMaximum)
    : m_Min{firstMinimum, secondMinimum}, m_Max{firstMaximum, secondMaximum}
{
}

HouseExternalMesh::~HouseExternalMesh() = default;

bool HouseExternalMesh::Intersection(const CameraRay& ray) const
{
    float distance = 0.0f;
    return ray.HitsBox(m_Min[0], m_Max[0], distance);
}

void HouseExternalMesh::HideMeshes(MeshBatcher* batcher)
{
    (void)batcher;
    SetVisible(false, false);
}

void HouseExternalMesh::ApplyDayNightTint(uint32_t colour, MeshBatcher* batcher)
{
    (void)batcher;
    m_Tint = colour;
}

void HouseExternalMesh::SetFootPathMesh(std::unique_ptr<HouseFootPathMesh> footPath)
{
    m_FootPath = std::move(footPath);
}

void HouseExternalMesh::UpdateWaterScroll(int dt, MeshBatcher& batcher)
{
    batcher.MoveWaterOffset(float(dt) * kWaterScrollU, float(dt) * kWaterScrollV);
}

} // namespace qf::app
