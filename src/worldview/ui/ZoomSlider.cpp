// ZoomSlider's construction from its layout entity.
#include "worldview/ui/ZoomSlider.h"

namespace qf::app {

ZoomSlider::ZoomSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ZoomSlider::~ZoomSlider() = default;

} // namespace qf::app
