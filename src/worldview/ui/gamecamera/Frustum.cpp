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
    for (int index = 0; index < kPlaneCount; ++index)
        SetBoxLanes(index);
}

void Frustum::SetPlane(int index, const Vector4& plane)
{
    m_Planes[index] = plane;
    SetBoxLanes(index);
}

void Frustum::SetBoxLanes(int index)
{
    const Vector4& plane = m_Planes[index];
    m_BoxNormalX[index] = plane.getX();
    m_BoxNormalY[index] = plane.getY();
    m_BoxNormalZ[index] = plane.getZ();
    m_BoxDistance[index] = plane.getW();
    m_BoxReachX[index] = std::fabs(plane.getX());
    m_BoxReachY[index] = std::fabs(plane.getY());
    m_BoxReachZ[index] = std::fabs(plane.getZ());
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
    // normal: the corner nearest the inner side decides. Every lane is
    // evaluated without an early exit, so that they go at once; the sums
    // are formed in the same order as n·centre + d + reach per plane.
    const float cx = centre.getX();
    const float cy = centre.getY();
    const float cz = centre.getZ();
    const float hx = halfSize.getX();
    const float hy = halfSize.getY();
    const float hz = halfSize.getZ();
    int outside = 0;
    for (int lane = 0; lane < kBoxLanes; ++lane) {
        const float distance =
            m_BoxNormalX[lane] * cx + m_BoxNormalY[lane] * cy + m_BoxNormalZ[lane] * cz + m_BoxDistance[lane];
        const float reach = m_BoxReachX[lane] * hx + m_BoxReachY[lane] * hy + m_BoxReachZ[lane] * hz;
        outside |= int(distance + reach < 0.0f);
    }
    return outside == 0;
}

} // namespace qf::app::gamecamera
