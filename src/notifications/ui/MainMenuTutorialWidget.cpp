// MainMenuTutorialWidget's construction from its layout entity.
#include "notifications/ui/MainMenuTutorialWidget.h"

namespace qf::app {

MainMenuTutorialWidget::MainMenuTutorialWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuTutorialWidget::~MainMenuTutorialWidget() = default;

} // namespace qf::app
