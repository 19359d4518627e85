// Portrait's construction from its layout entity.
#include "worldview/ui/Portrait.h"

namespace qf::app {

Portrait::Portrait(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

Portrait::~Portrait() = default;

} // namespace qf::app
