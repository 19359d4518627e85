// The node's part of drawing: its transform and colour around what it and
// its subtree draw.
#include "qf/scene2dnew/Node.h"

#include "qf/scene2dnew/SpriteGraphics.h"

namespace qf::scene2d_new {

bool Node::BeginRender(SpriteGraphics& graphics)
{
    if (HasFlag(FlagRenderSuppressed))
        return false;
    if (HasTransform())
        graphics.Push();
    graphics.PushColor();
    SetTransform(graphics);
    graphics.MultiplyColor(m_Color);
    return true;
}

void Node::SetTransform(SpriteGraphics& graphics)
{
    if (m_TranslationX != 0.0f || m_TranslationY != 0.0f)
        graphics.Translate(m_TranslationX, m_TranslationY, 0.0f);
    if (m_Rotation == 0.0f && m_ScaleX == 1.0f && m_ScaleY == 1.0f)
        return;
    // The drawing pivot uses whole-point half sizes so that images stay on
    // the pixel grid.
    const float halfWidth = static_cast<float>(static_cast<int>(m_Right - m_Left) / 2);
    const float halfHeight = static_cast<float>(static_cast<int>(m_Bottom - m_Top) / 2);
    graphics.Translate(m_Left + halfWidth, m_Top + halfHeight, 0.0f);
    if (m_Rotation != 0.0f)
        graphics.Rotate(-m_Rotation);
    if (m_ScaleX != 1.0f || m_ScaleY != 1.0f)
        graphics.Scale(m_ScaleX, m_ScaleY, 1.0f);
    graphics.Translate(-m_Left - halfWidth, -m_Top - halfHeight, 0.0f);
}

void Node::EndRender(SpriteGraphics& graphics)
{
    graphics.PopColor();
    if (HasTransform())
        graphics.Pop();
}

} // namespace qf::scene2d_new
