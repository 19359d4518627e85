// CupcakeButton's construction from its layout entity.
#include "worldview/ui/CupcakeButton.h"

namespace qf::app {

CupcakeButton::CupcakeButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

CupcakeButton::~CupcakeButton() = default;

} // namespace qf::app
