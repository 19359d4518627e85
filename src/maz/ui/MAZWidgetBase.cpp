// MAZWidgetBase's construction from its layout entity.
#include "maz/ui/MAZWidgetBase.h"

namespace qf::app {

MAZWidgetBase::MAZWidgetBase(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MAZWidgetBase::~MAZWidgetBase() = default;

} // namespace qf::app
