// Local notifications over the machine's file-backed scheduler: staging,
// replacement, cancelling, badge counting in fire-date order, delivery with a
// chosen clock (also on another thread while changes are staged) and flushes
// whose write fails.
#include "qf/LocalNotification.h"

#include "platform/linux/LocalNotificationScheduler.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IPlatformDelegate.h"
#include "qf/Platform.h"

#include "FailingFileSystem.h"
#include "NullPlatformDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using qf::LocalNotification;
using qf::LocalNotificationScheduler;
using VN::StdC::DateTime;

// Keeps the names in arrival order, duplicates included, so a test can check the order of
// delivery. Nothing here locks, so it suits only tests that call DeliverDue on their own thread;
// CountingDelegate is the one for a second thread.
class NotificationDelegate : public zt::NullPlatformDelegate {
public:
    void OnLocalNotificationReceived(const qf::CString& name) override { m_Received.push_back(name.c_str()); }

    std::vector<std::string> m_Received;
};

// Counts the notifications received by name, on whichever thread delivers
// them, and lets another thread wait for one.
class CountingDelegate : public zt::NullPlatformDelegate {
public:
    void OnLocalNotificationReceived(const qf::CString& name) override
    {
        {
            // The inner block ends the lock before notify_all, so a woken WaitFor does not run
            // straight into a mutex that is still held.
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Counts[name.c_str()];
        }
        m_Changed.notify_all();
    }

    // False when it has not arrived within a minute (the test then fails
    // rather than hangs).
    bool WaitFor(const std::string& name)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate is checked before the first wait, so a name that arrived earlier returns
        // at once, and a spurious wakeup just waits on. Nothing is used up: waiting twice for one
        // name succeeds twice after a single arrival.
        return m_Changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_Counts.count(name) != 0; });
    }

    // Returns a copy made under the lock, so the caller may read it while the other thread goes on
    // counting. Indexing the copy with a name that never arrived gives 0 and adds the entry to the
    // copy alone, which leaves WaitFor's test on m_Counts undisturbed.
    std::map<std::string, int> Counts()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Counts;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<std::string, int> m_Counts;
};

// Each test starts with nothing scheduled, nothing staged, a clear icon and
// the machine's own files.
class LocalNotificationTest : public ::testing::Test {
protected:
    // The scheduler is one object for the whole process and its file outlives the process, so
    // leftovers of an earlier test or run have to be cleared here. The file system comes first,
    // because the flush and the badge both write through it. Tests with a table of cases also call
    // this between cases.
    void SetUp() override
    {
        Scheduler().SetFileSystem(nullptr);
        LocalNotification::CancelAllScheduledNotifications();
        LocalNotification::Flush();
        Scheduler().SetIconBadgeNumber(0);
    }

    void TearDown() override
    {
        // The platform was given a plain pointer, so the delegate must be taken off its list
        // before the fixture's unique_ptr destroys it.
        if (m_Delegate)
            qf::Platform::GetPlatform()->RemovePlatformDelegate(m_Delegate.get());
        Scheduler().SetFileSystem(nullptr);
    }

    // A delegate that counts what arrives, removed when the test ends.
    CountingDelegate& Delegate()
    {
        // Registered on the first call only; a second registration could count one arrival twice.
        if (!m_Delegate) {
            m_Delegate = std::make_unique<CountingDelegate>();
            qf::Platform::GetPlatform()->AddPlatformDelegate(m_Delegate.get());
        }
        return *m_Delegate;
    }

    static LocalNotificationScheduler& Scheduler() { return LocalNotificationScheduler::Get(); }

    static void Schedule(const char* name, int64_t fireDate, int32_t increment)
    {
        LocalNotification::ScheduleNotification(name, DateTime(fireDate), L"body", L"", "", increment);
    }

    // The system's list as (name, badge) in its order.
    static std::vector<std::pair<std::string, int32_t>> System()
    {
        // Asks the scheduler itself, so staged changes do not show until a flush. Names() below
        // asks LocalNotification, whose answer takes staged changes into account; the tests
        // compare the two to tell staged from flushed.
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

    std::unique_ptr<CountingDelegate> m_Delegate;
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
    // Each badge is the icon's number plus the increments of everything firing up to and including
    // that entry. In the first case B at 900 gives 0+1=1, A at 1000 gives 2, and C at 1100 adds 0
    // and stays at 2. Equal fire dates keep the order of scheduling (2, then 2+3=5), and a
    // negative increment may take the number below zero (1-2=-1).
    const Case cases[] = {
        {0, {{"A", 1000, 1}, {"B", 900, 1}, {"C", 1100, 0}}, {{"B", 1}, {"A", 2}, {"C", 2}}},
        {3, {{"late", 2000, 1}, {"early", 1000, 1}}, {{"early", 4}, {"late", 5}}},
        {0, {{"same1", 500, 2}, {"same2", 500, 3}}, {{"same1", 2}, {"same2", 5}}},
        {1, {{"minus", 100, -2}}, {{"minus", -1}}},
    };
    for (const Case& c : cases) {
        // Must come before the icon badge is set, since SetUp puts that badge back to 0.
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
    // This version at 100 never reaches the system: the next call stages the same name again, and
    // the later call wins as a whole, with its date, texts, sound and increment.
    Schedule("x", 100, 1);
    LocalNotification::ScheduleNotification("x", DateTime(200), L"second", L"Open", "bell.caf", 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "x"}));
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"kept", 1}}));

    LocalNotification::Flush();
    std::vector<qf::LocalNotificationRecord> system = Scheduler().GetScheduled();
    ASSERT_EQ(system.size(), 2u);
    // The list is in fire-date order after the flush, so index 0 is "kept" at 50 and index 1 is
    // "x" at 200.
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
    // With nothing staged the recount happens at once: from an icon badge of 5, "a" becomes 6 and
    // "b" becomes 7.
    qf::UpdateLocalNotificationBadgeCounters();
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"a", 6}, {"b", 7}}));

    // A known name is staged; a badge update waits for the flush.
    LocalNotification::CancelScheduledNotification("a");
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    // The icon badge changes here, but the staged cancel holds the recount back, so 6 and 7 stay.
    // The flush then drops "a" and counts "b" from the new 0, which gives 1.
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
    // Goes straight to the scheduler, past the staging, as the way to get a record with neither
    // name nor increment into the list. The later flush must keep it, count it as 0 and list it
    // under an empty name.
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
    // The delegate lives on this function's stack, so it has to be removed before the function
    // returns. From here on only EXPECT checks are used, since a failing ASSERT would return early
    // and leave the platform with a dangling pointer.
    platform->AddPlatformDelegate(&delegate);

    Schedule("third", 3000, 1);
    Schedule("first", 1000, 1);
    Schedule("second", 2000, 1);
    LocalNotification::Flush();

    // One second before the earliest date nothing is due, while a date equal to the clock is: at
    // 2000 both 1000 and 2000 arrive, and 3000 stays.
    EXPECT_EQ(Scheduler().DeliverDue(DateTime(999)), 0u);
    EXPECT_EQ(Scheduler().DeliverDue(DateTime(2000)), 2u);
    EXPECT_EQ(delegate.m_Received, (std::vector<std::string>{"first", "second"}));
    // The icon shows nothing while the game runs, so the last one counts
    // from 0 again.
    EXPECT_EQ(System(), (std::vector<std::pair<std::string, int32_t>>{{"third", 1}}));
    platform->RemovePlatformDelegate(&delegate);
}

TEST_F(LocalNotificationTest, ANotificationDeliveredWhileAChangeIsStagedDoesNotComeBack)
{
    struct Case {
        const char* name;
        std::function<void()> stage;
        std::vector<std::pair<std::string, int32_t>> expected;
    };
    // Every case starts from "due" at 100 and "kept" at 5000 in the system. The new one at 4000
    // fires before "kept", so they count 1 and 2; cancelling "kept" leaves nothing, as "due" has
    // gone; the replacement brings its own increment of 2.
    const Case cases[] = {
        {"a new notification", [] { Schedule("new", 4000, 1); }, {{"new", 1}, {"kept", 2}}},
        {"a cancel of another", [] { LocalNotification::CancelScheduledNotification("kept"); }, {}},
        {"a replacement of another", [] { Schedule("kept", 6000, 2); }, {{"kept", 2}}},
    };
    CountingDelegate& delegate = Delegate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The delegate serves all the cases and its counts are never cleared, so each case
        // measures from the number it starts with.
        const int before = delegate.Counts()["due"];
        Schedule("due", 100, 1);
        Schedule("kept", 5000, 1);
        ASSERT_TRUE(LocalNotification::Flush());
        // Staging before the delivery is the point of the test: the staged change was made while
        // "due" was still in the system's list, and flushing it must not write "due" back.
        c.stage();
        EXPECT_EQ(Scheduler().DeliverDue(DateTime(100)), 1u);
        std::vector<std::string> staged = Names();
        std::vector<std::string> expectedNames;
        for (const auto& [name, badge] : c.expected)
            expectedNames.push_back(name);
        std::sort(staged.begin(), staged.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(staged, expectedNames) << "the staged view leaves the delivered one out";
        EXPECT_TRUE(LocalNotification::Flush());
        // The same clock again: had the flush brought "due" back, it would be delivered here a
        // second time.
        EXPECT_EQ(Scheduler().DeliverDue(DateTime(100)), 0u);
        EXPECT_EQ(delegate.Counts()["due"], before + 1);
        EXPECT_EQ(System(), c.expected);
    }
}

TEST_F(LocalNotificationTest, DeliveryOnTheHostThreadDuringStagedChangesDeliversEachOnce)
{
    constexpr int kRounds = 40;
    CountingDelegate& delegate = Delegate();
    // The host's clock; each round makes one more notification due, only
    // once the game thread has staged its next change.
    std::atomic<int64_t> now{0};
    std::atomic<bool> done{false};
    // Delivers over and over, so that its calls fall at arbitrary points among the staging and
    // flushing below. The clock and the stop flag are atomic because both threads use them.
    std::thread host([&] {
        while (!done.load()) {
            Scheduler().DeliverDue(DateTime(now.load()));
            std::this_thread::yield();
        }
    });

    std::vector<std::pair<std::string, int32_t>> expected;
    for (int round = 0; round < kRounds; ++round) {
        const std::string due = "due" + std::to_string(round);
        const std::string later = "later" + std::to_string(round);
        Schedule(due.c_str(), 100 + round, 0);
        EXPECT_TRUE(LocalNotification::Flush());
        Schedule(later.c_str(), 100000 + round, 0);
        // Only now does this round's notification become due. In round 3 it fires at 103 while the
        // clock still stands at 102, so it cannot arrive before "later3" is staged. The "later"
        // ones start at 100000 and the clock ends at 139, so none of them fires.
        now.store(100 + round);
        if (!delegate.WaitFor(due)) {
            ADD_FAILURE() << due << " never arrived";
            // Leaves the loop rather than the function, because the host thread must still be
            // stopped and joined; destroying a joinable std::thread ends the process.
            break;
        }
        EXPECT_TRUE(LocalNotification::Flush());
        expected.emplace_back(later, 0);
    }
    done.store(true);
    host.join();
    // One more delivery after the host has stopped, so that a notification put back by the last
    // flush would show as a second arrival in the counts.
    Scheduler().DeliverDue(DateTime(now.load()));

    const std::map<std::string, int> counts = delegate.Counts();
    for (int round = 0; round < kRounds; ++round) {
        const auto found = counts.find("due" + std::to_string(round));
        EXPECT_EQ(found == counts.end() ? 0 : found->second, 1) << "round " << round;
    }
    EXPECT_EQ(System(), expected);
}

TEST_F(LocalNotificationTest, AFlushWritesOnceAndAFailedWriteKeepsTheOldFileAndIsReported)
{
    using Operation = zt::FailingFileSystem::Operation;
    const std::string path = Scheduler().GetPath().c_str();
    const auto failing = std::make_shared<zt::FailingFileSystem>(std::make_shared<qf::PosixFileSystem>());
    // The old list (one notification) reaches the file through the machine's
    // own files; the new one (a cancel of everything and three) is flushed
    // through the failing file system.
    const auto flushOld = [&] {
        // Also makes the scheduler forget the text it last wrote, so the old list is really
        // written again in each round.
        Scheduler().SetFileSystem(nullptr);
        LocalNotification::CancelAllScheduledNotifications();
        Schedule("old", 100, 1);
        return LocalNotification::Flush();
    };
    const auto stageNew = [] {
        LocalNotification::CancelAllScheduledNotifications();
        for (const char* name : {"b", "c", "d"})
            Schedule(name, 200, 1);
    };
    ASSERT_TRUE(flushOld());
    const std::string oldFile = zt::ReadFile(path);
    ASSERT_NE(oldFile.find("old"), std::string::npos);

    Scheduler().SetFileSystem(failing);
    failing->Reset();
    stageNew();
    EXPECT_TRUE(LocalNotification::Flush());
    EXPECT_EQ(failing->GetCallCount(Operation::Open), 1) << "one file for the whole flush";
    EXPECT_EQ(failing->GetCallCount(Operation::Rename), 1);
    // The number of file system calls in one successful flush. The loop below fails each of them
    // in turn, so every step of replacing the file is tried as the one that breaks.
    const int calls = failing->GetCallCount();

    for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        ASSERT_TRUE(flushOld());
        // Makes sure the round starts from the old file, or the same comparison after the failed
        // flush would prove nothing.
        ASSERT_EQ(zt::ReadFile(path), oldFile);
        Scheduler().SetFileSystem(failing);
        failing->FailAnyCall(nth);
        stageNew();
        EXPECT_FALSE(LocalNotification::Flush());
        EXPECT_TRUE(failing->HasFailed());
        EXPECT_EQ(zt::ReadFile(path), oldFile);
        // A failed flush must not leave its half-made new file beside the old one either.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        // The running game still delivers the new list.
        EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "d"}));
    }
}

} // namespace
