// Currency3Panel's construction from its layout entity.
#include "store/ui/Currency3Panel.h"

namespace qf::app {

Currency3Panel::Currency3Panel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : AnimatingNumberPanel(entity)
{
}

Currency3Panel::~Currency3Panel() = default;

} // namespace qf::app
