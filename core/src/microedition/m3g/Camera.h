// A node with a projection: generic (a given matrix), parallel or perspective,
// the matrix rebuilt from the parameters when it is asked for.
#pragma once

#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class Camera : public Node {
public:
    static constexpr int s_M3GCastID = 0x171;
    static constexpr int s_M3GCastMask = 0x7FF;

    enum ProjectionType : int {
        GENERIC = 48,
        PARALLEL = 49,
        PERSPECTIVE = 50,
    };

    Camera();
    ~Camera() override;

    Object3D* NewInstance() const override;
    void DuplicateTo(Object3D* copy, DuplicateContext& context) override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Vertical field of view in degrees, aspect ratio, near and far distances.
    void SetPerspective(float fovy, float aspectRatio, float nearDistance, float farDistance);
    // Height of the view volume, aspect ratio, near and far distances.
    void SetParallel(float height, float aspectRatio, float nearDistance, float farDistance);
    // Null leaves the camera unchanged.
    void SetGeneric(const Transform* transform);
    void SetGeneric(const Vectormath::Aos::Matrix4& matrix);

    // The projection type; writes the four parameters when `params` is not null.
    int GetProjection(float* params) const;
    // The projection type; copies the projection matrix, rebuilt from the
    // parameters, when `transform` is not null.
    int GetProjection(Transform* transform) const;

    // Rebuilds the matrix of a perspective or parallel projection. Parameters
    // that make it divide by zero or overflow (a zero field of view, height or
    // aspect ratio, equal near and far) leave the previous matrix in place,
    // so the renderer never receives non-finite values.
    void UpdateCachedProjectionTransform() const;

private:
    int m_ProjectionType;
    float m_Params[4];
    mutable Transform m_Projection;
    mutable bool m_ProjectionValid;
};

} // namespace m3g
