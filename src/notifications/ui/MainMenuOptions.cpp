// MainMenuOptions's construction from its layout entity.
#include "notifications/ui/MainMenuOptions.h"

namespace qf::app {

MainMenuOptions::MainMenuOptions(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : MenuWidget(entity)
{
}

MainMenuOptions::~MainMenuOptions() = default;

} // namespace qf::app
