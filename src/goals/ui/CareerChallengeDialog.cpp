// CareerChallengeDialog's construction from its layout entity.
#include "goals/ui/CareerChallengeDialog.h"

namespace qf::app {

CareerChallengeDialog::CareerChallengeDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CareerChallengeDialog::~CareerChallengeDialog() = default;

} // namespace qf::app
