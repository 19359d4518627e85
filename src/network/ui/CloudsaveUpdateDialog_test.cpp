// The cloud save's one-time notice: its kind, priority and flags, and once
// "BTN_CONTINUE" has closed it, it is never queued again, also after the
// game has been saved and opened again.
#include "network/ui/CloudsaveUpdateDialog.h"

#include "CloudSaveTestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using test::CloudSaveScreensTest;

TEST_F(CloudSaveScreensTest, TheUpdateNoticeShowsOncePerSaveAlsoAfterARestart)
{
    InstallCloudsaveUpdateDialogBuilder();
    NotificationDirector& director = *m_Application.m_Director;
    m_Save->GetRoot().Unset("online_data");
    ASSERT_TRUE(m_Save->ShouldShowCloudsaveUpdateDialog());
    director.AddCloudsaveUpdateDialog();
    ASSERT_EQ(director.GetQueuedNotifications().size(), 1u);
    const auto notice = std::dynamic_pointer_cast<CloudsaveUpdateDialog>(director.GetQueuedNotifications().front());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(int(notice->GetNotificationType()), 16);
    EXPECT_EQ(int(notice->GetPriority()), 0);
    EXPECT_EQ(notice->GetFlags(), 0x48u);

    const std::shared_ptr<UIButton> continueButton = notice->GetCastNodeNoCreate<UIButton>(CString("BTN_CONTINUE"));
    ASSERT_NE(continueButton, nullptr);
    notice->SetTransitionState(NotificationWidget::TRANSITION_STATE_SHOWN);
    continueButton->OnClick();
    EXPECT_TRUE(notice->IsClosing());
    // The director's removal of the closed notice.
    notice->OnNotificationRemoved();
    EXPECT_FALSE(m_Save->ShouldShowCloudsaveUpdateDialog());
    director.RemoveAllNotifications();
    director.AddCloudsaveUpdateDialog();
    EXPECT_TRUE(director.GetQueuedNotifications().empty());

    // The game saved and opened again.
    ASSERT_TRUE(m_Save->Save());
    m_Save = LoadOne();
    ASSERT_NE(m_Save, nullptr);
    m_Engine.SetSaveGame(m_Save);
    EXPECT_FALSE(m_Save->ShouldShowCloudsaveUpdateDialog());
    director.AddCloudsaveUpdateDialog();
    EXPECT_TRUE(director.GetQueuedNotifications().empty());
    NotificationDirector::InstallCloudsaveUpdateDialogBuilder({});
}

} // namespace
} // namespace qf::app
