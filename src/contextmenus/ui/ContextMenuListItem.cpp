// ContextMenuListItem's construction from its layout entity.
#include "contextmenus/ui/ContextMenuListItem.h"

namespace qf::app {

ContextMenuListItem::ContextMenuListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

ContextMenuListItem::~ContextMenuListItem() = default;

} // namespace qf::app
