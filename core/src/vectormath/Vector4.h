// Four-component single-precision vector of the vector-math library: the
// columns of 4x4 matrices, homogeneous coordinates and colours.
#pragma once

#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cmath>

namespace Vectormath::Aos {

// Four aligned floats with element-wise arithmetic, which also act as a common form for other
// types: a direction enters with w 0, a point with w 1, a quaternion with its own four elements.
// Quat is only declared here, because Quat.h includes this header and defines that conversion once
// Quat is complete; its sums, scaling and dot product then run through the operators and dot
// below. Length and normalisation build on dot, while slerp takes its weights from slerpWeights,
// shared with Vector3 and Quat.
class Quat;
// An incomplete type is enough here, since Matrix4 appears only as the return type of a declared
// function.
class Matrix4;

// The alignment equals the size of the four floats, so consecutive array elements stay aligned
// with no gap between them.
class alignas(16) Vector4 {
public:
    Vector4() : m_Elem{0.0f, 0.0f, 0.0f, 0.0f} {}
    Vector4(float x, float y, float z, float w) : m_Elem{x, y, z, w} {}
    Vector4(const Vector3& xyz, float w) : m_Elem{xyz.getX(), xyz.getY(), xyz.getZ(), w} {}
    // Fills w as well, unlike the scalar constructor of Vector3, which leaves its fourth float at
    // zero.
    explicit Vector4(float scalar) : m_Elem{scalar, scalar, scalar, scalar} {}
    // A direction: w is 0, so that translations leave it alone.
    explicit Vector4(const Vector3& v) : m_Elem{v.getX(), v.getY(), v.getZ(), 0.0f} {}
    // A position: w is 1, so that translations move it.
    explicit Vector4(const Point3& p) : m_Elem{p.getX(), p.getY(), p.getZ(), 1.0f} {}
    // Defined with Quat: its x, y, z, w.
    explicit Vector4(const Quat& q);

    static Vector4 xAxis() { return Vector4(1.0f, 0.0f, 0.0f, 0.0f); }
    static Vector4 yAxis() { return Vector4(0.0f, 1.0f, 0.0f, 0.0f); }
    static Vector4 zAxis() { return Vector4(0.0f, 0.0f, 1.0f, 0.0f); }
    static Vector4 wAxis() { return Vector4(0.0f, 0.0f, 0.0f, 1.0f); }

    // Leaves w alone: setting (4, -5, 6) on (1, 2, 3, 4) gives (4, -5, 6, 4).
    Vector4& setXYZ(const Vector3& v) { m_Elem[0] = v.getX(); m_Elem[1] = v.getY(); m_Elem[2] = v.getZ(); return *this; }
    // Drops w without dividing by it; a homogeneous position whose w is not 1 has to be divided by
    // w first.
    Vector3 getXYZ() const { return Vector3(m_Elem[0], m_Elem[1], m_Elem[2]); }
    Vector4& setX(float x) { m_Elem[0] = x; return *this; }
    Vector4& setY(float y) { m_Elem[1] = y; return *this; }
    Vector4& setZ(float z) { m_Elem[2] = z; return *this; }
    Vector4& setW(float w) { m_Elem[3] = w; return *this; }
    float getX() const { return m_Elem[0]; }
    float getY() const { return m_Elem[1]; }
    float getZ() const { return m_Elem[2]; }
    float getW() const { return m_Elem[3]; }
    Vector4& setElem(int index, float value) { m_Elem[index] = value; return *this; }
    float getElem(int index) const { return m_Elem[index]; }
    // Gives direct write access to the element. As with the other indexed accessors, the index
    // must be 0 to 3 and is not checked.
    float& operator[](int index) { return m_Elem[index]; }
    float operator[](int index) const { return m_Elem[index]; }

    Vector4 operator+(const Vector4& v) const
    {
        return Vector4(m_Elem[0] + v.m_Elem[0], m_Elem[1] + v.m_Elem[1], m_Elem[2] + v.m_Elem[2], m_Elem[3] + v.m_Elem[3]);
    }
    Vector4 operator-(const Vector4& v) const
    {
        return Vector4(m_Elem[0] - v.m_Elem[0], m_Elem[1] - v.m_Elem[1], m_Elem[2] - v.m_Elem[2], m_Elem[3] - v.m_Elem[3]);
    }
    Vector4 operator*(float s) const { return Vector4(m_Elem[0] * s, m_Elem[1] * s, m_Elem[2] * s, m_Elem[3] * s); }
    Vector4 operator/(float s) const { return Vector4(m_Elem[0] / s, m_Elem[1] / s, m_Elem[2] / s, m_Elem[3] / s); }
    Vector4 operator-() const { return Vector4(-m_Elem[0], -m_Elem[1], -m_Elem[2], -m_Elem[3]); }
    Vector4& operator+=(const Vector4& v) { return *this = *this + v; }
    Vector4& operator-=(const Vector4& v) { return *this = *this - v; }
    Vector4& operator*=(float s) { return *this = *this * s; }
    Vector4& operator/=(float s) { return *this = *this / s; }

private:
    float m_Elem[4];
};

// Stops the build if a change to the members alters the layout; a fifth float, for instance, would
// grow the size to 32.
static_assert(sizeof(Vector4) == 16 && alignof(Vector4) == 16);

inline Vector4 operator*(float s, const Vector4& v) { return v * s; }

inline Vector4 mulPerElem(const Vector4& a, const Vector4& b)
{
    return Vector4(a.getX() * b.getX(), a.getY() * b.getY(), a.getZ() * b.getZ(), a.getW() * b.getW());
}
inline Vector4 divPerElem(const Vector4& a, const Vector4& b)
{
    return Vector4(a.getX() / b.getX(), a.getY() / b.getY(), a.getZ() / b.getZ(), a.getW() / b.getW());
}
// Vector4(1.0f) puts 1 in all four places, so w is inverted too; a zero element gives an infinity.
inline Vector4 recipPerElem(const Vector4& v) { return divPerElem(Vector4(1.0f), v); }
// A negative element gives NaN in its own place and leaves the others unaffected.
inline Vector4 sqrtPerElem(const Vector4& v)
{
    return Vector4(std::sqrt(v.getX()), std::sqrt(v.getY()), std::sqrt(v.getZ()), std::sqrt(v.getW()));
}
inline Vector4 absPerElem(const Vector4& v)
{
    return Vector4(std::fabs(v.getX()), std::fabs(v.getY()), std::fabs(v.getZ()), std::fabs(v.getW()));
}
inline Vector4 abs(const Vector4& v) { return absPerElem(v); }
inline Vector4 minPerElem(const Vector4& a, const Vector4& b)
{
    return Vector4(std::fmin(a.getX(), b.getX()), std::fmin(a.getY(), b.getY()),
                   std::fmin(a.getZ(), b.getZ()), std::fmin(a.getW(), b.getW()));
}
inline Vector4 maxPerElem(const Vector4& a, const Vector4& b)
{
    return Vector4(std::fmax(a.getX(), b.getX()), std::fmax(a.getY(), b.getY()),
                   std::fmax(a.getZ(), b.getZ()), std::fmax(a.getW(), b.getW()));
}
inline float minElem(const Vector4& v) { return std::fmin(std::fmin(v.getX(), v.getY()), std::fmin(v.getZ(), v.getW())); }
inline float maxElem(const Vector4& v) { return std::fmax(std::fmax(v.getX(), v.getY()), std::fmax(v.getZ(), v.getW())); }
inline float sum(const Vector4& v) { return v.getX() + v.getY() + v.getZ() + v.getW(); }

// w counts like the other elements, so two converted points add 1 to the product, while a
// converted direction adds nothing. For (1, 2, 3, 4) and (-1, 0.5, 2, -2) the sum is -1 + 1 + 6 -
// 8 = -2.
inline float dot(const Vector4& a, const Vector4& b)
{
    return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ() + a.getW() * b.getW();
}
inline float lengthSqr(const Vector4& v) { return dot(v, v); }
inline float length(const Vector4& v) { return std::sqrt(lengthSqr(v)); }
// w is part of the length and is scaled with the rest. The length must not be zero, or the result
// is not finite.
inline Vector4 normalize(const Vector4& v) { return v * (1.0f / length(v)); }

inline Vector4 lerp(float t, const Vector4& a, const Vector4& b) { return a + (b - a) * t; }
// As for Vector3: the great-circle blend of two unit vectors, straight when
// they are nearly parallel.
inline Vector4 slerp(float t, const Vector4& unitA, const Vector4& unitB)
{
    float wa, wb;
    // The dot product is the cosine of the angle only because both ends have unit length. For
    // perpendicular ends at t = 0.5, both weights are sin 45° / sin 90°, about 0.707. Neither end
    // is negated here, unlike in the quaternion form, where opposite signs mean the same rotation.
    slerpWeights(t, dot(unitA, unitB), wa, wb);
    return unitA * wa + unitB * wb;
}

// Defined with Matrix4: the matrix a · bᵀ.
Matrix4 outer(const Vector4& a, const Vector4& b);

} // namespace Vectormath::Aos
