// Interpolation, quad set-up and the half-plane pass of the clip regions.
#include "qf/scene2dnew/ClipPolygon.h"

namespace qf {

IClipRegion::Vertex InterpolateClipVertex(const IClipRegion::Vertex& a, const IClipRegion::Vertex& b, float t)
{
    auto lerp = [t](float from, float to) { return from + t * (to - from); };
    return {lerp(a.m_X, b.m_X),   lerp(a.m_Y, b.m_Y),   lerp(a.m_Z, b.m_Z),   lerp(a.m_W, b.m_W),
            lerp(a.m_U0, b.m_U0), lerp(a.m_V0, b.m_V0), lerp(a.m_U1, b.m_U1), lerp(a.m_V1, b.m_V1)};
}

void MakeClipQuad(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                  ClipPolygon& out)
{
    out.clear();
    for (int i = 0; i < 4; ++i) {
        out.push_back({positions[i].getX(), positions[i].getY(), positions[i].getZ(), positions[i].getW(),
                       texcoords0[2 * i], texcoords0[2 * i + 1], texcoords1[2 * i], texcoords1[2 * i + 1]});
    }
}

void ClipEdge(const ClipPolygon& input, ClipPolygon& output, const Vectormath::Aos::Vector2& point,
              const Vectormath::Aos::Vector2& normal, const Vectormath::Aos::Vector2& direction)
{
    const float px = point.getX();
    const float py = point.getY();
    const float nx = normal.getX();
    const float ny = normal.getY();
    const float dx = direction.getX();
    const float dy = direction.getY();
    auto inside = [&](const IClipRegion::Vertex& v) { return (v.m_X - px) * nx + (v.m_Y - py) * ny < 0.0f; };
    // Only called for an edge with one end on each side, so the edge is not
    // parallel to the line and the divisor is not 0.
    auto cross = [&](const IClipRegion::Vertex& from, const IClipRegion::Vertex& to) {
        const float numerator = (px - from.m_X) * dy - (py - from.m_Y) * dx;
        const float denominator = (to.m_X - from.m_X) * dy - (to.m_Y - from.m_Y) * dx;
        return InterpolateClipVertex(from, to, numerator / denominator);
    };
    ClipPolygonPass(input, output, inside, cross);
}

} // namespace qf
