// Plan polygons: corner tests, hole merging and ear clipping.
#include "house/gen/Poly2.h"

#include "house/gen/HGGeometry.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace qf::app {

using Vectormath::Aos::Vector3;

namespace {

// The point a hole's bridge ray heads for: far right of any plan.
const Vector3 kBridgeTarget(100000.0f, 0.0f, 0.0f);
// A ray that crosses this close to the hit edge's end corner bridges to that corner directly,
// without the search for a reflex corner in between.
constexpr float kBridgeSnap = 0.01f;

} // namespace

// Each edge is measured back from corner `i`, so `i` = 0 contributes the closing edge and an empty
// polygon sums to 0.
float Poly2::Perimeter() const
{
    float perimeter = 0.0f;
    for (unsigned int i = 0; i < size(); ++i)
        perimeter += Vectormath::Aos::length(m_Points[i] - m_Points[Prev(i)]);
    return perimeter;
}

Vector3 Poly2::ToNext(unsigned int i) const
{
    return Vectormath::Aos::normalize(m_Points[Next(i)] - m_Points[i]);
}

// The sign comes from the cross product of the directions to both neighbours. At (0, 0) of a unit
// square they are (1, 0) and (0, 1), giving -1, so convex; at (1, 1) of an L with neighbours (1,
// 2) and (2, 1) the result is +1, so reflex.
bool Poly2::Reflex(unsigned int i) const
{
    const Vector3 u = Vectormath::Aos::normalize(m_Points[Next(i)] - m_Points[i]);
    const Vector3 v = Vectormath::Aos::normalize(m_Points[Prev(i)] - m_Points[i]);
    return u.getY() * v.getX() - u.getX() * v.getY() > 0.0f;
}

// The point must lie left of or on each edge in turn, so the corners have to run
// counter-clockwise; a clockwise triangle rejects its own interior.
bool PointInside(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Vector3& start = *corners[k];
        const Vector3& end = *corners[(k + 1) % 3];
        const Vector3 e = Vectormath::Aos::normalize(end - start);
        const Vector3 d = Vectormath::Aos::normalize(p - start);
        // Written so that an undefined direction (p on the corner) fails.
        if (!(e.getX() * d.getY() - e.getY() * d.getX() >= 0.0f))
            return false;
    }
    return true;
}

bool PointInside(const Poly2& polygon, const Vector3& p)
{
    if (polygon.size() == 0)
        return false;
    if (polygon.size() == 3)
        return PointInside(p, polygon[0], polygon[1], polygon[2]);
    float minX = polygon[0].getX();
    for (unsigned int i = 1; i < polygon.size(); ++i)
        minX = std::min(minX, polygon[i].getX());
    // Starting 10 left of the leftmost corner puts the probe's start outside the polygon, and
    // starting 1 lower than `p` slants it, so it does not run along a horizontal edge.
    const Vector3 from(minX - 10.0f, p.getY() - 1.0f, 0.0f);
    unsigned int crossings = 0;
    for (unsigned int i = 0; i < polygon.size(); ++i) {
        float t = 0.0f;
        float u = 0.0f;
        if (HGSegmentSegmentIntersection(from, p, polygon[polygon.Prev(i)], polygon[i], t, u))
            ++crossings;
    }
    return crossings % 2 == 1;
}

void MergeHole(const Poly2& outline, const Poly2& hole, Poly2& out)
{
    if (outline.size() == 0 || hole.size() == 0) {
        out.m_Points = outline.m_Points;
        return;
    }
    // On equal x the first corner wins, because only a strictly larger x replaces it.
    unsigned int m = 0;
    for (unsigned int i = 1; i < hole.size(); ++i)
        if (hole[i].getX() > hole[m].getX())
            m = i;
    const Vector3 mPoint = hole[m];

    // The outline edge the ray from the hole's rightmost corner meets first.
    bool hit = false;
    float nearest = 0.0f;
    unsigned int v = 0;
    for (unsigned int i = 0; i < outline.size(); ++i) {
        float t = 0.0f;
        float u = 0.0f;
        if (HGSegmentSegmentIntersection(mPoint, kBridgeTarget, outline[outline.Prev(i)], outline[i], t, u) &&
            (!hit || t < nearest)) {
            // `t` measures along the ray, so the smallest one is the nearest edge; `v` records
            // that edge's end corner, and its start is `Prev(v)`.
            hit = true;
            nearest = t;
            v = i;
        }
    }

    // A hole outside its outline meets no edge: it bridges to corner 0.
    unsigned int bridge = v;
    if (hit) {
        const Vector3 crossing = mPoint + (kBridgeTarget - mPoint) * nearest;
        if (!(Vectormath::Aos::length(crossing - outline[v]) < kBridgeSnap)) {
            // The edge's end may be hidden behind a reflex corner: take the
            // nearest reflex corner inside the triangle the ray, the edge
            // and the end span.
            const unsigned int start = outline.Prev(v);
            float best = std::numeric_limits<float>::infinity();
            for (unsigned int j = 0; j < outline.size(); ++j) {
                if (j == v || j == start || !outline.Reflex(j) ||
                    !PointInside(outline[j], mPoint, outline[start], outline[v]))
                    continue;
                const float distance = Vectormath::Aos::length(outline[j] - mPoint);
                if (distance < best) {
                    best = distance;
                    bridge = j;
                }
            }
        }
    }

    std::vector<Vector3> points;
    points.reserve(static_cast<std::size_t>(hole.size()) + outline.size() + 2);
    // The hole is walked backwards, from `m` down to 0 and then from the last corner down to `m`.
    // Reversing it keeps the polygon's interior on the same side along the hole as along the
    // outline.
    for (unsigned int i = m + 1; i-- > 0;)
        points.push_back(hole[i]);
    for (unsigned int i = hole.size(); i-- > m;)
        points.push_back(hole[i]);
    // The outline follows from the bridge corner round to the bridge corner again, which closes
    // the cut. With four corners and bridge 2 the order is 2, 3, 0, 1, 2.
    for (unsigned int i = bridge; i < outline.size(); ++i)
        points.push_back(outline[i]);
    for (unsigned int i = 0; i <= bridge; ++i)
        points.push_back(outline[i]);
    out.m_Points = std::move(points);
}

// Bridges run to the right, so the rightmost hole has to be part of the outline before a hole to
// its left is joined; otherwise the left hole's bridge could cut through it.
void MergeHoles(const Poly2& polygon, Poly2& out)
{
    Poly2 merged;
    merged.m_Points = polygon.m_Points;
    std::vector<const Poly2*> pending;
    for (const Poly2& hole : polygon.m_Holes)
        pending.push_back(&hole);
    while (!pending.empty()) {
        // Index 0 stands when the remaining holes have no corners; `MergeHole` then copies the
        // outline unchanged and the hole is still removed, so the loop ends.
        std::size_t chosen = 0;
        float furthest = -std::numeric_limits<float>::infinity();
        for (std::size_t h = 0; h < pending.size(); ++h)
            for (const Vector3& corner : pending[h]->m_Points)
                if (corner.getX() > furthest) {
                    furthest = corner.getX();
                    chosen = h;
                }
        Poly2 next;
        MergeHole(merged, *pending[chosen], next);
        merged.m_Points = std::move(next.m_Points);
        pending[chosen] = pending.back();
        pending.pop_back();
    }
    out.m_Points = std::move(merged.m_Points);
}

void Triangulate(const Poly2& polygon, std::vector<Vector3>& out)
{
    Poly2 work;
    MergeHoles(polygon, work);
    out.clear();
    if (work.size() < 3)
        return;
    // A simple polygon of n corners gives n - 2 triangles, hence 3n - 6 points: 10 merged corners
    // give 24.
    out.reserve(3 * static_cast<std::size_t>(work.size()) - 6);

    // Each round clips the first ear found and removes its corner, then searches again from corner
    // 0, since a removal changes the angles at both neighbours.
    while (work.size() >= 4) {
        bool clipped = false;
        for (unsigned int i = 0; i < work.size() && !clipped; ++i) {
            if (work.Reflex(i))
                continue;
            const unsigned int p = work.Prev(i);
            const unsigned int q = work.Next(i);
            bool ear = true;
            // Only reflex corners are tested, because if any corner lies inside the candidate
            // triangle, a reflex one does too. The triangle is passed as corner, next, previous,
            // which is counter-clockwise at a convex corner.
            for (unsigned int j = 0; j < work.size() && ear; ++j)
                if (j != i && j != p && j != q && work.Reflex(j) && PointInside(work[j], work[i], work[q], work[p]))
                    ear = false;
            if (!ear)
                continue;
            out.push_back(work[p]);
            out.push_back(work[i]);
            out.push_back(work[q]);
            work.m_Points.erase(work.m_Points.begin() + i);
            clipped = true;
        }
        // Without an ear the corner list would stay the same, and the loop would never end.
        if (!clipped)
            break;
    }
    // Whole triangles only: corners that no ear took are not drawable.
    if (work.size() == 3)
        out.insert(out.end(), work.m_Points.begin(), work.m_Points.end());
}

} // namespace qf::app
