// The base of drawable 2D leaves: a blending mode, and no drawing at all when
// the result would be invisible.
#pragma once

#include "qf/scene2dnew/Node.h"

namespace qf::scene2d_new {

class Primitive : public Node {
public:
    Primitive();
    // Takes the entity's blend mode.
    explicit Primitive(const std::shared_ptr<layouts::LayoutEntity>& entity);

    void DumpStack(log::LogBuffer& log, int depth) override;
    // False, with nothing pushed, for an alpha-blended primitive whose colour
    // has alpha 0; otherwise the node's begin, then the blending.
    bool BeginRender(SpriteGraphics& graphics) override;

    void SetBlending(int blending) { m_Blending = blending; }
    int GetBlending() const { return m_Blending; }

private:
    int m_Blending = 64;
};

} // namespace qf::scene2d_new
