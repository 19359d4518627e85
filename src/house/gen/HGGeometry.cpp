// Segment, plane and line helpers of the house plan.
#include "house/gen/HGGeometry.h"

#include <cmath>

namespace qf::app {

namespace {

// One limit serves three quantities: a cross product, a determinant and a squared length. None is
// normalised first, so short segments can count as parallel even when they cross at a right angle.
constexpr float kParallel = 0.01f;
constexpr float kDegreesToRadians = 0.017453294f;

// The z component of the cross product; heights are ignored.
float PlanCross(const Vectormath::Aos::Vector3& a, const Vectormath::Aos::Vector3& b)
{
    return a.getX() * b.getY() - a.getY() * b.getX();
}

} // namespace

bool HGSegmentSegmentIntersection(const Vectormath::Aos::Vector3& a, const Vectormath::Aos::Vector3& b,
                                  const Vectormath::Aos::Vector3& c, const Vectormath::Aos::Vector3& d, float& t,
                                  float& u)
{
    const float denom = PlanCross(b - a, d - c);
    // Written as a negated >= so that a result that is not a number is also rejected before the
    // division.
    if (!(std::fabs(denom) >= kParallel))
        return false;
    // Solves a + t(b - a) = c + u(d - c); crossing with one direction removes that direction's
    // unknown. For (0,0)-(2,0) against (1,-1)-(1,3) the divisor is 8, t = 4 / 8 = 0.5 and u = 2 /
    // 8 = 0.25.
    t = PlanCross(c - a, d - c) / denom;
    u = PlanCross(c - a, b - a) / denom;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

bool HGTriPlaneIntersection(const Vectormath::Aos::Vector3& p1, const Vectormath::Aos::Vector3& n1,
                            const Vectormath::Aos::Vector3& p2, const Vectormath::Aos::Vector3& n2,
                            const Vectormath::Aos::Vector3& p3, const Vectormath::Aos::Vector3& n3,
                            Vectormath::Aos::Vector3& out)
{
    const float det = Vectormath::Aos::dot(n1, Vectormath::Aos::cross(n2, n3));
    if (!(std::fabs(det) >= kParallel))
        return false;
    // Each plane's p . n weights the cross product of the other two normals. The cyclic order 2-3,
    // 3-1, 1-2 matches the determinant's sign; reversing one pair would misplace the point.
    out = (Vectormath::Aos::dot(p1, n1) * Vectormath::Aos::cross(n2, n3) +
           Vectormath::Aos::dot(p2, n2) * Vectormath::Aos::cross(n3, n1) +
           Vectormath::Aos::dot(p3, n3) * Vectormath::Aos::cross(n1, n2)) /
          det;
    return true;
}

float HGDistanceToLine(const Vectormath::Aos::Vector3& p, const Vectormath::Aos::Vector3& a,
                       const Vectormath::Aos::Vector3& b)
{
    const Vectormath::Aos::Vector3 line = b - a;
    const float lengthSqr = Vectormath::Aos::lengthSqr(line);
    // Stays at a when the line is too short to divide by its squared length.
    Vectormath::Aos::Vector3 foot = a;
    if (std::fabs(lengthSqr) >= kParallel) {
        // s is not clamped, so a foot may lie beyond either end.
        const float s =
            ((p.getX() - a.getX()) * line.getX() + (p.getY() - a.getY()) * line.getY()) / lengthSqr;
        foot = a + line * s;
    }
    return Vectormath::Aos::length(p - foot);
}

Vectormath::Aos::Vector3 HGShadowDirection(int angle)
{
    const float x = -0.70710677f;
    const float y = 0.70710677f;
    // Turns by plus the angle, so 90 degrees takes (-0.707, 0.707) to (-0.707, -0.707).
    const float radians = static_cast<float>(angle) * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Vectormath::Aos::Vector3(c * x - s * y, s * x + c * y, 0.0f);
}

} // namespace qf::app
