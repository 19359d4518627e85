// The one start of the first clip.
#include "toolkit/LayoutWidgetSingleAnimation.h"

#include "qf/scene2dnew/LayoutEntity.h"

namespace qf::app {

LayoutWidgetSingleAnimation::LayoutWidgetSingleAnimation(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

LayoutWidgetSingleAnimation::~LayoutWidgetSingleAnimation() = default;

void LayoutWidgetSingleAnimation::OnUpdate(const Timestep& timestep)
{
    LayoutWidget::OnUpdate(timestep);
    if (m_Started)
        return;
    // Tried once, whether or not the layout has a clip.
    m_Started = true;
    const auto* entity = dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(GetLayoutEntity().get());
    if (entity != nullptr && !entity->GetChildClips().empty())
        SetAnimation(entity->GetChildClips().front().m_Name, 0.0f, false, 1.0f);
}

} // namespace qf::app
