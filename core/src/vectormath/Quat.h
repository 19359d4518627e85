// Single-precision quaternion (x, y, z, w) of the vector-math library, the
// compact form of a rotation: a rotation by angle a about unit axis n is
// (n sin(a/2), cos(a/2)).
#pragma once

#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

#include <cmath>

namespace Vectormath::Aos {

class Matrix3;

class alignas(16) Quat {
public:
    Quat() : m_Elem{0.0f, 0.0f, 0.0f, 0.0f} {}
    Quat(float x, float y, float z, float w) : m_Elem{x, y, z, w} {}
    Quat(const Vector3& xyz, float w) : m_Elem{xyz.getX(), xyz.getY(), xyz.getZ(), w} {}
    explicit Quat(const Vector4& v) : m_Elem{v.getX(), v.getY(), v.getZ(), v.getW()} {}
    explicit Quat(float scalar) : m_Elem{scalar, scalar, scalar, scalar} {}
    // Defined with Matrix3: the unit quaternion of a rotation matrix.
    explicit Quat(const Matrix3& rotation);

    static Quat identity() { return Quat(0.0f, 0.0f, 0.0f, 1.0f); }
    static Quat rotation(float radians, const Vector3& unitAxis)
    {
        const float half = radians * 0.5f;
        return Quat(unitAxis * std::sin(half), std::cos(half));
    }
    static Quat rotationX(float radians) { return rotation(radians, Vector3::xAxis()); }
    static Quat rotationY(float radians) { return rotation(radians, Vector3::yAxis()); }
    static Quat rotationZ(float radians) { return rotation(radians, Vector3::zAxis()); }
    // The shortest rotation that turns unit vector `from` onto unit vector `to`.
    static Quat rotation(const Vector3& from, const Vector3& to);

    Quat& setXYZ(const Vector3& v) { m_Elem[0] = v.getX(); m_Elem[1] = v.getY(); m_Elem[2] = v.getZ(); return *this; }
    Vector3 getXYZ() const { return Vector3(m_Elem[0], m_Elem[1], m_Elem[2]); }
    Quat& setX(float x) { m_Elem[0] = x; return *this; }
    Quat& setY(float y) { m_Elem[1] = y; return *this; }
    Quat& setZ(float z) { m_Elem[2] = z; return *this; }
    Quat& setW(float w) { m_Elem[3] = w; return *this; }
    float getX() const { return m_Elem[0]; }
    float getY() const { return m_Elem[1]; }
    float getZ() const { return m_Elem[2]; }
    float getW() const { return m_Elem[3]; }
    Quat& setElem(int index, float value) { m_Elem[index] = value; return *this; }
    float getElem(int index) const { return m_Elem[index]; }
    float& operator[](int index) { return m_Elem[index]; }
    float operator[](int index) const { return m_Elem[index]; }

    Quat operator+(const Quat& q) const { return Quat(Vector4(*this) + Vector4(q)); }
    Quat operator-(const Quat& q) const { return Quat(Vector4(*this) - Vector4(q)); }
    Quat operator*(float s) const { return Quat(Vector4(*this) * s); }
    Quat operator/(float s) const { return Quat(Vector4(*this) / s); }
    Quat operator-() const { return Quat(-Vector4(*this)); }
    // The Hamilton product: rotating by the result rotates by `q` first and
    // then by this quaternion, as with the product of their matrices.
    Quat operator*(const Quat& q) const
    {
        const float ax = m_Elem[0], ay = m_Elem[1], az = m_Elem[2], aw = m_Elem[3];
        const float bx = q.m_Elem[0], by = q.m_Elem[1], bz = q.m_Elem[2], bw = q.m_Elem[3];
        return Quat(aw * bx + ax * bw + ay * bz - az * by,
                    aw * by + ay * bw + az * bx - ax * bz,
                    aw * bz + az * bw + ax * by - ay * bx,
                    aw * bw - ax * bx - ay * by - az * bz);
    }
    Quat& operator+=(const Quat& q) { return *this = *this + q; }
    Quat& operator-=(const Quat& q) { return *this = *this - q; }
    Quat& operator*=(const Quat& q) { return *this = *this * q; }
    Quat& operator*=(float s) { return *this = *this * s; }
    Quat& operator/=(float s) { return *this = *this / s; }

private:
    float m_Elem[4];
};

static_assert(sizeof(Quat) == 16 && alignof(Quat) == 16);

inline Vector4::Vector4(const Quat& q) : m_Elem{q.getX(), q.getY(), q.getZ(), q.getW()} {}

inline Quat operator*(float s, const Quat& q) { return q * s; }

inline float dot(const Quat& a, const Quat& b) { return dot(Vector4(a), Vector4(b)); }
// The squared length, as the quaternion literature names it.
inline float norm(const Quat& q) { return dot(q, q); }
inline float length(const Quat& q) { return std::sqrt(norm(q)); }
inline Quat normalize(const Quat& q) { return q * (1.0f / length(q)); }
inline Quat conj(const Quat& q) { return Quat(-q.getX(), -q.getY(), -q.getZ(), q.getW()); }

// The vector rotated by unit quaternion q: the vector part of q v q*.
inline Vector3 rotate(const Quat& q, const Vector3& v)
{
    return (q * Quat(v, 0.0f) * conj(q)).getXYZ();
}

inline Quat lerp(float t, const Quat& a, const Quat& b) { return a + (b - a) * t; }

// Constant-speed interpolation between unit quaternions along the shorter
// arc (b is negated when the two lie in opposite half-spaces, since q and -q
// are the same rotation). Nearly equal rotations use the straight blend,
// where the sine formula would divide by almost nothing.
inline Quat slerp(float t, const Quat& unitA, const Quat& unitB)
{
    float cosAngle = dot(unitA, unitB);
    Quat b = unitB;
    if (cosAngle < 0.0f) {
        cosAngle = -cosAngle;
        b = -unitB;
    }
    float wa, wb;
    slerpWeights(t, cosAngle, wa, wb);
    return unitA * wa + b * wb;
}

inline Quat Quat::rotation(const Vector3& from, const Vector3& to)
{
    const float onePlusCos = 1.0f + dot(from, to);
    if (onePlusCos < 1e-6f) {
        // Opposite vectors: every axis perpendicular to them serves; take
        // the one nearest to a coordinate axis for a stable result.
        Vector3 axis = cross(Vector3::xAxis(), from);
        if (lengthSqr(axis) < 1e-6f)
            axis = cross(Vector3::yAxis(), from);
        return Quat(normalize(axis), 0.0f);
    }
    // With s = sqrt(2 (1 + cos a)) = 2 cos(a/2), cross / s = n sin(a/2).
    const float s = std::sqrt(2.0f * onePlusCos);
    return Quat(cross(from, to) * (1.0f / s), s * 0.5f);
}

} // namespace Vectormath::Aos
