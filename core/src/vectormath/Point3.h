// Three-component single-precision position of the vector-math library,
// padded to 16 bytes. Points and vectors differ in how matrices move them:
// a point takes the translation, a vector does not.
#pragma once

#include "vectormath/Vector3.h"

#include <cmath>

namespace Vectormath::Aos {

// The operators keep positions and displacements apart: point minus point is a vector, point plus
// or minus vector is a point, and there is no sum of two points.
class alignas(16) Point3 {
public:
    Point3() : m_Elem{0.0f, 0.0f, 0.0f, 0.0f} {}
    Point3(float x, float y, float z) : m_Elem{x, y, z, 0.0f} {}
    // Explicit, like the conversion from a vector below, so that a number or a direction does not
    // silently become a position that takes the translation.
    explicit Point3(float scalar) : m_Elem{scalar, scalar, scalar, 0.0f} {}
    explicit Point3(const Vector3& v) : m_Elem{v.getX(), v.getY(), v.getZ(), 0.0f} {}

    Point3& setX(float x) { m_Elem[0] = x; return *this; }
    Point3& setY(float y) { m_Elem[1] = y; return *this; }
    Point3& setZ(float z) { m_Elem[2] = z; return *this; }
    float getX() const { return m_Elem[0]; }
    float getY() const { return m_Elem[1]; }
    float getZ() const { return m_Elem[2]; }
    // The index is not checked and must be 0 to 2; 3 would overwrite the padding, which has to
    // stay zero.
    Point3& setElem(int index, float value) { m_Elem[index] = value; return *this; }
    float getElem(int index) const { return m_Elem[index]; }
    float& operator[](int index) { return m_Elem[index]; }
    float operator[](int index) const { return m_Elem[index]; }

    // The vector from `p` to this point.
    Vector3 operator-(const Point3& p) const { return Vector3(m_Elem[0] - p.m_Elem[0], m_Elem[1] - p.m_Elem[1], m_Elem[2] - p.m_Elem[2]); }
    Point3 operator+(const Vector3& v) const { return Point3(m_Elem[0] + v.getX(), m_Elem[1] + v.getY(), m_Elem[2] + v.getZ()); }
    Point3 operator-(const Vector3& v) const { return Point3(m_Elem[0] - v.getX(), m_Elem[1] - v.getY(), m_Elem[2] - v.getZ()); }
    Point3& operator+=(const Vector3& v) { return *this = *this + v; }
    Point3& operator-=(const Vector3& v) { return *this = *this - v; }

private:
    // The fourth float only pads the point to 16 bytes; it stays zero.
    float m_Elem[4];
};

static_assert(sizeof(Point3) == 16 && alignof(Point3) == 16);

// These two members of `Vector3` are defined here because their bodies need the complete `Point3`.
inline Vector3::Vector3(const Point3& p) : m_Elem{p.getX(), p.getY(), p.getZ(), 0.0f} {}
inline Point3 Vector3::operator+(const Point3& p) const { return p + *this; }

// The elementwise helpers and reductions reuse the `Vector3` versions by converting there and,
// where the result is a point, back.
inline Point3 mulPerElem(const Point3& a, const Point3& b) { return Point3(mulPerElem(Vector3(a), Vector3(b))); }
inline Point3 divPerElem(const Point3& a, const Point3& b) { return Point3(divPerElem(Vector3(a), Vector3(b))); }
inline Point3 absPerElem(const Point3& p) { return Point3(absPerElem(Vector3(p))); }
inline Point3 abs(const Point3& p) { return absPerElem(p); }
inline Point3 minPerElem(const Point3& a, const Point3& b) { return Point3(minPerElem(Vector3(a), Vector3(b))); }
inline Point3 maxPerElem(const Point3& a, const Point3& b) { return Point3(maxPerElem(Vector3(a), Vector3(b))); }
inline float minElem(const Point3& p) { return minElem(Vector3(p)); }
inline float maxElem(const Point3& p) { return maxElem(Vector3(p)); }
inline float sum(const Point3& p) { return sum(Vector3(p)); }

// Skips the square root, which is enough for comparing distances.
inline float distSqr(const Point3& a, const Point3& b) { return lengthSqr(b - a); }
inline float dist(const Point3& a, const Point3& b) { return length(b - a); }
inline float distSqrFromOrigin(const Point3& p) { return lengthSqr(Vector3(p)); }
inline float distFromOrigin(const Point3& p) { return length(Vector3(p)); }
// `t` is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range
// extrapolate along the line. From (0, 0, 0) to (4, 8, 0), t = 0.25 gives (1, 2, 0).
inline Point3 lerp(float t, const Point3& a, const Point3& b) { return a + (b - a) * t; }

} // namespace Vectormath::Aos
