// HUDZebTrackerExpander's construction from its layout entity.
#include "worldview/ui/HUDZebTrackerExpander.h"

namespace qf::app {

HUDZebTrackerExpander::HUDZebTrackerExpander(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ExpandablePanel(entity)
{
}

HUDZebTrackerExpander::~HUDZebTrackerExpander() = default;

} // namespace qf::app
