// Splits quads at the two lines where a linear colour gradient starts and
// stops, so that per-vertex colours reproduce a gradient clamped beyond its
// end points.
#pragma once

#include "qf/scene2dnew/ClipPolygon.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector4.h"

namespace qf {

class SpriteGraphics;

class ClipGradient {
public:
    // The gradient runs from `a` to `b` in layer coordinates.
    void SetGradient(const Vectormath::Aos::Vector2& a, const Vectormath::Aos::Vector2& b);

    // Emits, through the renderer's FillGradientClippedQuad, the part of the
    // quad before the start line, the part beyond the end line, then the
    // part between them, each as a fan of quads. A gradient whose points
    // coincide has no lines to cut at: the quad passes whole.
    void Clip(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
              SpriteGraphics& renderer) const;
    // Emits a convex polygon of at least 3 vertices as a fan of quads.
    void OutputPolygon(const ClipPolygon& polygon, SpriteGraphics& renderer) const;

    Vectormath::Aos::Vector2 GetStart() const { return m_P0; }
    Vectormath::Aos::Vector2 GetEnd() const { return m_P1; }

private:
    Vectormath::Aos::Vector2 m_P0;
    Vectormath::Aos::Vector2 m_P1;
    // p0 - p1, and the direction of the lines across the axis.
    Vectormath::Aos::Vector2 m_D;
    Vectormath::Aos::Vector2 m_N;
};

} // namespace qf
