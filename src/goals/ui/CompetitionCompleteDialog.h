// The result of a competition: the place with its medal, the rewards paid
// and the offer to share the result.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

struct CompetitionResult;

class CompetitionCompleteDialog : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 36;
    static constexpr NotificationPriority kNotificationPriority = 2;
    static constexpr uint16_t kNotificationFlags = 0x168;
    static constexpr const char* kLayout = "_world_competition_complete_screen";

    explicit CompetitionCompleteDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CompetitionCompleteDialog() override;

    // Fills the dialog for the place (0 is first) in the competition; a
    // competition the definitions lack leaves only the continue button.
    virtual void Setup(const CompetitionResult& result);
};

} // namespace qf::app
