// ZebSelectList's construction from its layout entity.
#include "store/ui/ZebSelectList.h"

namespace qf::app {

ZebSelectList::ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ZebSelectList::~ZebSelectList() = default;

} // namespace qf::app
