// OptionSlider's construction from its layout entity.
#include "notifications/ui/OptionSlider.h"

namespace qf::app {

OptionSlider::OptionSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

OptionSlider::~OptionSlider() = default;

} // namespace qf::app
