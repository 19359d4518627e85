// OptionList's construction from its layout entity.
#include "notifications/ui/OptionList.h"

namespace qf::app {

OptionList::OptionList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

OptionList::~OptionList() = default;

} // namespace qf::app
