// CompetitionInProgressDialog's construction from its layout entity.
#include "goals/ui/CompetitionInProgressDialog.h"

namespace qf::app {

CompetitionInProgressDialog::CompetitionInProgressDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CompetitionInProgressDialog::~CompetitionInProgressDialog() = default;

} // namespace qf::app
