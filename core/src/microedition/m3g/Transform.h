// A counted 4x4 matrix with post-multiplying operations: every operation
// M <- M * X applies X before what M already held.
#pragma once

#include "microedition/Object.h"
#include "microedition/array.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

namespace m3g {

class Transform : public midp::Object {
public:
    // The identity.
    Transform();
    Transform(const Transform& other);
    explicit Transform(const Vectormath::Aos::Matrix4& matrix);
    Transform& operator=(const Transform& other);

    const Vectormath::Aos::Matrix4& GetMatrix() const { return m_Matrix; }
    void SetMatrix(const Vectormath::Aos::Matrix4& matrix) { m_Matrix = matrix; }

    void SetIdentity();
    // 16 floats row by row (element 4 * row + column).
    void Set(const float* rowMajor);
    void Set(const midp::array<float>& rowMajor);
    // Writes 16 floats row by row.
    void Get(float* rowMajor) const;

    void GetTranslate(float* x, float* y, float* z) const;
    Vectormath::Aos::Vector3 GetTranslation() const;

    void PostTranslate(float x, float y, float z);
    void PostScale(float x, float y, float z);
    // A rotation of `degrees` about the axis, which must have unit length
    // (it is used as given). An all-zero axis names no rotation and leaves
    // the matrix unchanged.
    void PostRotate(float degrees, float axisX, float axisY, float axisZ);
    // The rotation matrix of `q` by the unit-quaternion formula; `q` is not normalised.
    void PostRotateQuat(const Vectormath::Aos::Quat& q);
    void PostMultiply(const Transform* other);
    // M <- M^-1. A singular matrix has no inverse: false, and the matrix is
    // left as it was.
    bool Invert();

    // v <- M * v for each 4-component vector of `values`; `count` (the float
    // count) is a multiple of 4.
    void TransformVector(float* values, int count) const;
    void TransformVector(float* vector4) const;
    // v <- upper 3x3 of M * v for one 3-component vector.
    void TransformNormal(float* vector3) const;

    // (axis * sin(a), cos(a)) with a = degrees * pi / 360; the axis is not normalised.
    static void AngleAxisToQuat(float degrees, float axisX, float axisY, float axisZ, float* outXYZW);

private:
    Vectormath::Aos::Matrix4 m_Matrix;
};

} // namespace m3g
