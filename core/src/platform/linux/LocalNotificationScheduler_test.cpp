// The scheduler's file: what one process schedules the next one reads back,
// whole, damaged or unwritable files never lose the schedule in memory, and
// a change that leaves the file's text as it is (or, with no file, leaves
// the schedule empty) writes nothing.
#include "platform/linux/LocalNotificationScheduler.h"

#include "FailingFileSystem.h"
#include "TestSupport.h"
#include "platform/posix/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qf::LocalNotificationRecord;
using qf::LocalNotificationScheduler;

TEST(LocalNotificationScheduler, ASecondSchedulerReadsWhatTheFirstKept)
{
    const std::string path = zt::MakeTempDir("notifications") + "/kept.txt";
    LocalNotificationRecord full;
    full.m_FireDate = VN::StdC::DateTime(63000000000ll);
    full.m_AlertBody = L"Tab\there\nnew line \\ and \u00e9\U0001F600";
    full.m_AlertAction = L"Go";
    full.m_SoundName = "s.caf";
    full.m_BadgeNumber = -3;
    full.m_Name = qf::CString("a\tb");
    full.m_BadgeIncrement = 2;
    LocalNotificationRecord bare;
    {
        LocalNotificationScheduler first(path.c_str());
        EXPECT_TRUE(first.Schedule(full));
        EXPECT_TRUE(first.Schedule(bare));
        EXPECT_TRUE(first.SetIconBadgeNumber(9));
    }
    LocalNotificationScheduler second(path.c_str());
    EXPECT_EQ(second.GetIconBadgeNumber(), 9);
    std::vector<LocalNotificationRecord> read = second.GetScheduled();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].m_FireDate.GetSeconds(), full.m_FireDate.GetSeconds());
    EXPECT_EQ(read[0].m_AlertBody, full.m_AlertBody);
    EXPECT_EQ(read[0].m_AlertAction, full.m_AlertAction);
    EXPECT_EQ(read[0].m_SoundName, full.m_SoundName);
    EXPECT_EQ(read[0].m_BadgeNumber, -3);
    EXPECT_EQ(read[0].m_Name, full.m_Name);
    EXPECT_EQ(read[0].m_BadgeIncrement, full.m_BadgeIncrement);
    EXPECT_FALSE(read[1].m_Name.has_value());
    EXPECT_FALSE(read[1].m_BadgeIncrement.has_value());
}

TEST(LocalNotificationScheduler, DamagedFilesGiveWhatCanBeRead)
{
    const std::string folder = zt::MakeTempDir("damaged");
    const std::string good = "notification\t5\t1\t1\tok\t1\t1\t\t\t";
    struct Case {
        const char* name;
        std::string text;
        size_t records;
    };
    const Case cases[] = {
        {"no header", good + "\n", 0},
        {"empty", "", 0},
        {"bad lines are skipped",
         "zebtown local notifications 1\n" + good + "\nnotification\tx\t1\t1\tn\t1\t1\t\t\t\n" +
             "notification\t5\t1\t2\tn\t1\t1\t\t\t\nnotification\t5\t1\t1\tbad\\q\t1\t1\t\t\t\n"
             "notification\t5\t1\t1\tn\t1\t99999999999\t\t\t\nnotification\t5\nbadge\tlots\n" + good,
         2},
        {"a cut last line", "zebtown local notifications 1\n" + good + "\nnotification\t5\t1\t1\tn\t1", 1},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        ASSERT_TRUE(zt::WriteFile(path, c.text));
        LocalNotificationScheduler scheduler(path.c_str());
        EXPECT_EQ(scheduler.GetScheduled().size(), c.records) << c.name;
        EXPECT_EQ(scheduler.GetIconBadgeNumber(), 0) << c.name;
    }
}

TEST(LocalNotificationScheduler, AnUnwritableFileKeepsTheScheduleInMemory)
{
    // A folder that is a file: nothing can be written under it.
    const std::string blocker = zt::MakeTempDir("unwritable") + "/not-a-folder";
    ASSERT_TRUE(zt::WriteFile(blocker, "x"));
    LocalNotificationScheduler scheduler((blocker + "/file.txt").c_str());
    EXPECT_FALSE(scheduler.Schedule(LocalNotificationRecord()));
    EXPECT_EQ(scheduler.GetScheduled().size(), 1u);
}

TEST(LocalNotificationScheduler, TakeDueRemovesEachDueNotificationOnce)
{
    const std::string path = zt::MakeTempDir("due") + "/due.txt";
    LocalNotificationScheduler scheduler(path.c_str());
    for (int64_t when : {30, 10, 20, 40}) {
        LocalNotificationRecord n;
        n.m_FireDate = VN::StdC::DateTime(when);
        n.m_Name = qf::CString(std::to_string(when).c_str());
        scheduler.Schedule(n);
    }
    std::vector<LocalNotificationRecord> due = scheduler.TakeDue(VN::StdC::DateTime(30));
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].GetName(), qf::CString("10"));
    EXPECT_EQ(due[2].GetName(), qf::CString("30"));
    EXPECT_TRUE(scheduler.TakeDue(VN::StdC::DateTime(30)).empty());
    EXPECT_EQ(LocalNotificationScheduler(path.c_str()).GetScheduled().size(), 1u);
}

TEST(LocalNotificationScheduler, AChangeThatLeavesTheTextAsItIsWritesNothing)
{
    using Operation = zt::FailingFileSystem::Operation;
    const std::string path = zt::MakeTempDir("unchanged") + "/file.txt";
    const auto files = std::make_shared<zt::FailingFileSystem>(std::make_shared<qf::PosixFileSystem>());
    struct Step {
        const char* name;
        int badge;
        bool written;
    };
    // No file reads back as the empty schedule, so setting the badge that
    // schedule has writes nothing; a new badge is written, the same text
    // again is not.
    const Step steps[] = {
        {"first, as no file says", 0, false},
        {"same", 0, false},
        {"new badge", 4, true},
        {"same again", 4, false},
    };
    {
        LocalNotificationScheduler scheduler(path.c_str(), files);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            files->Reset();
            EXPECT_TRUE(scheduler.SetIconBadgeNumber(step.badge));
            EXPECT_EQ(files->GetCallCount(Operation::Rename), step.written ? 1 : 0);
        }
        // The same text through another file system may be another file.
        scheduler.SetFileSystem(files);
        files->Reset();
        EXPECT_TRUE(scheduler.SetIconBadgeNumber(4));
        EXPECT_EQ(files->GetCallCount(Operation::Rename), 1);
        // A failed write leaves the file unknown: the next one writes.
        files->FailCall(Operation::Rename, 1);
        EXPECT_FALSE(scheduler.SetIconBadgeNumber(5));
        files->Reset();
        EXPECT_TRUE(scheduler.SetIconBadgeNumber(5));
        EXPECT_EQ(files->GetCallCount(Operation::Rename), 1);
    }
    // A scheduler that read the file knows its text.
    files->Reset();
    LocalNotificationScheduler again(path.c_str(), files);
    EXPECT_TRUE(again.ChangeScheduled([](std::vector<LocalNotificationRecord>&, int32_t) {}));
    EXPECT_EQ(files->GetCallCount(Operation::Rename), 0);
    EXPECT_EQ(again.GetIconBadgeNumber(), 5);
}

TEST(LocalNotificationScheduler, AFileThatCouldNotBeReadIsWrittenAgain)
{
    using Operation = zt::FailingFileSystem::Operation;
    const std::string path = zt::MakeTempDir("unread") + "/file.txt";
    {
        LocalNotificationScheduler first(path.c_str());
        ASSERT_TRUE(first.SetIconBadgeNumber(3));
        ASSERT_TRUE(first.SetIconBadgeNumber(0));
    }
    // The file holds the empty schedule, but this scheduler could not tell.
    const auto files = std::make_shared<zt::FailingFileSystem>(std::make_shared<qf::PosixFileSystem>());
    files->FailCall(Operation::Open, 1);
    LocalNotificationScheduler scheduler(path.c_str(), files);
    files->Reset();
    EXPECT_TRUE(scheduler.SetIconBadgeNumber(0));
    EXPECT_EQ(files->GetCallCount(Operation::Rename), 1);
}

} // namespace
