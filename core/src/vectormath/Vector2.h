// Two-component single-precision vector of the vector-math library, used for
// texture coordinates and screen-space positions.
#pragma once

#include <cmath>

namespace Vectormath::Aos {

// Two packed floats with value-style arithmetic: the binary operators build a new vector from the
// elements, and the compound forms assign such a result back to *this. The free functions read
// through getX and getY; lengths and normalisation build on dot, and lerp on the operators. Unlike
// the three- and four-component types it asks for no alignment and holds no padding, so it takes 8
// bytes.
class Vector2 {
public:
    Vector2() : m_Elem{0.0f, 0.0f} {}
    Vector2(float x, float y) : m_Elem{x, y} {}
    // Explicit, so that a bare float does not silently become a vector; Vector2(2.0f) is (2, 2).
    explicit Vector2(float scalar) : m_Elem{scalar, scalar} {}

    static Vector2 xAxis() { return Vector2(1.0f, 0.0f); }
    static Vector2 yAxis() { return Vector2(0.0f, 1.0f); }

    // The setters return *this, so calls can be chained.
    Vector2& setX(float x) { m_Elem[0] = x; return *this; }
    Vector2& setY(float y) { m_Elem[1] = y; return *this; }
    float getX() const { return m_Elem[0]; }
    float getY() const { return m_Elem[1]; }
    // The index is not checked here or in the accessors below: it must be 0 or 1.
    Vector2& setElem(int index, float value) { m_Elem[index] = value; return *this; }
    float getElem(int index) const { return m_Elem[index]; }
    float& operator[](int index) { return m_Elem[index]; }
    float operator[](int index) const { return m_Elem[index]; }

    Vector2 operator+(const Vector2& v) const { return Vector2(m_Elem[0] + v.m_Elem[0], m_Elem[1] + v.m_Elem[1]); }
    Vector2 operator-(const Vector2& v) const { return Vector2(m_Elem[0] - v.m_Elem[0], m_Elem[1] - v.m_Elem[1]); }
    Vector2 operator*(float s) const { return Vector2(m_Elem[0] * s, m_Elem[1] * s); }
    Vector2 operator/(float s) const { return Vector2(m_Elem[0] / s, m_Elem[1] / s); }
    Vector2 operator-() const { return Vector2(-m_Elem[0], -m_Elem[1]); }
    Vector2& operator+=(const Vector2& v) { return *this = *this + v; }
    Vector2& operator-=(const Vector2& v) { return *this = *this - v; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }

private:
    float m_Elem[2];
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

inline Vector2 mulPerElem(const Vector2& a, const Vector2& b) { return Vector2(a.getX() * b.getX(), a.getY() * b.getY()); }
inline Vector2 divPerElem(const Vector2& a, const Vector2& b) { return Vector2(a.getX() / b.getX(), a.getY() / b.getY()); }
inline Vector2 absPerElem(const Vector2& v) { return Vector2(std::fabs(v.getX()), std::fabs(v.getY())); }
inline Vector2 abs(const Vector2& v) { return absPerElem(v); }
// fmin and fmax return the other operand when one is NaN, so a NaN survives only where both inputs
// have it.
inline Vector2 minPerElem(const Vector2& a, const Vector2& b) { return Vector2(std::fmin(a.getX(), b.getX()), std::fmin(a.getY(), b.getY())); }
inline Vector2 maxPerElem(const Vector2& a, const Vector2& b) { return Vector2(std::fmax(a.getX(), b.getX()), std::fmax(a.getY(), b.getY())); }
inline float minElem(const Vector2& v) { return std::fmin(v.getX(), v.getY()); }
inline float maxElem(const Vector2& v) { return std::fmax(v.getX(), v.getY()); }
inline float sum(const Vector2& v) { return v.getX() + v.getY(); }
inline float dot(const Vector2& a, const Vector2& b) { return a.getX() * b.getX() + a.getY() * b.getY(); }
inline float lengthSqr(const Vector2& v) { return dot(v, v); }
inline float length(const Vector2& v) { return std::sqrt(lengthSqr(v)); }
// Needs a vector of non-zero length. One division serves both elements: (3, -4) has length 5 and
// becomes (0.6, -0.8).
inline Vector2 normalize(const Vector2& v) { return v * (1.0f / length(v)); }
// t is not clamped: values outside 0 to 1 extrapolate along the line through a and b.
inline Vector2 lerp(float t, const Vector2& a, const Vector2& b) { return a + (b - a) * t; }

} // namespace Vectormath::Aos
