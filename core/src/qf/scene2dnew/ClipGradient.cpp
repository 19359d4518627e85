// The three-way split of quads at a gradient's start and end lines.
#include "qf/scene2dnew/ClipGradient.h"

#include "qf/scene2dnew/SpriteGraphics.h"

namespace qf {

using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector4;

void ClipGradient::SetGradient(const Vector2& a, const Vector2& b)
{
    m_P0 = a;
    m_P1 = b;
    m_D = Vector2(a.getX() - b.getX(), a.getY() - b.getY());
    m_N = Vector2(a.getY() - b.getY(), b.getX() - a.getX());
}

void ClipGradient::Clip(const Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
                        SpriteGraphics& renderer) const
{
    // Coinciding points give no lines: every vertex would count as outside
    // every half-plane and the quad would vanish, while its colour (the
    // start colour) is well defined.
    if (m_D.getX() == 0.0f && m_D.getY() == 0.0f) {
        renderer.FillGradientClippedQuad(positions, texcoords0, texcoords1);
        return;
    }
    ClipPolygon& a = renderer.GetGradientScratch(0);
    ClipPolygon& b = renderer.GetGradientScratch(1);
    MakeClipQuad(positions, texcoords0, texcoords1, a);
    const Vector2 minusD(-m_D.getX(), -m_D.getY());

    ClipEdge(a, b, m_P0, minusD, m_N);
    OutputPolygon(b, renderer);
    ClipEdge(a, b, m_P1, m_D, m_N);
    OutputPolygon(b, renderer);
    ClipEdge(a, b, m_P0, m_D, m_N);
    ClipEdge(b, a, m_P1, minusD, m_N);
    OutputPolygon(a, renderer);
}

void ClipGradient::OutputPolygon(const ClipPolygon& polygon, SpriteGraphics& renderer) const
{
    ForEachClipFanQuad(polygon, [&renderer](const Vector4* p, const float* t0, const float* t1) {
        renderer.FillGradientClippedQuad(p, t0, t1);
    });
}

} // namespace qf
