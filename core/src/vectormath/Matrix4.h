// Single-precision 4x4 matrix of the vector-math library, stored as four
// column vectors (column-major, as OpenGL takes it): the full transform of
// the scene graph and the camera projections. Matrices act on column
// vectors, m * v, so m1 * m2 applies m2 first.
#pragma once

#include "vectormath/Matrix3.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

#include <cmath>

namespace Vectormath::Aos {

class Matrix4 {
public:
    // The zero matrix.
    Matrix4() = default;
    Matrix4(const Vector4& col0, const Vector4& col1, const Vector4& col2, const Vector4& col3)
        : m_Col{col0, col1, col2, col3}
    {
    }
    // An affine transform: `upper3x3`, then a move by `translation`.
    Matrix4(const Matrix3& upper3x3, const Vector3& translation)
        : m_Col{Vector4(upper3x3.getCol0(), 0.0f), Vector4(upper3x3.getCol1(), 0.0f),
                Vector4(upper3x3.getCol2(), 0.0f), Vector4(translation, 1.0f)}
    {
    }
    Matrix4(const Quat& unitQuat, const Vector3& translation) : Matrix4(Matrix3(unitQuat), translation) {}
    explicit Matrix4(float scalar) : m_Col{Vector4(scalar), Vector4(scalar), Vector4(scalar), Vector4(scalar)} {}

    static Matrix4 identity() { return Matrix4(Vector4::xAxis(), Vector4::yAxis(), Vector4::zAxis(), Vector4::wAxis()); }
    static Matrix4 rotationX(float radians) { return Matrix4(Matrix3::rotationX(radians), Vector3()); }
    static Matrix4 rotationY(float radians) { return Matrix4(Matrix3::rotationY(radians), Vector3()); }
    static Matrix4 rotationZ(float radians) { return Matrix4(Matrix3::rotationZ(radians), Vector3()); }
    static Matrix4 rotationZYX(const Vector3& radiansXYZ) { return Matrix4(Matrix3::rotationZYX(radiansXYZ), Vector3()); }
    static Matrix4 rotation(float radians, const Vector3& unitAxis) { return Matrix4(Matrix3::rotation(radians, unitAxis), Vector3()); }
    static Matrix4 rotation(const Quat& unitQuat) { return Matrix4(Matrix3(unitQuat), Vector3()); }
    static Matrix4 scale(const Vector3& s) { return Matrix4(Matrix3::scale(s), Vector3()); }
    static Matrix4 translation(const Vector3& t) { return Matrix4(Matrix3::identity(), t); }

    // The view transform of a camera at `eye` looking at `target`, with `up`
    // giving the upward direction on screen: world space into eye space,
    // where the camera looks down -z with y up.
    static Matrix4 lookAt(const Point3& eye, const Point3& target, const Vector3& up);
    // Perspective projection into OpenGL's clip space (depth -1 at zNear,
    // +1 at zFar) with the vertical field of view `fovyRadians`.
    static Matrix4 perspective(float fovyRadians, float aspect, float zNear, float zFar);
    // Perspective projection of the view volume whose near face is the
    // rectangle left..right, bottom..top at distance zNear.
    static Matrix4 frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Parallel projection of the box left..right, bottom..top, -zNear..-zFar.
    static Matrix4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4& setUpper3x3(const Matrix3& m)
    {
        m_Col[0].setXYZ(m.getCol0());
        m_Col[1].setXYZ(m.getCol1());
        m_Col[2].setXYZ(m.getCol2());
        return *this;
    }
    Matrix3 getUpper3x3() const { return Matrix3(m_Col[0].getXYZ(), m_Col[1].getXYZ(), m_Col[2].getXYZ()); }
    Matrix4& setTranslation(const Vector3& t) { m_Col[3].setXYZ(t); return *this; }
    Vector3 getTranslation() const { return m_Col[3].getXYZ(); }

    Matrix4& setCol0(const Vector4& v) { m_Col[0] = v; return *this; }
    Matrix4& setCol1(const Vector4& v) { m_Col[1] = v; return *this; }
    Matrix4& setCol2(const Vector4& v) { m_Col[2] = v; return *this; }
    Matrix4& setCol3(const Vector4& v) { m_Col[3] = v; return *this; }
    const Vector4& getCol0() const { return m_Col[0]; }
    const Vector4& getCol1() const { return m_Col[1]; }
    const Vector4& getCol2() const { return m_Col[2]; }
    const Vector4& getCol3() const { return m_Col[3]; }
    Matrix4& setCol(int col, const Vector4& v) { m_Col[col] = v; return *this; }
    const Vector4& getCol(int col) const { return m_Col[col]; }
    Matrix4& setRow(int row, const Vector4& v)
    {
        m_Col[0][row] = v.getX();
        m_Col[1][row] = v.getY();
        m_Col[2][row] = v.getZ();
        m_Col[3][row] = v.getW();
        return *this;
    }
    Vector4 getRow(int row) const { return Vector4(m_Col[0][row], m_Col[1][row], m_Col[2][row], m_Col[3][row]); }
    Matrix4& setElem(int col, int row, float value) { m_Col[col][row] = value; return *this; }
    float getElem(int col, int row) const { return m_Col[col][row]; }
    Vector4& operator[](int col) { return m_Col[col]; }
    const Vector4& operator[](int col) const { return m_Col[col]; }

    Matrix4 operator+(const Matrix4& m) const
    {
        return Matrix4(m_Col[0] + m.m_Col[0], m_Col[1] + m.m_Col[1], m_Col[2] + m.m_Col[2], m_Col[3] + m.m_Col[3]);
    }
    Matrix4 operator-(const Matrix4& m) const
    {
        return Matrix4(m_Col[0] - m.m_Col[0], m_Col[1] - m.m_Col[1], m_Col[2] - m.m_Col[2], m_Col[3] - m.m_Col[3]);
    }
    Matrix4 operator-() const { return Matrix4(-m_Col[0], -m_Col[1], -m_Col[2], -m_Col[3]); }
    Matrix4 operator*(float s) const { return Matrix4(m_Col[0] * s, m_Col[1] * s, m_Col[2] * s, m_Col[3] * s); }
    // This product and the matrix product below are always inlined: a call
    // costs about as much as their arithmetic, and they are the hot path of
    // the world transforms.
    [[gnu::always_inline]] Vector4 operator*(const Vector4& v) const
    {
        return m_Col[0] * v.getX() + m_Col[1] * v.getY() + m_Col[2] * v.getZ() + m_Col[3] * v.getW();
    }
    // A direction (w = 0): the translation does not apply.
    Vector4 operator*(const Vector3& v) const { return m_Col[0] * v.getX() + m_Col[1] * v.getY() + m_Col[2] * v.getZ(); }
    // A position (w = 1): the translation applies.
    Vector4 operator*(const Point3& p) const
    {
        return m_Col[0] * p.getX() + m_Col[1] * p.getY() + m_Col[2] * p.getZ() + m_Col[3];
    }
    [[gnu::always_inline]] Matrix4 operator*(const Matrix4& m) const
    {
        return Matrix4(*this * m.m_Col[0], *this * m.m_Col[1], *this * m.m_Col[2], *this * m.m_Col[3]);
    }
    Matrix4& operator+=(const Matrix4& m) { return *this = *this + m; }
    Matrix4& operator-=(const Matrix4& m) { return *this = *this - m; }
    Matrix4& operator*=(float s) { return *this = *this * s; }
    Matrix4& operator*=(const Matrix4& m) { return *this = *this * m; }

private:
    Vector4 m_Col[4];
};

static_assert(sizeof(Matrix4) == 64 && alignof(Matrix4) == 16);

inline Matrix4 operator*(float s, const Matrix4& m) { return m * s; }

inline Matrix4 transpose(const Matrix4& m) { return Matrix4(m.getRow(0), m.getRow(1), m.getRow(2), m.getRow(3)); }

// With the columns split into their upper three rows a, b, c, d and bottom
// elements x, y, z, w, the 4x4 determinant and adjugate reduce to cross and
// dot products of s = a×b, t = c×d, u = a·y − b·x and v = c·w − d·z.
inline float determinant(const Matrix4& m)
{
    const Vector3 a = m.getCol0().getXYZ(), b = m.getCol1().getXYZ();
    const Vector3 c = m.getCol2().getXYZ(), d = m.getCol3().getXYZ();
    const float x = m.getElem(0, 3), y = m.getElem(1, 3), z = m.getElem(2, 3), w = m.getElem(3, 3);
    const Vector3 s = cross(a, b), t = cross(c, d);
    const Vector3 u = a * y - b * x, v = c * w - d * z;
    return dot(s, v) + dot(t, u);
}

// A singular matrix (determinant 0) has no inverse: the result is then not
// finite, so callers that may meet one test the determinant first.
inline Matrix4 inverse(const Matrix4& m)
{
    const Vector3 a = m.getCol0().getXYZ(), b = m.getCol1().getXYZ();
    const Vector3 c = m.getCol2().getXYZ(), d = m.getCol3().getXYZ();
    const float x = m.getElem(0, 3), y = m.getElem(1, 3), z = m.getElem(2, 3), w = m.getElem(3, 3);
    Vector3 s = cross(a, b), t = cross(c, d);
    Vector3 u = a * y - b * x, v = c * w - d * z;
    const float recipDet = 1.0f / (dot(s, v) + dot(t, u));
    s *= recipDet;
    t *= recipDet;
    u *= recipDet;
    v *= recipDet;
    const Vector3 r0 = cross(b, v) + t * y;
    const Vector3 r1 = cross(v, a) - t * x;
    const Vector3 r2 = cross(d, u) + s * w;
    const Vector3 r3 = cross(u, c) - s * z;
    // r0..r3 with their last elements are the rows of the inverse.
    return transpose(Matrix4(Vector4(r0, -dot(b, t)), Vector4(r1, dot(a, t)), Vector4(r2, -dot(d, s)),
                             Vector4(r3, dot(c, s))));
}

// The inverse of a matrix whose bottom row is (0, 0, 0, 1): the inverse of
// the upper 3x3 and the translation carried back through it.
inline Matrix4 affineInverse(const Matrix4& m)
{
    const Matrix3 inv = inverse(m.getUpper3x3());
    return Matrix4(inv, -(inv * m.getTranslation()));
}

// The inverse of a rotation followed by a translation: the rotation's
// inverse is its transpose.
inline Matrix4 orthoInverse(const Matrix4& m)
{
    const Matrix3 inv = transpose(m.getUpper3x3());
    return Matrix4(inv, -(inv * m.getTranslation()));
}

inline Matrix4 mulPerElem(const Matrix4& a, const Matrix4& b)
{
    return Matrix4(mulPerElem(a.getCol0(), b.getCol0()), mulPerElem(a.getCol1(), b.getCol1()),
                   mulPerElem(a.getCol2(), b.getCol2()), mulPerElem(a.getCol3(), b.getCol3()));
}
inline Matrix4 absPerElem(const Matrix4& m)
{
    return Matrix4(abs(m.getCol0()), abs(m.getCol1()), abs(m.getCol2()), abs(m.getCol3()));
}
inline Matrix4 abs(const Matrix4& m) { return absPerElem(m); }

// m * scale(s): scales before m applies.
inline Matrix4 appendScale(const Matrix4& m, const Vector3& s)
{
    return Matrix4(m.getCol0() * s.getX(), m.getCol1() * s.getY(), m.getCol2() * s.getZ(), m.getCol3());
}
// scale(s) * m: scales after m applies.
inline Matrix4 prependScale(const Vector3& s, const Matrix4& m)
{
    const Vector4 s4(s, 1.0f);
    return Matrix4(mulPerElem(s4, m.getCol0()), mulPerElem(s4, m.getCol1()), mulPerElem(s4, m.getCol2()),
                   mulPerElem(s4, m.getCol3()));
}

inline Matrix4 outer(const Vector4& a, const Vector4& b)
{
    return Matrix4(a * b.getX(), a * b.getY(), a * b.getZ(), a * b.getW());
}

inline Matrix4 Matrix4::lookAt(const Point3& eye, const Point3& target, const Vector3& up)
{
    // The camera's frame in world space: right, up and backward axes; the
    // view transform is its inverse.
    const Vector3 back = normalize(eye - target);
    const Vector3 right = normalize(cross(up, back));
    const Vector3 trueUp = cross(back, right);
    return orthoInverse(Matrix4(Matrix3(right, trueUp, back), Vector3(eye)));
}

inline Matrix4 Matrix4::perspective(float fovyRadians, float aspect, float zNear, float zFar)
{
    const float f = 1.0f / std::tan(fovyRadians * 0.5f);
    const float recipRange = 1.0f / (zNear - zFar);
    return Matrix4(Vector4(f / aspect, 0.0f, 0.0f, 0.0f), Vector4(0.0f, f, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, (zNear + zFar) * recipRange, -1.0f),
                   Vector4(0.0f, 0.0f, 2.0f * zNear * zFar * recipRange, 0.0f));
}

inline Matrix4 Matrix4::frustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    const float recipWidth = 1.0f / (right - left);
    const float recipHeight = 1.0f / (top - bottom);
    const float recipRange = 1.0f / (zNear - zFar);
    return Matrix4(Vector4(2.0f * zNear * recipWidth, 0.0f, 0.0f, 0.0f),
                   Vector4(0.0f, 2.0f * zNear * recipHeight, 0.0f, 0.0f),
                   Vector4((right + left) * recipWidth, (top + bottom) * recipHeight, (zNear + zFar) * recipRange, -1.0f),
                   Vector4(0.0f, 0.0f, 2.0f * zNear * zFar * recipRange, 0.0f));
}

inline Matrix4 Matrix4::orthographic(float left, float right, float bottom, float top, float zNear, float zFar)
{
    const float recipWidth = 1.0f / (right - left);
    const float recipHeight = 1.0f / (top - bottom);
    const float recipRange = 1.0f / (zNear - zFar);
    return Matrix4(Vector4(2.0f * recipWidth, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 2.0f * recipHeight, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, 2.0f * recipRange, 0.0f),
                   Vector4(-(right + left) * recipWidth, -(top + bottom) * recipHeight, (zNear + zFar) * recipRange, 1.0f));
}

// True when no element is infinite or not a number (inverse of a singular
// matrix, a degenerate projection).
inline bool isFinite(const Matrix4& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(m.getElem(column, row)))
                return false;
    return true;
}

} // namespace Vectormath::Aos
