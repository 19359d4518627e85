// Polygon state: culling, winding and lighting switches.
#include "microedition/m3g/PolygonMode.h"

#include <new>

namespace m3g {

// Builds polygon state with back faces culled, counter-clockwise winding and the three switches
// off, and hands its values on to duplicates.
PolygonMode::PolygonMode()
    : m_Culling(CULL_BACK),
      m_Winding(WINDING_CCW),
      m_TwoSidedLighting(false),
      m_LocalCameraLighting(false),
      m_PerspectiveCorrection(false)
{
}

PolygonMode::~PolygonMode() = default;

Object3D* PolygonMode::NewInstance() const
{
    // Gives null instead of throwing when memory runs out, as Duplicate's contract requires.
    return new (std::nothrow) PolygonMode();
}

int PolygonMode::GetM3GUniqueClassID() const
{
    return 8;
}

int PolygonMode::GetM3GCastID() const
{
    return s_M3GCastID;
}

int PolygonMode::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void PolygonMode::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Object3D::DuplicateTo(copy, context);
    // Holds because the copy comes from NewInstance of the same class.
    PolygonMode* target = static_cast<PolygonMode*>(copy);
    target->m_Culling = m_Culling;
    target->m_Winding = m_Winding;
    target->m_TwoSidedLighting = m_TwoSidedLighting;
    target->m_LocalCameraLighting = m_LocalCameraLighting;
    target->m_PerspectiveCorrection = m_PerspectiveCorrection;
}

} // namespace m3g
