// CompetitionStartDialog's construction from its layout entity.
#include "goals/ui/CompetitionStartDialog.h"

namespace qf::app {

CompetitionStartDialog::CompetitionStartDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CompetitionStartDialog::~CompetitionStartDialog() = default;

} // namespace qf::app
