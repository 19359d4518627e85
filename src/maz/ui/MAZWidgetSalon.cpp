// MAZWidgetSalon's construction from its layout entity.
#include "maz/ui/MAZWidgetSalon.h"

namespace qf::app {

MAZWidgetSalon::MAZWidgetSalon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MAZWidgetBase(entity)
{
}

MAZWidgetSalon::~MAZWidgetSalon() = default;

} // namespace qf::app
