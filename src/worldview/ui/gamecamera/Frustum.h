// The six view planes of a camera, used to cull what lies outside the view.
// Each plane is a unit normal pointing into the view and a distance: a point
// p is on the inner side when n·p + d >= 0.
#pragma once

#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector4.h"

namespace qf::app::gamecamera {

class Frustum {
public:
    enum PlaneIndex { kTop = 0, kBottom, kRight, kLeft, kNear, kFar, kPlaneCount };

    // All planes zero: every point counts as inside until the first Update,
    // so a camera that never set up its projection culls nothing.
    Frustum() = default;

    // Rebuilds the planes for a camera with the camera-to-world matrix
    // `world` (looking along its -Z), the vertical field of view in radians,
    // the aspect (width / height) and the near and far distances.
    void Update(const Vectormath::Aos::Matrix4& world, float fovRadians, float aspect, float nearDistance,
                float farDistance);

    // True unless the sphere of `radius` around `centre` lies wholly outside
    // a plane (n·centre + d >= -radius for every plane).
    bool TestPoint(const Vectormath::Aos::Point3& centre, float radius) const;
    // True unless the axis-aligned box with that centre and those half sizes
    // lies wholly outside a plane (n·centre + d + |nx|·hx + |ny|·hy + |nz|·hz
    // >= 0 for every plane). Meshes are culled by their boxes this way.
    bool TestAABB(const Vectormath::Aos::Vector3& centre, const Vectormath::Aos::Vector3& halfSize) const;

    // (nx, ny, nz, d) of a plane, in the order top, bottom, right, left, near, far.
    const Vectormath::Aos::Vector4& GetPlane(int index) const { return m_Planes[index]; }
    void SetPlane(int index, const Vectormath::Aos::Vector4& plane);

private:
    // The box test runs once per object and frame, so it reads the planes
    // laid out by component (normal, distance and the normal's absolute
    // values), eight lanes at once. The two lanes past the six planes are
    // zero and never reject. Kept in step with m_Planes by Update and SetPlane.
    static constexpr int kBoxLanes = 8;
    void SetBoxLanes(int index);

    Vectormath::Aos::Vector4 m_Planes[kPlaneCount];
    float m_BoxNormalX[kBoxLanes] = {};
    float m_BoxNormalY[kBoxLanes] = {};
    float m_BoxNormalZ[kBoxLanes] = {};
    float m_BoxDistance[kBoxLanes] = {};
    float m_BoxReachX[kBoxLanes] = {};
    float m_BoxReachY[kBoxLanes] = {};
    float m_BoxReachZ[kBoxLanes] = {};
};

} // namespace qf::app::gamecamera
