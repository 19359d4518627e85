// A closed polygon of the house plan (room and pool footprints, the united
// outline of a floor with its holes, roof faces) and the tests on it:
// point inside, reflex corners, merging holes into the outline and
// ear-clipping triangulation. The plan is the x-y plane, z is height.
#pragma once

#include "vectormath/Vector3.h"

#include <vector>

namespace qf::app {

class Poly2 {
public:
    // The corners in order; the polygon closes from the last back to the first.
    std::vector<Vectormath::Aos::Vector3> m_Points;
    // Polygons cut out of this one; empty for most polygons.
    std::vector<Poly2> m_Holes;

    Vectormath::Aos::Vector3& operator[](unsigned int i) { return m_Points[i]; }
    const Vectormath::Aos::Vector3& operator[](unsigned int i) const { return m_Points[i]; }
    unsigned int size() const { return static_cast<unsigned int>(m_Points.size()); }
    void push_back(const Vectormath::Aos::Vector3& point) { m_Points.push_back(point); }

    // The sum of the edge lengths, the closing edge included.
    float Perimeter() const;
    // The unit vector from corner `i` to the next corner.
    Vectormath::Aos::Vector3 ToNext(unsigned int i) const;
    // Whether the inner angle at corner `i` exceeds 180 degrees, for a
    // counter-clockwise polygon; a straight corner is not reflex.
    bool Reflex(unsigned int i) const;

    unsigned int Next(unsigned int i) const { return i + 1 < size() ? i + 1 : 0; }
    unsigned int Prev(unsigned int i) const { return i > 0 ? i - 1 : size() - 1; }
};

// Whether `p` lies in the counter-clockwise triangle a, b, c, its edges
// included. A `p` on a corner is outside, so a duplicated corner never
// blocks an ear.
bool PointInside(const Vectormath::Aos::Vector3& p, const Vectormath::Aos::Vector3& a,
                 const Vectormath::Aos::Vector3& b, const Vectormath::Aos::Vector3& c);
// Whether `p` lies inside the polygon (its holes not counted): the triangle
// test for three corners, else the parity of the edges crossed by a segment
// from beyond the polygon's left side.
bool PointInside(const Poly2& polygon, const Vectormath::Aos::Vector3& p);

// Joins `hole` (oriented as `outline`) into `outline` through a bridge from
// the hole's rightmost corner: `out` gets one polygon without holes, with
// the hole's and the bridge corner written twice. Only its points are written.
void MergeHole(const Poly2& outline, const Poly2& hole, Poly2& out);
// `out` gets the polygon's points with all its holes merged in, the hole
// reaching furthest right first.
void MergeHoles(const Poly2& polygon, Poly2& out);
// Ear clipping of the polygon with its holes merged: `out` gets whole
// counter-clockwise triangles, three corners each. Corners that no ear can
// take (a polygon that is not simple) are left out.
void Triangulate(const Poly2& polygon, std::vector<Vectormath::Aos::Vector3>& out);

} // namespace qf::app
