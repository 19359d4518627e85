// The camera-facing group and its register of live instances.
#include "game/CameraAlignedGroup.h"

#include "microedition/m3g/Transform.h"
#include "vectormath/Vector4.h"

#include <cmath>
#include <mutex>
#include <new>

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace qf::app {

namespace {

// Both are constant-initialised, so groups made by static initialisers of
// other files find the register ready.
CameraAlignedGroup::RegisterLink s_CameraAlignedHead { &s_CameraAlignedHead, &s_CameraAlignedHead, nullptr };
// Models are loaded and released on the loader's thread while the render
// pass walks the register on the run-loop thread.
std::mutex s_CameraAlignedLock;

} // namespace

CameraAlignedGroup::CameraAlignedGroup() : m_Link { nullptr, nullptr, this }
{
    std::lock_guard<std::mutex> lock(s_CameraAlignedLock);
    m_Link.m_Previous = s_CameraAlignedHead.m_Previous;
    m_Link.m_Next = &s_CameraAlignedHead;
    s_CameraAlignedHead.m_Previous->m_Next = &m_Link;
    s_CameraAlignedHead.m_Previous = &m_Link;
}

CameraAlignedGroup::~CameraAlignedGroup()
{
    std::lock_guard<std::mutex> lock(s_CameraAlignedLock);
    m_Link.m_Previous->m_Next = m_Link.m_Next;
    m_Link.m_Next->m_Previous = m_Link.m_Previous;
}

m3g::Object3D* CameraAlignedGroup::NewInstance() const
{
    return new (std::nothrow) CameraAlignedGroup();
}

int CameraAlignedGroup::GetM3GUniqueClassID() const
{
    return kUniqueClassID;
}

int CameraAlignedGroup::GetM3GCastID() const
{
    return s_M3GCastID;
}

int CameraAlignedGroup::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

bool CameraAlignedGroup::ComputeFacing(const Matrix4& camera, const Vector3& position, Matrix4& out)
{
    const Vector3 toParent = position - camera.getCol3().getXYZ();
    const float distance = length(toParent);
    // With the camera at the parent there is no direction to face; the
    // group keeps the previous frame's turn rather than filling with NaN.
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return false;
    const Vector3 forward = toParent * (1.0f / distance);
    const Vector3 axisX = cross(forward, camera.getCol1().getXYZ());
    const Vector3 axisY = cross(axisX, forward);
    out = Matrix4(Vector4(axisX, 0.0f), Vector4(axisY, 0.0f), Vector4(-forward, 0.0f), Vector4(position, 1.0f));
    return true;
}

void CameraAlignedGroup::PreRender(const m3g::Transform* cameraToWorld, const m3g::Transform* /*worldToCamera*/)
{
    m3g::Node* parent = GetParent();
    if (!parent || !cameraToWorld)
        return;
    m3g::Transform parentWorld(parent->CalculateWorldTransform()->GetMatrix());
    Matrix4 facing;
    if (!ComputeFacing(cameraToWorld->GetMatrix(), parentWorld.GetMatrix().getCol3().getXYZ(), facing))
        return;
    if (!parentWorld.Invert())
        return;
    SetTransformTo(parentWorld.GetMatrix() * facing);
}

void CameraAlignedGroup::PreRender(const m3g::Transform* cameraToWorld, const m3g::Transform* worldToCamera,
                                   const Matrix4& worldMatrix)
{
    GetWorldTransform()->SetMatrix(worldMatrix);
    PreRender(cameraToWorld, worldToCamera);
}

const CameraAlignedGroup::RegisterLink& CameraAlignedGroup::GetCameraAlignedGroups()
{
    return s_CameraAlignedHead;
}

void CameraAlignedGroup::ForEachRegistered(const std::function<void(CameraAlignedGroup&)>& visit)
{
    std::lock_guard<std::mutex> lock(s_CameraAlignedLock);
    for (RegisterLink* link = s_CameraAlignedHead.m_Next; link != &s_CameraAlignedHead; link = link->m_Next)
        visit(*link->m_Owner);
}

void CameraAlignedGroup::PreRenderAll(const m3g::Transform* cameraToWorld, const m3g::Transform* worldToCamera)
{
    ForEachRegistered([cameraToWorld, worldToCamera](CameraAlignedGroup& group) {
        group.PreRender(cameraToWorld, worldToCamera);
    });
}

} // namespace qf::app
