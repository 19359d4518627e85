// The axis-aligned clip region of the 2D renderer: the visible area of a
// layer, a scrolling list or a clipped widget, in layer coordinates.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/scene2dnew/IClipRegion.h"

namespace qf {

class ClipRectangle : public IClipRegion {
public:
    ClipRectangle() = default;
    explicit ClipRectangle(const BaseRectangle<float>& rectangle)
        : m_X(rectangle.x), m_Y(rectangle.y), m_Width(rectangle.width), m_Height(rectangle.height)
    {
    }

    // Interior: x <= px <= x + width and y <= py <= y + height, edges
    // included. Quads wholly inside pass unchanged, axis-aligned quads are
    // clamped, anything else is clipped as a polygon and emitted as a fan.
    bool Clip(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8], const float texcoords1[8],
              SpriteGraphics& renderer) override;

    BaseRectangle<float> GetRectangle() const { return {m_X, m_Y, m_Width, m_Height}; }

private:
    bool ClipAxisAligned(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8],
                         const float texcoords1[8], SpriteGraphics& renderer) const;
    bool ClipPolygonal(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8],
                       const float texcoords1[8], SpriteGraphics& renderer) const;

    float m_X = 0.0f;
    float m_Y = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
};

} // namespace qf
