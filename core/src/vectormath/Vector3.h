// Three-component single-precision direction vector of the vector-math
// library, padded to 16 bytes so that arrays of it stay aligned.
#pragma once

#include <cmath>

namespace Vectormath::Aos {

class Point3;
class Matrix3;

class alignas(16) Vector3 {
public:
    Vector3() : m_Elem{0.0f, 0.0f, 0.0f, 0.0f} {}
    Vector3(float x, float y, float z) : m_Elem{x, y, z, 0.0f} {}
    explicit Vector3(float scalar) : m_Elem{scalar, scalar, scalar, 0.0f} {}
    // Defined with Point3: the vector from the origin to the point.
    explicit Vector3(const Point3& point);

    static Vector3 xAxis() { return Vector3(1.0f, 0.0f, 0.0f); }
    static Vector3 yAxis() { return Vector3(0.0f, 1.0f, 0.0f); }
    static Vector3 zAxis() { return Vector3(0.0f, 0.0f, 1.0f); }

    Vector3& setX(float x) { m_Elem[0] = x; return *this; }
    Vector3& setY(float y) { m_Elem[1] = y; return *this; }
    Vector3& setZ(float z) { m_Elem[2] = z; return *this; }
    float getX() const { return m_Elem[0]; }
    float getY() const { return m_Elem[1]; }
    float getZ() const { return m_Elem[2]; }
    Vector3& setElem(int index, float value) { m_Elem[index] = value; return *this; }
    float getElem(int index) const { return m_Elem[index]; }
    float& operator[](int index) { return m_Elem[index]; }
    float operator[](int index) const { return m_Elem[index]; }

    Vector3 operator+(const Vector3& v) const { return Vector3(m_Elem[0] + v.m_Elem[0], m_Elem[1] + v.m_Elem[1], m_Elem[2] + v.m_Elem[2]); }
    Vector3 operator-(const Vector3& v) const { return Vector3(m_Elem[0] - v.m_Elem[0], m_Elem[1] - v.m_Elem[1], m_Elem[2] - v.m_Elem[2]); }
    // Defined with Point3: a point moved by this vector.
    Point3 operator+(const Point3& p) const;
    Vector3 operator*(float s) const { return Vector3(m_Elem[0] * s, m_Elem[1] * s, m_Elem[2] * s); }
    Vector3 operator/(float s) const { return Vector3(m_Elem[0] / s, m_Elem[1] / s, m_Elem[2] / s); }
    Vector3 operator-() const { return Vector3(-m_Elem[0], -m_Elem[1], -m_Elem[2]); }
    Vector3& operator+=(const Vector3& v) { return *this = *this + v; }
    Vector3& operator-=(const Vector3& v) { return *this = *this - v; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }

private:
    // The fourth float only pads the vector to 16 bytes; it stays zero.
    float m_Elem[4];
};

static_assert(sizeof(Vector3) == 16 && alignof(Vector3) == 16);

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

inline Vector3 mulPerElem(const Vector3& a, const Vector3& b)
{
    return Vector3(a.getX() * b.getX(), a.getY() * b.getY(), a.getZ() * b.getZ());
}
inline Vector3 divPerElem(const Vector3& a, const Vector3& b)
{
    return Vector3(a.getX() / b.getX(), a.getY() / b.getY(), a.getZ() / b.getZ());
}
inline Vector3 recipPerElem(const Vector3& v) { return divPerElem(Vector3(1.0f), v); }
inline Vector3 sqrtPerElem(const Vector3& v) { return Vector3(std::sqrt(v.getX()), std::sqrt(v.getY()), std::sqrt(v.getZ())); }
inline Vector3 absPerElem(const Vector3& v) { return Vector3(std::fabs(v.getX()), std::fabs(v.getY()), std::fabs(v.getZ())); }
inline Vector3 abs(const Vector3& v) { return absPerElem(v); }
inline Vector3 minPerElem(const Vector3& a, const Vector3& b)
{
    return Vector3(std::fmin(a.getX(), b.getX()), std::fmin(a.getY(), b.getY()), std::fmin(a.getZ(), b.getZ()));
}
inline Vector3 maxPerElem(const Vector3& a, const Vector3& b)
{
    return Vector3(std::fmax(a.getX(), b.getX()), std::fmax(a.getY(), b.getY()), std::fmax(a.getZ(), b.getZ()));
}
inline float minElem(const Vector3& v) { return std::fmin(std::fmin(v.getX(), v.getY()), v.getZ()); }
inline float maxElem(const Vector3& v) { return std::fmax(std::fmax(v.getX(), v.getY()), v.getZ()); }
inline float sum(const Vector3& v) { return v.getX() + v.getY() + v.getZ(); }

inline float dot(const Vector3& a, const Vector3& b)
{
    return a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ();
}
// Right-handed: cross(xAxis, yAxis) is zAxis.
inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.getY() * b.getZ() - a.getZ() * b.getY(),
                   a.getZ() * b.getX() - a.getX() * b.getZ(),
                   a.getX() * b.getY() - a.getY() * b.getX());
}
inline float lengthSqr(const Vector3& v) { return dot(v, v); }
inline float length(const Vector3& v) { return std::sqrt(lengthSqr(v)); }
// The zero vector has no direction: its normalisation is not finite.
inline Vector3 normalize(const Vector3& v) { return v * (1.0f / length(v)); }

inline Vector3 lerp(float t, const Vector3& a, const Vector3& b) { return a + (b - a) * t; }
// Interpolation along the great circle between two unit vectors; nearly
// parallel vectors fall back to the straight blend, where the sine formula
// would divide by almost nothing.
// The weights of the two ends of a great-circle blend at `t`, for ends whose
// dot product is `cosAngle` (shared by the vector and quaternion forms).
inline void slerpWeights(float t, float cosAngle, float& wa, float& wb)
{
    wa = 1.0f - t;
    wb = t;
    if (cosAngle < 0.999f) {
        const float angle = std::acos(std::fmax(-1.0f, cosAngle));
        const float recipSin = 1.0f / std::sin(angle);
        wa = std::sin((1.0f - t) * angle) * recipSin;
        wb = std::sin(t * angle) * recipSin;
    }
}

inline Vector3 slerp(float t, const Vector3& unitA, const Vector3& unitB)
{
    float wa, wb;
    slerpWeights(t, dot(unitA, unitB), wa, wb);
    return unitA * wa + unitB * wb;
}

// Defined with Matrix3: the matrix a · bᵀ.
Matrix3 outer(const Vector3& a, const Vector3& b);

} // namespace Vectormath::Aos
