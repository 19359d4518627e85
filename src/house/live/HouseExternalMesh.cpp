// The exterior's picking test, its parts' visibility, tint and footpath, and
// the water's scroll.
#include "house/live/HouseExternalMesh.h"

#include "house/CameraRay.h"
#include "house/gen/mesh/MeshBatcher.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"

namespace qf::app {

namespace {
// Texture offsets a millisecond of the town's water.
constexpr float kWaterScrollU = -1.2500001e-5f;
constexpr float kWaterScrollV = -2.5000001e-5f;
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
    // All the town's water is one batch: one call scrolls it all.
    const MeshBatcher::MeshPointer water = batcher.GetMesh("texture_townmap_water.m3g");
    auto* appearance = water ? dynamic_cast<::m3g::Appearance*>(water->GetAppearance(0)) : nullptr;
    if (!appearance)
        return;
    float u = 0.0f, v = 0.0f;
    appearance->GetUVOffsets(u, v);
    appearance->SetUVOffsets(u + float(dt) * kWaterScrollU, v + float(dt) * kWaterScrollV);
}

} // namespace qf::app
