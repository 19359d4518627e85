// UIOfferwallButton's construction from its layout entity.
#include "store/ui/UIOfferwallButton.h"

namespace qf::app {

UIOfferwallButton::UIOfferwallButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
}

UIOfferwallButton::~UIOfferwallButton() = default;

} // namespace qf::app
