// Local notifications over the machine's file-backed scheduler: staging,
// replacement, cancelling, badge counting in fire-date order and delivery
// with a chosen clock.
#include "qf/LocalNotification.h"

#include "platform/linux/LocalNotificationScheduler.h"
#include "qf/IPlatformDelegate.h"
#include "qf/Platform.h"

#include "NullPlatformDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qf::LocalNotification;
using qf::LocalNotificationScheduler;
using VN::StdC::DateTime;

class NotificationDelegate : public zt::NullPlatformDelegate {
public:
    void OnLocalNotificationReceived(const qf::CString& name) override { m_Received.push_back(name.c_str()); }

    std::vector<std::string> m_Received;
};

// Each test starts with nothing scheduled, nothing pending and a clear icon.
class LocalNotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        Scheduler().SetIconBadgeNumber(0);
    }

    static LocalNotificationScheduler& Scheduler() { return LocalNotificationScheduler::Get(); }

    static void Schedule(const char* name, int64_t fireDate, int32_t increment)
    {
        LocalNotification::ScheduleNotification(name, DateTime(fireDate), L"body", L"", "", increment);
    }

    // The system's list as (name, badge) in its order.
    static std::vector<std::pair<std::string, int32_t>> System()
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const qf::LocalNotificationRecord& n : Scheduler().GetScheduled())
            out.emplace_back(n.GetName().c_str(), n.m_BadgeNumber);
        return out;
    }

    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (const qf::CString& name : LocalNotification::GetScheduledNotifications())
            out.push_back(name.c_str());
        return out;
    }
};

TEST_F(LocalNotificationTest, FlushCountsBadgesInFireDateOrderFromTheIconBadge)
{
    struct Entry {
        const char* name;
        int64_t fireDate;
        int32_t increment;
    };
    struct Case {
        int32_t iconBadge;
        std::vector<Entry> scheduled;
        std::vector<std::pair<std::string, int32_t>> expected;
    };
    const Case cases[] = {
        {0, {{"A", 1000, 1}, {"B", 900, 1}, {"C", 1100, 0}}, {{"B", 1}, {"A", 2}, {"C", 2}}},
        {3, {{"late", 2000, 1}, {"early", 1000, 1}}, {{"early", 4}, {"late", 5}}},
        {0, {{"same1", 500, 2}, {"same2", 500, 3}}, {{"same1", 2}, {"same2", 5}}},
        {1, {{"minus", 100, -2}}, {{"minus", -1}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Scheduler().SetIconBadgeNumber(c.iconBadge);
        for (const Entry& e : c.scheduled)
            Schedule(e.name, e.fireDate, e.increment);
        EXPECT_TRUE(System().empty()) << "nothing reaches the system before the flush";
        LocalNotification::Flush();
        EXPECT_EQ(System(), c.expected) << c.scheduled.front().name;
    }
}

TEST_F(LocalNotificationTest, AScheduleReplacesItsNameAndPendingNamesAreListed)
{
    Schedule("kept", 50, 1);
    LocalNotification::Flush();
    Schedule("x", 100, 1);
    LocalNotification::ScheduleNotification("x", DateTime(200), L"second", L"Open", "bell.caf", 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "x"}));
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"kept", 1}}));

    LocalNotification::Flush();
    std::vector<qf::LocalNotificationRecord> system = Scheduler().GetScheduled();
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[1].m_FireDate.GetSeconds(), 200);
    EXPECT_EQ(system[1].m_AlertBody, qf::String(L"second"));
    EXPECT_EQ(system[1].m_AlertAction, qf::String(L"Open"));
    EXPECT_EQ(system[1].m_SoundName, qf::CString("bell.caf"));
    EXPECT_EQ(system[0].m_SoundName, qf::CString("default"));
}

TEST_F(LocalNotificationTest, CancellingStagesOnlyNamesTheSystemKnows)
{
    Schedule("a", 100, 1);
    Schedule("b", 200, 1);
    LocalNotification::Flush();

    // A cancel for an unknown name stages nothing, so a badge update still
    // reschedules from the icon badge.
    LocalNotification::CancelScheduledNotification("nope");
    Scheduler().SetIconBadgeNumber(5);
    qf::UpdateLocalNotificationBadgeCounters();
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"a", 6}, {"b", 7}}));

    // A known name is staged; a badge update waits for the flush.
    LocalNotification::CancelScheduledNotification("a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    Scheduler().SetIconBadgeNumber(0);
    qf::UpdateLocalNotificationBadgeCounters();
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"a", 6}, {"b", 7}}));
    LocalNotification::Flush();
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"b", 1}}));

    LocalNotification::CancelAllScheduledNotifications();
    EXPECT_TRUE(Names().empty());
    LocalNotification::Flush();
    EXPECT_TRUE(System().empty());
}

TEST_F(LocalNotificationTest, NotificationsWithoutNameOrIncrementCountAsNothing)
{
    qf::LocalNotificationRecord bare;
    bare.m_FireDate = DateTime(10);
    Scheduler().Schedule(bare);
    Schedule("named", 20, 1);
    LocalNotification::Flush();
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"", 0}, {"named", 1}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "named"}));
    EXPECT_TRUE(LocalNotification::GetStartupNotificationName().empty());
}

TEST_F(LocalNotificationTest, DueNotificationsAreDeliveredInOrderAndTheRestRebadged)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    NotificationDelegate delegate;
    platform->AddPlatformDelegate(&delegate);

    Schedule("third", 3000, 1);
    Schedule("first", 1000, 1);
    Schedule("second", 2000, 1);
    LocalNotification::Flush();

    EXPECT_EQ(Scheduler().DeliverDue(DateTime(999)), 0u);
    EXPECT_EQ(Scheduler().DeliverDue(DateTime(2000)), 2u);
    EXPECT_EQ(delegate.m_Received, (std::vector<std::string>{"first", "second"}));
    // The icon shows nothing while the game runs, so the last one counts
    // from 0 again.
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"third", 1}}));
    platform->RemovePlatformDelegate(&delegate);
}

} // namespace
