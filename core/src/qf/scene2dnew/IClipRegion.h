// The interface of a region that cuts the sprite renderer's quads down to
// what lies inside it, handing the surviving pieces back to the renderer.
#pragma once

#include "vectormath/Vector4.h"

namespace qf {

class SpriteGraphics;

class IClipRegion {
public:
    // One corner of a polygon being clipped: position and both sets of
    // texture coordinates, all interpolated together.
    struct Vertex {
        float m_X = 0.0f;
        float m_Y = 0.0f;
        float m_Z = 0.0f;
        float m_W = 0.0f;
        float m_U0 = 0.0f;
        float m_V0 = 0.0f;
        float m_U1 = 0.0f;
        float m_V1 = 0.0f;
    };

    virtual ~IClipRegion() = default;

    // Emits the parts of the quad (transformed positions in the renderer's
    // vertex order, two sets of texture coordinates) that lie inside the
    // region through the renderer's FillClippedQuad. True when anything was
    // emitted.
    virtual bool Clip(const Vectormath::Aos::Vector4 positions[4], const float texcoords0[8],
                      const float texcoords1[8], SpriteGraphics& renderer) = 0;

protected:
    IClipRegion() = default;
    IClipRegion(const IClipRegion&) = default;
    IClipRegion& operator=(const IClipRegion&) = default;
};

} // namespace qf
