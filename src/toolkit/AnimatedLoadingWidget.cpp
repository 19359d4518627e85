// Construction of the animated sign that something is loading.
#include "toolkit/AnimatedLoadingWidget.h"

namespace qf::app {

AnimatedLoadingWidget::AnimatedLoadingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

AnimatedLoadingWidget::~AnimatedLoadingWidget() = default;

} // namespace qf::app
