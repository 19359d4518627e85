// The account menu holds back every notification below the top priority while
// it is in the layer stack.
#include "network/ui/AccountManagerLayer.h"

#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "notifications/ui/NotificationWidget.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(AccountManagerLayer, OnlyTopNotificationsShowWhileItIsInTheStack)
{
    test::DirectorApplication application;
    NotificationDirector& director = *application.m_Director;
    LayerStack stack;
    auto notices = std::make_shared<NotificationLayer>(application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
    stack.Push(notices);
    const auto box = std::make_shared<NotificationWidget>(nullptr, NOTIFICATION_MESSAGE_BOX,
                                                          NOTIFICATION_PRIORITY_NORMAL, 0x55);
    director.AddNotification(box);
    director.CheckForNotification(notices.get());
    ASSERT_EQ(director.GetDisplayedNotification(), box);

    auto account = std::make_shared<AccountManagerLayer>();
    stack.Push(account);
    EXPECT_EQ(director.GetMinimumPriority(), NOTIFICATION_PRIORITY_TOP);
    EXPECT_FALSE(director.IsDisplayingNotification()) << "the pre-empting box goes back";
    director.CheckForNotification(notices.get());
    EXPECT_FALSE(director.IsDisplayingNotification());

    stack.Remove(account);
    EXPECT_EQ(director.GetMinimumPriority(), NOTIFICATION_PRIORITY_LOW);
    director.CheckForNotification(notices.get());
    EXPECT_EQ(director.GetDisplayedNotification(), box);
}

} // namespace
} // namespace qf::app
