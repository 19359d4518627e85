// The school event's challenge: the progress of the household's best student
// and the time left until the event's timer ends.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;

class CareerChallengeDialog : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 20;
    static constexpr NotificationPriority kNotificationPriority = 2;
    static constexpr uint16_t kNotificationFlags = 0x168;
    static constexpr const char* kLayout = "hud_event_education_challenge";
    static constexpr const char* kTexturePack = "/published/texturepacks_ui/events_special.m3g";

    explicit CareerChallengeDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerChallengeDialog() override;

    // The controllable student in the scene with the highest school level,
    // the first of them on a tie; null without one.
    static IZebObject* PickAppropriateZeb();
    // The time left as the dialog shows it: nothing left (or a timer that
    // never ends) reads as 0, never as a negative time.
    static String TimeLeftText(int64_t endSeconds, int64_t nowSeconds);

    virtual void Setup();
    // Shows the time left on the event's timer.
    void OnUpdate(const Timestep& timestep) override;

private:
    std::shared_ptr<scene2d_new::Text> m_Timer;
};

} // namespace qf::app
