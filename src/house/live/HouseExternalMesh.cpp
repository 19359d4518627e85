// The picking test of the exterior's box.
#include "house/live/HouseExternalMesh.h"

#include "house/CameraRay.h"

namespace qf::app {

bool HouseExternalMesh::Intersection(const CameraRay& ray) const
{
    float distance = 0.0f;
    return ray.HitsBox(m_Min, m_Max, distance);
}

} // namespace qf::app
