// The venue while the entrant competes: who competes, the rewards per place
// and how long is left; it closes itself when the time runs out.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CompetitionInProgressDialog : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 35;
    static constexpr NotificationPriority kNotificationPriority = 2;
    static constexpr uint16_t kNotificationFlags = 0x168;
    static constexpr const char* kLayout = "_world_competing_now_screen";

    explicit CompetitionInProgressDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CompetitionInProgressDialog() override;

    // Fills the dialog from the competition of the id and the saved entrant.
    virtual void Setup(const Symbol& competition);
    // "TIMER" shows the time left; none left closes the dialog.
    void UpdateTimer();
    void OnClickedPortrait() { CloseNotification(); }
    void OnUpdate(const Timestep& timestep) override;
};

} // namespace qf::app
