// CareerChallengeDialog: a dialog of the notification queue, from the goals,
// live events and hobbies. So far only what layouts need of it: it is made
// from its layout entity; its subsystem fills it in.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CareerChallengeDialog : public NotificationWidget {
public:
    explicit CareerChallengeDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerChallengeDialog() override;
};

} // namespace qf::app
