// CompetitionCompleteDialog's construction from its layout entity.
#include "goals/ui/CompetitionCompleteDialog.h"

namespace qf::app {

CompetitionCompleteDialog::CompetitionCompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CompetitionCompleteDialog::~CompetitionCompleteDialog() = default;

} // namespace qf::app
