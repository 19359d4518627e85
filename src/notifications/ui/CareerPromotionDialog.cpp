// CareerPromotionDialog's construction from its layout entity.
#include "notifications/ui/CareerPromotionDialog.h"

namespace qf::app {

CareerPromotionDialog::CareerPromotionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

CareerPromotionDialog::~CareerPromotionDialog() = default;

} // namespace qf::app
