// The social screens' notices take their place in the queue by kind,
// priority and flags: the photo dialog over the game, the party boat's
// notice over the application.
#include "social/ui/PartyBoatNotification.h"
#include "social/ui/ScreenshotDialog.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(SocialNotifications, EachNoticeHasItsKindPriorityAndFlags)
{
    struct Case {
        const char* name;
        std::shared_ptr<NotificationWidget> widget;
        NotificationType type;
        NotificationPriority priority;
        uint16_t flags;
    };
    const Case cases[] = {
        { "party boat", std::make_shared<PartyBoatNotification>(nullptr), 19, 1, 0x64 },
        { "screenshot", std::make_shared<ScreenshotDialog>(nullptr), 17, 0, 0x68 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->GetNotificationType(), c.type) << c.name;
        EXPECT_EQ(c.widget->GetPriority(), c.priority) << c.name;
        EXPECT_EQ(c.widget->GetFlags(), c.flags) << c.name;
    }
}

} // namespace
} // namespace qf::app
