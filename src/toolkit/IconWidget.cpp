// The icon widget's sprites.
#include "toolkit/IconWidget.h"

#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/Sprite.h"

#include <cstring>

namespace qf::app {

// Picks two sprites out of the node-add events that reach the widget and keeps them for its
// subclasses. The base sees each event afterwards and its answer decides whether the event is
// consumed.
IconWidget::IconWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

IconWidget::~IconWidget() = default;

bool IconWidget::OnEvent(const Event& event)
{
    if (event.m_Type == EventNodeAdd)
        OnNodeAddEvent(event);
    return LayoutWidget::OnEvent(event);
}

bool IconWidget::OnNodeAddEvent(const Event& event)
{
    const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
    if (!added.m_Node)
        return false;
    const char* name = added.m_Node->GetIdentifier().c_str();
    if (std::strcmp(name, "ICON") == 0) {
        // The cast gives empty for an ICON node that is not a sprite, which also replaces a sprite
        // kept earlier.
        m_Icon = std::dynamic_pointer_cast<scene2d_new::Sprite>(added.m_Node);
        if (m_Icon)
            m_Icon->SetVisible(false);
    } else if (std::strcmp(name, "NULL_ICON") == 0) {
        m_NullIcon = std::dynamic_pointer_cast<scene2d_new::Sprite>(added.m_Node);
    }
    return false;
}

} // namespace qf::app
