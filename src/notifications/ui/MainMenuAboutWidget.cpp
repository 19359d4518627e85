// MainMenuAboutWidget's construction from its layout entity.
#include "notifications/ui/MainMenuAboutWidget.h"

namespace qf::app {

MainMenuAboutWidget::MainMenuAboutWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuAboutWidget::~MainMenuAboutWidget() = default;

} // namespace qf::app
