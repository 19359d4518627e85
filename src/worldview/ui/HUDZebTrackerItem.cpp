// HUDZebTrackerItem's construction from its layout entity.
#include "worldview/ui/HUDZebTrackerItem.h"

namespace qf::app {

HUDZebTrackerItem::HUDZebTrackerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

HUDZebTrackerItem::~HUDZebTrackerItem() = default;

} // namespace qf::app
