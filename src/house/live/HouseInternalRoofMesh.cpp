// The interior roof's state, kept until its geometry is built.
#include "house/live/HouseInternalRoofMesh.h"

#include "house/CameraRay.h"
#include "savegame/HouseRecord.h"

namespace qf::app {

HouseInternalRoofMesh::HouseInternalRoofMesh() = default;

void HouseInternalRoofMesh::Refresh(const std::shared_ptr<HouseRecord>& record)
{
    m_Surface = record ? record->GetRoofSurface() : Symbol();
}

void HouseInternalRoofMesh::Repaint(const Symbol& surface)
{
    m_Surface = surface;
}

void HouseInternalRoofMesh::UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey)
{
    (void)rays;
    m_Storey = storey;
}

void HouseInternalRoofMesh::ApplyDayNightTint(uint32_t colour)
{
    m_Tint = colour;
}

void HouseInternalRoofMesh::OnRender(::m3g::RenderNodeList& list)
{
    (void)list;
}

} // namespace qf::app
