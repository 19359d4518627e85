// Single-precision 3x3 matrix of the vector-math library, stored as three
// column vectors: the rotation and scale part of a transform. Matrices act
// on column vectors, m * v, so m1 * m2 applies m2 first.
#pragma once

#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"

#include <cmath>

namespace Vectormath::Aos {

class Matrix3 {
public:
    // The zero matrix.
    Matrix3() = default;
    Matrix3(const Vector3& col0, const Vector3& col1, const Vector3& col2) : m_Col{col0, col1, col2} {}
    explicit Matrix3(float scalar) : m_Col{Vector3(scalar), Vector3(scalar), Vector3(scalar)} {}
    // The rotation of a unit quaternion; the quaternion is used as given
    // (not normalised).
    explicit Matrix3(const Quat& q)
    {
        const float x = q.getX(), y = q.getY(), z = q.getZ(), w = q.getW();
        const float x2 = x + x, y2 = y + y, z2 = z + z;
        const float xx = x * x2, yy = y * y2, zz = z * z2;
        const float xy = x * y2, xz = x * z2, yz = y * z2;
        const float wx = w * x2, wy = w * y2, wz = w * z2;
        m_Col[0] = Vector3(1.0f - yy - zz, xy + wz, xz - wy);
        m_Col[1] = Vector3(xy - wz, 1.0f - xx - zz, yz + wx);
        m_Col[2] = Vector3(xz + wy, yz - wx, 1.0f - xx - yy);
    }

    static Matrix3 identity() { return Matrix3(Vector3::xAxis(), Vector3::yAxis(), Vector3::zAxis()); }
    // Right-handed rotations: a positive angle turns counter-clockwise when
    // looking down the axis towards the origin.
    static Matrix3 rotationX(float radians)
    {
        const float s = std::sin(radians), c = std::cos(radians);
        return Matrix3(Vector3::xAxis(), Vector3(0.0f, c, s), Vector3(0.0f, -s, c));
    }
    static Matrix3 rotationY(float radians)
    {
        const float s = std::sin(radians), c = std::cos(radians);
        return Matrix3(Vector3(c, 0.0f, -s), Vector3::yAxis(), Vector3(s, 0.0f, c));
    }
    static Matrix3 rotationZ(float radians)
    {
        const float s = std::sin(radians), c = std::cos(radians);
        return Matrix3(Vector3(c, s, 0.0f), Vector3(-s, c, 0.0f), Vector3::zAxis());
    }
    // Rotation about x, then y, then z by the three angles of `radiansXYZ`:
    // rotationZ(z) * rotationY(y) * rotationX(x).
    static Matrix3 rotationZYX(const Vector3& radiansXYZ)
    {
        return rotationZ(radiansXYZ.getZ()) * rotationY(radiansXYZ.getY()) * rotationX(radiansXYZ.getX());
    }
    // Rotation by `radians` about the unit vector `unitAxis`.
    static Matrix3 rotation(float radians, const Vector3& unitAxis)
    {
        const float s = std::sin(radians), c = std::cos(radians), t = 1.0f - c;
        const float x = unitAxis.getX(), y = unitAxis.getY(), z = unitAxis.getZ();
        return Matrix3(Vector3(c + t * x * x, t * x * y + s * z, t * x * z - s * y),
                       Vector3(t * x * y - s * z, c + t * y * y, t * y * z + s * x),
                       Vector3(t * x * z + s * y, t * y * z - s * x, c + t * z * z));
    }
    static Matrix3 rotation(const Quat& unitQuat) { return Matrix3(unitQuat); }
    static Matrix3 scale(const Vector3& s)
    {
        return Matrix3(Vector3(s.getX(), 0.0f, 0.0f), Vector3(0.0f, s.getY(), 0.0f), Vector3(0.0f, 0.0f, s.getZ()));
    }

    Matrix3& setCol0(const Vector3& v) { m_Col[0] = v; return *this; }
    Matrix3& setCol1(const Vector3& v) { m_Col[1] = v; return *this; }
    Matrix3& setCol2(const Vector3& v) { m_Col[2] = v; return *this; }
    const Vector3& getCol0() const { return m_Col[0]; }
    const Vector3& getCol1() const { return m_Col[1]; }
    const Vector3& getCol2() const { return m_Col[2]; }
    Matrix3& setCol(int col, const Vector3& v) { m_Col[col] = v; return *this; }
    const Vector3& getCol(int col) const { return m_Col[col]; }
    Matrix3& setRow(int row, const Vector3& v)
    {
        m_Col[0][row] = v.getX();
        m_Col[1][row] = v.getY();
        m_Col[2][row] = v.getZ();
        return *this;
    }
    Vector3 getRow(int row) const { return Vector3(m_Col[0][row], m_Col[1][row], m_Col[2][row]); }
    Matrix3& setElem(int col, int row, float value) { m_Col[col][row] = value; return *this; }
    float getElem(int col, int row) const { return m_Col[col][row]; }
    Vector3& operator[](int col) { return m_Col[col]; }
    const Vector3& operator[](int col) const { return m_Col[col]; }

    Matrix3 operator+(const Matrix3& m) const { return Matrix3(m_Col[0] + m.m_Col[0], m_Col[1] + m.m_Col[1], m_Col[2] + m.m_Col[2]); }
    Matrix3 operator-(const Matrix3& m) const { return Matrix3(m_Col[0] - m.m_Col[0], m_Col[1] - m.m_Col[1], m_Col[2] - m.m_Col[2]); }
    Matrix3 operator-() const { return Matrix3(-m_Col[0], -m_Col[1], -m_Col[2]); }
    Matrix3 operator*(float s) const { return Matrix3(m_Col[0] * s, m_Col[1] * s, m_Col[2] * s); }
    Vector3 operator*(const Vector3& v) const { return m_Col[0] * v.getX() + m_Col[1] * v.getY() + m_Col[2] * v.getZ(); }
    Matrix3 operator*(const Matrix3& m) const { return Matrix3(*this * m.m_Col[0], *this * m.m_Col[1], *this * m.m_Col[2]); }
    Matrix3& operator+=(const Matrix3& m) { return *this = *this + m; }
    Matrix3& operator-=(const Matrix3& m) { return *this = *this - m; }
    Matrix3& operator*=(float s) { return *this = *this * s; }
    Matrix3& operator*=(const Matrix3& m) { return *this = *this * m; }

private:
    Vector3 m_Col[3];
};

static_assert(sizeof(Matrix3) == 48 && alignof(Matrix3) == 16);

inline Matrix3 operator*(float s, const Matrix3& m) { return m * s; }

inline Matrix3 transpose(const Matrix3& m) { return Matrix3(m.getRow(0), m.getRow(1), m.getRow(2)); }

inline float determinant(const Matrix3& m) { return dot(m.getCol2(), cross(m.getCol0(), m.getCol1())); }

// The rows of the inverse are the cross products of column pairs over the
// determinant. A singular matrix (determinant 0) has no inverse: the result
// is then not finite, so callers that may meet one test the determinant.
inline Matrix3 inverse(const Matrix3& m)
{
    const Vector3 r0 = cross(m.getCol1(), m.getCol2());
    const Vector3 r1 = cross(m.getCol2(), m.getCol0());
    const Vector3 r2 = cross(m.getCol0(), m.getCol1());
    const float recipDet = 1.0f / dot(m.getCol2(), r2);
    return transpose(Matrix3(r0 * recipDet, r1 * recipDet, r2 * recipDet));
}

inline Matrix3 mulPerElem(const Matrix3& a, const Matrix3& b)
{
    return Matrix3(mulPerElem(a.getCol0(), b.getCol0()), mulPerElem(a.getCol1(), b.getCol1()),
                   mulPerElem(a.getCol2(), b.getCol2()));
}
inline Matrix3 absPerElem(const Matrix3& m) { return Matrix3(abs(m.getCol0()), abs(m.getCol1()), abs(m.getCol2())); }
inline Matrix3 abs(const Matrix3& m) { return absPerElem(m); }

// m * scale(s): scales before m applies.
inline Matrix3 appendScale(const Matrix3& m, const Vector3& s)
{
    return Matrix3(m.getCol0() * s.getX(), m.getCol1() * s.getY(), m.getCol2() * s.getZ());
}
// scale(s) * m: scales after m applies.
inline Matrix3 prependScale(const Vector3& s, const Matrix3& m)
{
    return Matrix3(mulPerElem(s, m.getCol0()), mulPerElem(s, m.getCol1()), mulPerElem(s, m.getCol2()));
}

inline Matrix3 outer(const Vector3& a, const Vector3& b)
{
    return Matrix3(a * b.getX(), a * b.getY(), a * b.getZ());
}

// Shepperd's method: divide by the largest of the four candidate
// denominators, so that no rotation (half-turns included) loses precision.
inline Quat::Quat(const Matrix3& m)
{
    // r(row, col) of the rotation.
    const float r00 = m.getElem(0, 0), r11 = m.getElem(1, 1), r22 = m.getElem(2, 2);
    const float r01 = m.getElem(1, 0), r10 = m.getElem(0, 1);
    const float r02 = m.getElem(2, 0), r20 = m.getElem(0, 2);
    const float r12 = m.getElem(2, 1), r21 = m.getElem(1, 2);
    const float trace = r00 + r11 + r22;
    float x, y, z, w;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (r21 - r12) / s;
        y = (r02 - r20) / s;
        z = (r10 - r01) / s;
    } else if (r00 > r11 && r00 > r22) {
        const float s = std::sqrt(1.0f + r00 - r11 - r22) * 2.0f;
        w = (r21 - r12) / s;
        x = 0.25f * s;
        y = (r01 + r10) / s;
        z = (r02 + r20) / s;
    } else if (r11 > r22) {
        const float s = std::sqrt(1.0f + r11 - r00 - r22) * 2.0f;
        w = (r02 - r20) / s;
        x = (r01 + r10) / s;
        y = 0.25f * s;
        z = (r12 + r21) / s;
    } else {
        const float s = std::sqrt(1.0f + r22 - r00 - r11) * 2.0f;
        w = (r10 - r01) / s;
        x = (r02 + r20) / s;
        y = (r12 + r21) / s;
        z = 0.25f * s;
    }
    m_Elem[0] = x;
    m_Elem[1] = y;
    m_Elem[2] = z;
    m_Elem[3] = w;
}

} // namespace Vectormath::Aos
