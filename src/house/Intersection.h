// The picking ray's tests against a plane and against an axis-aligned box,
// as free functions over the camera ray: the floor and the house's walls
// and objects are all hit through these.
#pragma once

#include "vectormath/Vector3.h"

namespace qf::app {

struct CameraRay;

// A ray this close to running along a plane (|direction . normal| below
// it) does not meet the plane.
inline constexpr float kIntersectionParallel = 0.01f;

// Where the ray meets the plane of points p with normal . p = planeValue:
// false when |direction . normal| < 0.01 (t untouched); otherwise t :=
// (planeValue - normal . start) / (direction . normal), whatever its sign or
// size (the ray's range plays no part), and true.
bool Intersection(const CameraRay& ray, const Vectormath::Aos::Vector3& normal, float planeValue, float& t);

// The ray against the box of the two corners grown by `epsilon` on every
// side (CameraRay::HitsBox): true on a hit within the ray's range, with the
// distance along the ray.
bool Intersection(const CameraRay& ray, const Vectormath::Aos::Vector3& minimum,
                  const Vectormath::Aos::Vector3& maximum, float& distance, float epsilon);

} // namespace qf::app
