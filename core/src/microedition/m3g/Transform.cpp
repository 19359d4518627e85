// Matrix operations of the scene graph's transforms, on the vector-math
// library's column-major matrices.
#include "microedition/m3g/Transform.h"

#include <cassert>
#include <cmath>
#include <numbers>

namespace m3g {

using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

Transform::Transform() : m_Matrix(Matrix4::identity())
{
}

// The base is default-constructed, so only the matrix is taken from the source and the new object
// starts with its own base state.
Transform::Transform(const Transform& other) : midp::Object(), m_Matrix(other.m_Matrix)
{
}

Transform::Transform(const Matrix4& matrix) : m_Matrix(matrix)
{
}

Transform& Transform::operator=(const Transform& other)
{
    m_Matrix = other.m_Matrix;
    return *this;
}

void Transform::SetIdentity()
{
    m_Matrix = Matrix4::identity();
}

void Transform::Set(const float* rowMajor)
{
    // setElem takes the column first, while the array runs row by row: rowMajor[3] is row 0,
    // column 3, the x translation.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m_Matrix.setElem(column, row, rowMajor[4 * row + column]);
}

void Transform::Set(const midp::array<float>& rowMajor)
{
    assert(rowMajor.Length() >= 16);
    Set(rowMajor.Data());
}

void Transform::Get(float* rowMajor) const
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rowMajor[4 * row + column] = m_Matrix.getElem(column, row);
}

void Transform::GetTranslate(float* x, float* y, float* z) const
{
    // The translation is the fourth column; its w is not divided out.
    const Vector4& column = m_Matrix.getCol3();
    *x = column.getX();
    *y = column.getY();
    *z = column.getZ();
}

Vector3 Transform::GetTranslation() const
{
    return m_Matrix.getCol3().getXYZ();
}

void Transform::PostTranslate(float x, float y, float z)
{
    // Only the fourth column changes.
    m_Matrix.setCol3(m_Matrix.getCol3() + m_Matrix.getCol0() * x + m_Matrix.getCol1() * y +
                     m_Matrix.getCol2() * z);
}

void Transform::PostScale(float x, float y, float z)
{
    // Multiplying by a diagonal matrix on the right scales the columns, so the translation column
    // stays as it is.
    m_Matrix.setCol0(m_Matrix.getCol0() * x);
    m_Matrix.setCol1(m_Matrix.getCol1() * y);
    m_Matrix.setCol2(m_Matrix.getCol2() * z);
}

void Transform::PostRotate(float degrees, float x, float y, float z)
{
    // Without this exit a zero axis would leave cos(angle) on the diagonal, so 45 degrees would
    // shrink everything to about 0.707.
    if (x == 0.0f && y == 0.0f && z == 0.0f)
        return;
    const float radians = degrees * (std::numbers::pi_v<float> / 180.0f);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // For 90 degrees about z, c is 0 and s and t are 1, so the x axis maps to (0, 1, 0) and the y
    // axis to (-1, 0, 0).
    const float t = 1.0f - c;
    // Columns of the axis-angle rotation matrix.
    const Matrix3 rotation(Vector3(t * x * x + c, t * x * y + s * z, t * x * z - s * y),
                           Vector3(t * x * y - s * z, t * y * y + c, t * y * z + s * x),
                           Vector3(t * x * z + s * y, t * y * z - s * x, t * z * z + c));
    m_Matrix = m_Matrix * Matrix4(rotation, Vector3(0.0f));
}

void Transform::PostRotateQuat(const Quat& q)
{
    m_Matrix = m_Matrix * Matrix4(Matrix3(q), Vector3(0.0f));
}

void Transform::PostMultiply(const Transform* other)
{
    // Null counts as the identity. The product is complete before it is assigned, so `other` may
    // be this object.
    if (other)
        m_Matrix = m_Matrix * other->m_Matrix;
}

bool Transform::Invert()
{
    // Three scales of 1e-30 multiply to 1e-90, which underflows to 0 here. A NaN passes the
    // comparison with 0 and is caught by isfinite.
    const float det = determinant(m_Matrix);
    if (det == 0.0f || !std::isfinite(det))
        return false;
    // A determinant that is tiny but not 0 can still overflow the inverse.
    const Matrix4 inverted = inverse(m_Matrix);
    if (!isFinite(inverted))
        return false;
    // Stored only after both checks, so a failed call leaves the matrix untouched.
    m_Matrix = inverted;
    return true;
}

void Transform::TransformVector(float* values, int count) const
{
    assert(count % 4 == 0);
    // Only whole groups of four are transformed, each in place.
    for (int i = 0; i + 4 <= count; i += 4)
        TransformVector(values + i);
}

void Transform::TransformVector(float* v) const
{
    const Vector4 result = m_Matrix * Vector4(v[0], v[1], v[2], v[3]);
    v[0] = result.getX();
    v[1] = result.getY();
    v[2] = result.getZ();
    v[3] = result.getW();
}

void Transform::TransformNormal(float* v) const
{
    // The translation plays no part and the result is not renormalised: scales of 2, 3 and 4 turn
    // (1, 1, 1) into (2, 3, 4).
    const Vector3 result = m_Matrix.getUpper3x3() * Vector3(v[0], v[1], v[2]);
    v[0] = result.getX();
    v[1] = result.getY();
    v[2] = result.getZ();
}

void Transform::AngleAxisToQuat(float degrees, float x, float y, float z, float* out)
{
    // Dividing by 360 instead of 180 gives the half angle a quaternion needs: 90 degrees about
    // unit z yields (0, 0, 0.707, 0.707).
    const float half = degrees * (std::numbers::pi_v<float> / 360.0f);
    const float s = std::sin(half);
    out[0] = x * s;
    out[1] = y * s;
    out[2] = z * s;
    out[3] = std::cos(half);
}

} // namespace m3g
