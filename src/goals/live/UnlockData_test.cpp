// The unlock data read from its database, and the notices a level-up queues:
// the available notice beats the progress notice at its level, one notice
// per unlock due.
#include "RecordingNotificationDirector.h"
#include "goals/live/UnlockData.h"

#include "LayoutFactoryTestSupport.h"
#include "TestSupport.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace qf::app {
namespace {

using serialization::FieldType;

// Drives UnlockData through real database files and reads back which notices reach a recording
// director. SetUp builds two tiny layouts whose only entity names them, so a queued notice can be
// traced to the layout it came from. Apply turns rows into a database file and loads it as the
// instance, then a test calls ShowProgressNotification and compares Queued. The director keeps its
// queue between calls, so a test must remove the notices before it checks another level.
class UnlockDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Mounted in each test: other tests of the program clear the mounts
        // the layout files are read through. The folder's first use mounts it
        // too, and with the point mounted twice the database written there
        // did not open when this test ran alone.
        const char* folder = scene2d_new::layouts::LayoutTestFolder();
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder, "/layouttest");
        {
            // The inner scope ends the layout database once its saved copy has been loaded into
            // the cache.
            scene2d_new::layouts::LayoutTestLayouts db;
            for (const char* name : { "hud_events_unlock_available", "hud_events_unlock_progress" }) {
                serialization::Object layout = db.AddLayout(name);
                layout.Set("widget_class", "LayoutWidget");
                // Tells the two layouts apart.
                db.AddEntity(layout, std::string(name).ends_with("available") ? "AVAILABLE" : "PROGRESS");
            }
            scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
                scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "unlock_layouts.sb"), false);
        }
        // The unlock database gets its own folder and mount point, apart from the layouts.
        m_Root = zt::MakeTempDir("unlock-data");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/unlocktest");
        INotificationDirector::Register(&m_Director);
    }
    void TearDown() override
    {
        // The director is a member of the fixture, so it must be deregistered before it is
        // destroyed; the instance is process-wide and would otherwise carry over into the next
        // test.
        INotificationDirector::Deregister(&m_Director);
        UnlockData::DestroyInstance();
        VFS::GetVFS()->Clear();
    }

    // Writes unlocks (id, level, available, levels in advance) and applies them.
    struct Row {
        const char* m_Id;
        int32_t m_Level;
        bool m_Available;
        // An initializer_list does not own its elements, so a Row is good only during the Apply
        // call it is written in.
        std::initializer_list<int32_t> m_AtLevels;
    };
    // Goes through a file rather than filling the map, so the field names and types that
    // ApplyDatabaseUpdate reads are tested as well.
    void Apply(std::initializer_list<Row> rows)
    {
        serialization::Database database;
        // Starts with no elements; the loop grows the array by one before it fills each new slot.
        serialization::Array unlocks =
            database.GetRoot().GetOrCreateArray("unlocks", FieldType(serialization::TYPE_OBJECT, 0), 0);
        for (const Row& row : rows) {
            const int index = unlocks.Size();
            unlocks.Resize(index + 1);
            serialization::Object entry = unlocks.GetOrCreateObject(index);
            entry.Set("unlock_id", Symbol(row.m_Id));
            entry.Set("unlock_level", row.m_Level);
            entry.Set("notify_when_available", row.m_Available);
            // Sized up front from the row, so the indexed writes below stay in range; a row with
            // no levels gives an empty array.
            serialization::Array levels = entry.GetOrCreateArray(
                "notify_at_levels", FieldType(serialization::TYPE_INT32, 0), int(row.m_AtLevels.size()));
            int at = 0;
            for (int32_t level : row.m_AtLevels)
                levels.Set(at++, level);
        }
        MemoryBuffer buffer;
        MemoryBufferStream stream(buffer);
        // A failed ASSERT here returns from Apply only, so the calling test would still run on.
        ASSERT_TRUE(database.Save(stream));
        const std::string path = m_Root + "/unlock_data.sb";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read below.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer.GetData()), std::streamsize(buffer.GetSize()));
        // Replaces the instance of an earlier call, then reads this file explicitly, whatever copy
        // the updater knew for the name.
        UnlockData::InitialiseInstance("unlock_data_test");
        UnlockData::GetInstance()->ApplyDatabaseUpdate("/unlocktest/unlock_data.sb");
    }
    // Lists the queue in order as "available" or "progress", and checks the type of each notice on
    // the way.
    std::vector<std::string> Queued() const
    {
        std::vector<std::string> layouts;
        for (const RecordingNotificationDirector::Request& request : m_Director.GetQueue()) {
            EXPECT_EQ(request.m_Notification->GetNotificationType(), UnlockData::kNotificationType);
            // Only the available layout has a node of this name; a notice without it is taken for
            // progress.
            layouts.push_back(request.m_Notification->GetNode(CString("AVAILABLE")) ? "available" : "progress");
        }
        return layouts;
    }

    // No widget types are named, since the layouts above use only the plain LayoutWidget class.
    LayoutFactoryTestApplication m_Application{std::initializer_list<UILayoutFactory::TypeName>{}};
    RecordingNotificationDirector m_Director;
    std::string m_Root;
};

TEST_F(UnlockDataTest, TheAvailableNoticeBeatsTheProgressNoticeAndEachDueUnlockQueuesOne)
{
    // The park has 10 both as its own level and in its list, the school only looks ahead from 8,
    // and the pool has an empty list and a level that is never reached here.
    Apply({ { "UNLOCK_PARK", 10, true, { 8, 10 } }, { "UNLOCK_SCHOOL", 12, false, { 8 } },
            { "UNLOCK_POOL", 20, true, {} } });
    ASSERT_EQ(UnlockData::GetInstance()->GetUnlocks().size(), 3u);

    EXPECT_TRUE(UnlockData::GetInstance()->ShowProgressNotification(10));
    EXPECT_EQ(Queued(), std::vector<std::string>{ "available" });
    // Empties the queue of its single notice, so the next comparison sees only what level 8 adds.
    m_Director.RemoveActiveNotification();
    EXPECT_TRUE(UnlockData::GetInstance()->ShowProgressNotification(8));
    // Park and school are both due at 8. Their entries read the same, so the check does not depend
    // on the order of the map.
    EXPECT_EQ(Queued(), (std::vector<std::string>{ "progress", "progress" }));
    // No row names level 9, so nothing is queued and the result is false; the two notices from
    // level 8 are still in the queue.
    EXPECT_FALSE(UnlockData::GetInstance()->ShowProgressNotification(9));

    // A copy that does not open keeps the unlocks.
    UnlockData::GetInstance()->ApplyDatabaseUpdate("/unlocktest/missing.sb");
    EXPECT_EQ(UnlockData::GetInstance()->GetUnlocks().size(), 3u);
}

TEST_F(UnlockDataTest, TheShippedUnlocksAnnounceEachFeatureAheadOfItsLevelAndOnceAvailable)
{
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/data", "/shipped");
    UnlockData::InitialiseInstance("unlock_data_test");
    UnlockData::GetInstance()->ApplyDatabaseUpdate("/shipped/unlock_data.sb");
    // Stops the test here if the count differs, as the table below is written for exactly these
    // three unlocks.
    ASSERT_EQ(UnlockData::GetInstance()->GetUnlocks().size(), 3u);
    // Pools are announced at level 4 and, at 6, as available only.
    const struct {
        int m_Level;
        std::vector<std::string> m_Queued;
    } rows[] = {
        { 1, {} }, { 2, { "progress" } }, { 3, { "available" } }, { 4, { "progress" } },
        { 5, { "progress" } }, { 6, { "available" } }, { 7, {} }, { 8, { "available" } },
    };
    // Levels 3, 6 and 8 give one available notice each, one for each unlock. At levels 1 and 7 the
    // list is empty and the call must return false.
    for (const auto& row : rows) {
        EXPECT_EQ(UnlockData::GetInstance()->ShowProgressNotification(row.m_Level), !row.m_Queued.empty());
        EXPECT_EQ(Queued(), row.m_Queued) << row.m_Level;
        // Clears the queue before the next level; the loop also ends when a removal reports false,
        // so it cannot spin on a notice that stays.
        while (!m_Director.GetQueue().empty() && m_Director.RemoveActiveNotification()) {
        }
    }
}

} // namespace
} // namespace qf::app
