// Filled and outlined rectangle nodes.
#include "qf/scene2dnew/Rect.h"

#include "qf/scene2dnew/SpriteGraphics.h"

namespace qf::scene2d_new {

// Draws its box with one fill or outline call between BeginRender and EndRender. When the node is
// hidden or BeginRender refuses, it returns without EndRender, which may only follow a successful
// begin.
Rect::Rect(bool filled)
    : m_Filled(filled)
{
}

Rect::Rect(const std::shared_ptr<layouts::LayoutEntity>& entity)
    : Primitive(entity), m_Filled(true)
{
}

void Rect::OnDraw(SpriteGraphics& graphics)
{
    if (!m_Visible || !BeginRender(graphics))
        return;
    if (m_Filled)
        graphics.FillRect(m_Left, m_Top, m_Right, m_Bottom);
    else
        graphics.DrawRect(m_Left, m_Top, m_Right, m_Bottom);
    EndRender(graphics);
}

} // namespace qf::scene2d_new
