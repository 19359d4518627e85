// BatteryIndicator's construction from its layout entity.
#include "worldview/ui/BatteryIndicator.h"

namespace qf::app {

BatteryIndicator::BatteryIndicator(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

BatteryIndicator::~BatteryIndicator() = default;

} // namespace qf::app
