// Float-tolerant comparisons of the vector-math types for the tests: every
// type is flattened to its elements, and a mismatch prints both sides.
#pragma once

#include "vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace vmtest {

using namespace Vectormath::Aos;

using Elems = std::vector<float>;

inline Elems ElemsOf(float f) { return {f}; }
inline Elems ElemsOf(const Vector2& v) { return {v.getX(), v.getY()}; }
inline Elems ElemsOf(const Vector3& v) { return {v.getX(), v.getY(), v.getZ()}; }
inline Elems ElemsOf(const Point3& p) { return {p.getX(), p.getY(), p.getZ()}; }
inline Elems ElemsOf(const Vector4& v) { return {v.getX(), v.getY(), v.getZ(), v.getW()}; }
inline Elems ElemsOf(const Quat& q) { return {q.getX(), q.getY(), q.getZ(), q.getW()}; }
// Matrices column by column, as they lie in memory.
inline Elems ElemsOf(const Matrix3& m)
{
    Elems out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.push_back(m.getElem(c, r));
    return out;
}
inline Elems ElemsOf(const Matrix4& m)
{
    Elems out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.push_back(m.getElem(c, r));
    return out;
}
inline Elems ElemsOf(const Elems& e) { return e; }

// Equal within `tolerance`, relative for elements larger than 1.
inline ::testing::AssertionResult NearElems(const Elems& got, const Elems& expected, float tolerance = 1e-5f)
{
    bool same = got.size() == expected.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::fabs(got[i] - expected[i]) <= tolerance * std::fmax(1.0f, std::fabs(expected[i]));
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << "got (";
    for (float f : got)
        text << ' ' << f;
    text << " ) expected (";
    for (float f : expected)
        text << ' ' << f;
    text << " )";
    return ::testing::AssertionFailure() << text.str();
}

template <class A, class B>
::testing::AssertionResult Near(const A& got, const B& expected, float tolerance = 1e-5f)
{
    return NearElems(ElemsOf(got), ElemsOf(expected), tolerance);
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quat& got, const Quat& expected, float tolerance = 1e-5f)
{
    return Near(dot(got, expected) < 0.0f ? -got : got, expected, tolerance);
}

constexpr float kPi = 3.14159265358979f;

inline float Radians(float degrees) { return degrees * (kPi / 180.0f); }

} // namespace vmtest
