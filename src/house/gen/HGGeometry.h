// Small plan-geometry helpers of the house generators: segment
// intersection, the meeting point of three planes, the distance to a line
// and the direction the house's ground shadow falls.
#pragma once

#include "vectormath/Vector3.h"

namespace qf::app {

// Where segment a-b meets segment c-d in the x-y plane: `t` along a-b and
// `u` along c-d. Segments whose cross product is below 0.01 count as
// parallel: false, `t` and `u` unwritten. Else both are written and the
// result says whether both lie in [0, 1], ends included.
bool HGSegmentSegmentIntersection(const Vectormath::Aos::Vector3& a, const Vectormath::Aos::Vector3& b,
                                  const Vectormath::Aos::Vector3& c, const Vectormath::Aos::Vector3& d, float& t,
                                  float& u);
// The point where three planes (each a point and a normal) meet; false and
// `out` unwritten when the normals' determinant is below 0.01.
bool HGTriPlaneIntersection(const Vectormath::Aos::Vector3& p1, const Vectormath::Aos::Vector3& n1,
                            const Vectormath::Aos::Vector3& p2, const Vectormath::Aos::Vector3& n2,
                            const Vectormath::Aos::Vector3& p3, const Vectormath::Aos::Vector3& n3,
                            Vectormath::Aos::Vector3& out);
// The distance from `p` to the unclipped line through a and b: the foot is
// projected in the plan, the distance measured in three dimensions. A line
// shorter than 0.1 stands for the point a.
float HGDistanceToLine(const Vectormath::Aos::Vector3& p, const Vectormath::Aos::Vector3& a,
                       const Vectormath::Aos::Vector3& b);
// The plan direction of the ground shadow for a house turned by `angle`
// degrees: (-1, 1) / sqrt 2 turned about z.
Vectormath::Aos::Vector3 HGShadowDirection(int angle);

} // namespace qf::app
