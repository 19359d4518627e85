// BabyConstructionDialog's construction from its layout entity.
#include "contextmenus/ui/BabyConstructionDialog.h"

namespace qf::app {

BabyConstructionDialog::BabyConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

BabyConstructionDialog::~BabyConstructionDialog() = default;

} // namespace qf::app
