// The appearance lists' colour swatch.
#include "maz/ui/MAZListItemColor.h"

#include "qf/scene2dnew/Node.h"

namespace qf::app {

// OnUpdate and UpdateAnimation let the base class act first and then call Tint, so the swatch's
// colour is written last, over whatever the base did to the children.
MAZListItemColor::MAZListItemColor(const Symbol& identifier,
                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MAZListItemColor::~MAZListItemColor() = default;

void MAZListItemColor::OnUpdate(const Timestep& timestep)
{
    UIListItem::OnUpdate(timestep);
    Tint();
}

void MAZListItemColor::UpdateAnimation(int state)
{
    UIListItem::UpdateAnimation(state);
    Tint();
}

void MAZListItemColor::SetColor(const Color& color)
{
    m_Color = color;
    Tint();
}

void MAZListItemColor::Tint()
{
    const qf::Symbol tinted("COLOR");
    for (const NodePtr& child : GetChildren()) {
        if (!child || child->GetIdentifier() != tinted)
            continue;
        const Color own = child->GetColor();
        // Only red, green and blue come from the swatch: (200, 150, 100, 255) over a child with
        // alpha 128 gives (200, 150, 100, 128).
        child->SetColor(Color(m_Color.m_R, m_Color.m_G, m_Color.m_B, own.m_A));
    }
}

} // namespace qf::app
