// The view planes from a camera's frame and projection, and the sphere test.
#include "worldview/ui/gamecamera/Frustum.h"

#include <cmath>

namespace qf::app::gamecamera {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace {

// The plane through a, b and c, turned so that `inside` lies on its inner side.
Vector4 FrustumPlaneThrough(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& inside)
{
    Vector3 normal = normalize(cross(b - a, c - a));
    float distance = -dot(normal, a);
    if (dot(normal, inside) + distance < 0.0f) {
        normal = -normal;
        distance = -distance;
    }
    return Vector4(normal, distance);
}

} // namespace

void Frustum::Update(const Matrix4& world, float fovRadians, float aspect, float nearDistance, float farDistance)
{
    const Vector3 position = world.getCol3().getXYZ();
    const Vector3 x = world.getCol0().getXYZ();
    const Vector3 y = world.getCol1().getXYZ();
    const Vector3 z = world.getCol2().getXYZ();
    const float tanHalf = std::tan(fovRadians * 0.5f);

    // Corners of the near (n) and far (f) rectangles: top left, top right,
    // bottom right, bottom left.
    Vector3 n[4];
    Vector3 f[4];
    auto corners = [&](float distance, Vector3* out) {
        const Vector3 centre = position - z * distance;
        const Vector3 up = y * (distance * tanHalf);
        const Vector3 right = x * (distance * tanHalf * aspect);
        out[0] = centre + up - right;
        out[1] = centre + up + right;
        out[2] = centre - up + right;
        out[3] = centre - up - right;
    };
    corners(nearDistance, n);
    corners(farDistance, f);
    const Vector3 inside = position - z * ((nearDistance + farDistance) * 0.5f);

    m_Planes[kTop] = FrustumPlaneThrough(n[0], n[1], f[1], inside);
    m_Planes[kBottom] = FrustumPlaneThrough(n[3], n[2], f[2], inside);
    m_Planes[kRight] = FrustumPlaneThrough(n[1], n[2], f[2], inside);
    m_Planes[kLeft] = FrustumPlaneThrough(n[0], n[3], f[3], inside);
    m_Planes[kNear] = FrustumPlaneThrough(n[0], n[1], n[2], inside);
    m_Planes[kFar] = FrustumPlaneThrough(f[0], f[1], f[2], inside);
}

bool Frustum::TestPoint(const Point3& centre, float radius) const
{
    // The side planes reject most of what lies outside, so they go first.
    static constexpr int kOrder[kPlaneCount] = {kRight, kLeft, kTop, kBottom, kNear, kFar};
    const Vector3 c(centre);
    for (int index : kOrder) {
        const Vector4& plane = m_Planes[index];
        if (dot(plane.getXYZ(), c) + plane.getW() < -radius)
            return false;
    }
    return true;
}

bool Frustum::TestAABB(const Vector3& centre, const Vector3& halfSize) const
{
    // The box's reach towards a plane is its half sizes along the plane's
    // normal: the corner nearest the inner side decides.
    static constexpr int kOrder[kPlaneCount] = {kRight, kLeft, kTop, kBottom, kNear, kFar};
    for (int index : kOrder) {
        const Vector4& plane = m_Planes[index];
        const Vector3 normal = plane.getXYZ();
        const float reach = dot(absPerElem(normal), halfSize);
        if (dot(normal, centre) + plane.getW() + reach < 0.0f)
            return false;
    }
    return true;
}

} // namespace qf::app::gamecamera
