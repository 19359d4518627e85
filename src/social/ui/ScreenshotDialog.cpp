// ScreenshotDialog's kind, priority and flags: over the game's layer, full
// screen, with the HUD hidden.
#include "social/ui/ScreenshotDialog.h"

namespace qf::app {

ScreenshotDialog::ScreenshotDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_SCREENSHOT, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD)
{
}

ScreenshotDialog::~ScreenshotDialog() = default;

void ScreenshotDialog::Setup()
{
}

} // namespace qf::app
