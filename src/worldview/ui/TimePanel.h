// The HUD's clock: the game day's name and the game time in 12-hour form,
// written on each refresh event.
#pragma once

#include "toolkit/TextBox.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;

class TimePanel : public TextBox {
public:
    explicit TimePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TimePanel() override;

    // The text box's own handling first; a refresh event it did not consume
    // writes the clock.
    bool OnEvent(const Event& event) override;
    void Refresh(const RefreshEvent& event);

    // The clock's text for an absolute game time in minutes.
    static String ClockText(int32_t gameMinutes);

    // The developer tools show the UTC time of day instead.
    static bool s_DebugShowUTC;
};

} // namespace qf::app
