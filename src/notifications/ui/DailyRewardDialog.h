// DailyRewardDialog: the daily reward found in the mailbox. It shows the
// waiting Zebcoins and pays them when the queue takes it off the screen (the
// save clears the reward, so a later removal pays nothing more), then
// schedules the next reward's notice and completes the mail goals.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TextBox;

class DailyRewardDialog : public NotificationWidget {
public:
    explicit DailyRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~DailyRewardDialog() override;

    // Keeps the reward text; the continue button closes the dialog.
    void AppendChild(const NodePtr& child) override;
    // Plays "START" and shows the save's waiting reward.
    void Setup();
    // Pays the reward, schedules the next one's notice and completes the
    // mail goals.
    void OnNotificationRemoved() override;

    // The local notice of the next daily reward, which the game's alarms
    // (above this target) schedule; installed at start-up, else none.
    static void InstallDailyRewardAlarm(CString (*create)());

private:
    std::shared_ptr<TextBox> m_RewardText;
};

} // namespace qf::app
