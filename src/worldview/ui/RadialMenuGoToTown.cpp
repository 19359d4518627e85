// RadialMenuGoToTown's construction from its layout entity.
#include "worldview/ui/RadialMenuGoToTown.h"

namespace qf::app {

RadialMenuGoToTown::RadialMenuGoToTown(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

RadialMenuGoToTown::~RadialMenuGoToTown() = default;

} // namespace qf::app
