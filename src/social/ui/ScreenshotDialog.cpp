// ScreenshotDialog's construction from its layout entity.
#include "social/ui/ScreenshotDialog.h"

namespace qf::app {

ScreenshotDialog::ScreenshotDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity)
{
}

ScreenshotDialog::~ScreenshotDialog() = default;

} // namespace qf::app
