// The picking ray against a plane, and against a box through the ray's one
// box test.
#include "house/Intersection.h"

#include "house/CameraRay.h"

#include <cmath>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

bool Intersection(const CameraRay& ray, const Vector3& normal, float planeValue, float& t)
{
    const float along = dot(ray.m_Direction, normal);
    if (!(std::fabs(along) >= kIntersectionParallel))
        return false;
    t = (planeValue - dot(normal, Vector3(ray.m_Start))) / along;
    return true;
}

bool Intersection(const CameraRay& ray, const Vector3& minimum, const Vector3& maximum, float& distance,
                  float epsilon)
{
    return ray.HitsBox(Point3(minimum), Point3(maximum), distance, epsilon);
}

} // namespace qf::app
