// Drawable leaves: skipping invisible draws and setting the blending.
#include "qf/scene2dnew/Primitive.h"

#include "qf/LogBuffer.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <cstdio>

namespace qf::scene2d_new {

// Gives drawable leaves a blending mode, taken from their layout entity when there is one, and a
// begin step that can refuse the draw. The blending is set last, once the node's own begin has
// succeeded, so a subclass issues its drawing calls only after BeginRender returns true.
Primitive::Primitive() = default;

Primitive::Primitive(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Node(entity)
{
    if (entity)
        m_Blending = entity->GetBlendMode();
}

bool Primitive::BeginRender(SpriteGraphics& graphics)
{
    const bool alphaBlended = m_Blending == SpriteGraphics::kBlendingAlpha ||
                              m_Blending == SpriteGraphics::kBlendingAlphaAdd ||
                              m_Blending == SpriteGraphics::kBlendingPremultiplied;
    // Tested before the node's begin, so returning here leaves the caller nothing to undo with
    // EndRender.
    if (alphaBlended && m_Color.m_A == 0)
        return false;
    if (!Node::BeginRender(graphics))
        return false;
    graphics.SetBlending(m_Blending);
    return true;
}

void Primitive::DumpStack(log::LogBuffer& log, int depth)
{
    char line[200];
    std::snprintf(line, sizeof line, "%*s- Primitive 0x%08x (%s) [(%f, %f)-(%f, %f)]", depth, "",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)),
                  m_Entity ? m_Entity->GetIdentifier().c_str() : "non-layout", m_Left, m_Top, m_Right, m_Bottom);
    log(line);
}

} // namespace qf::scene2d_new
