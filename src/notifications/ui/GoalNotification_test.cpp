// A goal notice leaves the screen on a tap, and the queue shows what waits.
#include "notifications/ui/GoalNotification.h"

#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationQueueTestSupport.h"
#include "qf/PointerEvent.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(GoalNotification, ATapClosesTheShownNoticeAndTheNextOneFollows)
{
    test::DirectorApplication application;
    NotificationDirector& director = *application.m_Director;
    const auto layer = std::make_shared<NotificationLayer>(application.m_Director, NOTIFICATION_FLAG_GAME_LAYER);
    layer->SetSize(400, 300);
    director.OnLayerActive(NOTIFICATION_FLAG_GAME_LAYER);
    const auto first = std::make_shared<GoalNotification>(nullptr);
    const auto next = std::make_shared<GoalNotification>(nullptr);
    for (const auto& notice : { first, next }) {
        notice->SetNotificationType(NOTIFICATION_GOAL);
        notice->SetFlags(0x68);
        director.AddNotification(notice);
    }
    director.CheckForNotification(layer.get());
    ASSERT_EQ(director.GetDisplayedNotification(), first);

    layer->OnEvent(PointerPressEvent(200.0f, 150.0f, 0));
    EXPECT_EQ(director.GetDisplayedNotification(), first) << "a press alone does nothing";
    layer->OnEvent(PointerReleaseEvent(200.0f, 150.0f, 0));
    EXPECT_FALSE(director.IsDisplayingNotification()) << "the tap closed it";
    director.CheckForNotification(layer.get());
    EXPECT_EQ(director.GetDisplayedNotification(), next);
}

} // namespace
} // namespace qf::app
