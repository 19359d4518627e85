// Construction of a widget that plays one clip of its layout.
#include "toolkit/LayoutWidgetSingleAnimation.h"

namespace qf::app {

LayoutWidgetSingleAnimation::LayoutWidgetSingleAnimation(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

LayoutWidgetSingleAnimation::~LayoutWidgetSingleAnimation() = default;

} // namespace qf::app
