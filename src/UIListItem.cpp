// Construction of an item of a list: a button that can be selected.
#include "UIListItem.h"

namespace qf::app {

UIListItem::UIListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : UIButton(entity)
{
}

UIListItem::~UIListItem() = default;

} // namespace qf::app
