// BabyProgressDialog's construction from its layout entity.
#include "contextmenus/ui/BabyProgressDialog.h"

namespace qf::app {

BabyProgressDialog::BabyProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

BabyProgressDialog::~BabyProgressDialog() = default;

} // namespace qf::app
