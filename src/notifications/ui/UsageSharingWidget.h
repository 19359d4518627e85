// The pause menu's usage-sharing page: whether the game shares how it is
// used, and the two buttons that switch it; the current choice shows as the
// active, unpressable button.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class UsageSharingWidget : public MenuWidget {
public:
    explicit UsageSharingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UsageSharingWidget() override;

    bool OnEvent(const Event& event) override;
    // Enables exactly the button that changes the switch.
    void OnUpdate(const Timestep& timestep) override;

    // Binds the buttons ("BTN_BACK" → `back`), logs the page's opening and
    // shows the switch.
    void Setup(ButtonMethod back);
    // "TEXT_ENABLED" or "TEXT_DISABLED" by the switch; "TEXT_UNKNOWN" hidden.
    void RefreshWidget();
    void EnableTelemetry(bool enabled);
};

} // namespace qf::app
