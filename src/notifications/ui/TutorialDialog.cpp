// TutorialDialog's construction from its layout entity.
#include "notifications/ui/TutorialDialog.h"

namespace qf::app {

TutorialDialog::TutorialDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

TutorialDialog::~TutorialDialog() = default;

} // namespace qf::app
