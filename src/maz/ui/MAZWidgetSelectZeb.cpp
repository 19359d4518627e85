// MAZWidgetSelectZeb's construction from its layout entity.
#include "maz/ui/MAZWidgetSelectZeb.h"

namespace qf::app {

MAZWidgetSelectZeb::MAZWidgetSelectZeb(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MAZWidgetSelectZeb::~MAZWidgetSelectZeb() = default;

} // namespace qf::app
