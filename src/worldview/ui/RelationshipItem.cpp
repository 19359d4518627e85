// RelationshipItem's construction from its layout entity.
#include "worldview/ui/RelationshipItem.h"

namespace qf::app {

RelationshipItem::RelationshipItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

RelationshipItem::~RelationshipItem() = default;

} // namespace qf::app
