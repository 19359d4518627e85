// The house cut away for the camera and drawn through the frame's render list.
#include "house/live/House.h"

#include "house/CameraRay.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/HouseGeneratedMeshes.h"
#include "house/live/HouseInternalRoofMesh.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Transform.h"
#include "qf/renderer/Renderer.h"
#include "vectormath/Matrix4.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <vector>

namespace qf::app {

namespace {

// How far along the camera's view the cut-away ray reaches.
constexpr float kRenderCameraRayFar = 128.0f;

// Adds a mesh of the house's own, with its own world transform.
void RenderHouseMesh(::m3g::Renderer* renderer, ::m3g::RenderNodeList& list, ::m3g::Mesh* mesh)
{
    if (renderer && mesh)
        renderer->AddToRenderNodeList(list, *mesh, mesh->CalculateWorldTransform()->GetMatrix(), 0, nullptr);
}

} // namespace

void House::UpdateCameraPos(float x, float z, float yaw, float pitch, int32_t dt)
{
    // The world's camera values are not needed: the camera node says it all.
    (void)x;
    (void)z;
    (void)yaw;
    (void)pitch;
    (void)dt;
    const std::shared_ptr<gamecamera::Camera>& camera = m_World ? m_World->GetGameCamera() : nullptr;
    const midp::ReferenceCountedPointer<::m3g::Transform>* node = camera ? &camera->GetWorldTransform() : nullptr;
    if (!node || !*node)
        return;

    // One ray, from the camera along its view, shared by every part.
    const Vectormath::Aos::Matrix4& cameraToWorld = (*node)->GetMatrix();
    std::vector<CameraRay>& rays = m_CameraRays;
    rays.resize(1);
    rays[0].m_Start = Vectormath::Aos::Point3(cameraToWorld.getCol3().getXYZ());
    rays[0].m_Direction = -cameraToWorld.getCol2().getXYZ();
    rays[0].m_Near = 0.0f;
    rays[0].m_Far = kRenderCameraRayFar;
    const int32_t storey = m_World->GetCurrentFloor();

    // Walls first: a corner follows the appearance of its walls.
    for (const WallPointer& wall : m_Walls)
        if (wall)
            wall->UpdateCameraPos(rays, storey);
    for (const CornerPointer& corner : m_Corners)
        if (corner)
            corner->UpdateCameraPos(&rays[0], storey);
    for (const RoomPointer& room : m_Rooms)
        if (room)
            room->UpdateCameraPos(rays, storey);
    if (m_InternalRoof)
        m_InternalRoof->UpdateCameraPos(rays, storey);
    if (m_Attic)
        m_Attic->UpdateCameraPos(storey);
}

void House::ShowRoof(bool show)
{
    if (m_InternalRoof)
        m_InternalRoof->m_Shown = show;
}

bool House::RoofVisible() const
{
    return m_InternalRoof && m_InternalRoof->m_Shown;
}

void House::OnRender(::m3g::RenderNodeList& list)
{
    m_Batcher.OnRender(list);
    ::m3g::Renderer* renderer = ::m3g::Renderer::GetApplicationRenderer();
    RenderHouseMesh(renderer, list, m_Shadow.get());
    if (m_FootPath)
        RenderHouseMesh(renderer, list, m_FootPath->GetMeshNode());
    if (m_Grass)
        RenderHouseMesh(renderer, list, m_Grass->GetMesh());
    if (m_Attic)
        m_Attic->GetBatcher().OnRender(list);
    if (m_InternalRoof)
        m_InternalRoof->OnRender(list);
}

} // namespace qf::app
