// Camera projections: parameters stored as given, matrices built on request.
#include "microedition/m3g/Camera.h"

#include <cmath>
#include <new>
#include <numbers>

namespace m3g {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector4;

// Keeps a projection type with four parameters and turns them into a matrix when a caller asks for
// one. SetPerspective and SetParallel store numbers and mark the matrix stale; the GetProjection
// overload taking a Transform then runs UpdateCachedProjectionTransform before copying the matrix
// out. SetGeneric stores a finished matrix instead, which the rebuild leaves alone.
Camera::Camera() : m_ProjectionType(GENERIC), m_Params{0.0f, 0.0f, 0.0f, 0.0f}, m_ProjectionValid(true)
{
}

Camera::~Camera() = default;

Object3D* Camera::NewInstance() const
{
    return new (std::nothrow) Camera();
}

int Camera::GetM3GUniqueClassID() const
{
    return 5;
}

int Camera::GetM3GCastID() const
{
    return s_M3GCastID;
}

int Camera::GetM3GCastMask() const
{
    return s_M3GCastMask;
}

void Camera::SetPerspective(float fovy, float aspectRatio, float nearDistance, float farDistance)
{
    m_ProjectionType = PERSPECTIVE;
    m_Params[0] = fovy;
    m_Params[1] = aspectRatio;
    m_Params[2] = nearDistance;
    m_Params[3] = farDistance;
    m_ProjectionValid = false;
}

void Camera::SetParallel(float height, float aspectRatio, float nearDistance, float farDistance)
{
    m_ProjectionType = PARALLEL;
    m_Params[0] = height;
    m_Params[1] = aspectRatio;
    m_Params[2] = nearDistance;
    m_Params[3] = farDistance;
    m_ProjectionValid = false;
}

void Camera::SetGeneric(const Transform* transform)
{
    if (transform)
        SetGeneric(transform->GetMatrix());
}

void Camera::SetGeneric(const Matrix4& matrix)
{
    // m_Params is not touched, so after a switch from perspective the float overload of
    // GetProjection still reports the perspective's numbers beside GENERIC.
    m_ProjectionType = GENERIC;
    m_Projection.SetMatrix(matrix);
    m_ProjectionValid = true;
}

int Camera::GetProjection(float* params) const
{
    if (params) {
        for (int i = 0; i < 4; ++i)
            params[i] = m_Params[i];
    }
    return m_ProjectionType;
}

int Camera::GetProjection(Transform* transform) const
{
    if (transform) {
        UpdateCachedProjectionTransform();
        transform->SetMatrix(m_Projection.GetMatrix());
    }
    return m_ProjectionType;
}

void Camera::UpdateCachedProjectionTransform() const
{
    const float p0 = m_Params[0];
    const float a = m_Params[1];
    const float n = m_Params[2];
    const float f = m_Params[3];
    // Rows as the projection is written, stored column-major.
    Matrix4 m;
    bool built = true;
    if (m_ProjectionType == PERSPECTIVE) {
        // Half the field of view in radians: degrees * pi / 360. For 90 degrees that is pi / 4, so
        // h is 1 and the y scale is 1.
        const float h = std::tan(p0 * (std::numbers::pi_v<float> / 360.0f));
        m.setRow(0, Vector4(1.0f / (h * a), 0.0f, 0.0f, 0.0f));
        m.setRow(1, Vector4(0.0f, 1.0f / h, 0.0f, 0.0f));
        // Maps depth -n to -1 and -f to 1 after the divide by w = -z. With n = 1 and f = 3 the
        // terms are -2 and -3.
        m.setRow(2, Vector4(0.0f, 0.0f, -(n + f) / (f - n), -2.0f * n * f / (f - n)));
        m.setRow(3, Vector4(0.0f, 0.0f, -1.0f, 0.0f));
    } else if (m_ProjectionType == PARALLEL) {
        m.setRow(0, Vector4(2.0f / (p0 * a), 0.0f, 0.0f, 0.0f));
        m.setRow(1, Vector4(0.0f, 2.0f / p0, 0.0f, 0.0f));
        m.setRow(2, Vector4(0.0f, 0.0f, -2.0f / (f - n), -(n + f) / (f - n)));
        m.setRow(3, Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    } else {
        built = false;
    }
    // `built` is tested first because a generic camera leaves m unfilled.
    if (built && isFinite(m))
        m_Projection.SetMatrix(m);
    m_ProjectionValid = true;
}

void Camera::DuplicateTo(Object3D* copy, DuplicateContext& context)
{
    Node::DuplicateTo(copy, context);
    Camera* target = static_cast<Camera*>(copy);
    target->m_ProjectionType = m_ProjectionType;
    for (int i = 0; i < 4; ++i)
        target->m_Params[i] = m_Params[i];
    // The matrix is copied as well as the parameters: a generic camera cannot rebuild it, and
    // degenerate parameters fall back on it.
    target->m_Projection.SetMatrix(m_Projection.GetMatrix());
    target->m_ProjectionValid = m_ProjectionValid;
}

} // namespace m3g
