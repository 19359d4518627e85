// Tests of the ready-made owner of a replaceable data set: what it loads,
// how it reloads and takes content updates, the databases it keeps alive,
// and its entry in the owner registry.
#include "symbols/UpdatableDatabase.h"

#include "symbols/DataFileImageTestSupport.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/DataUpdater.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using qf::CString;
using qf::app::DataUpdater;
using qf::app::UpdatableDatabase;
using qf::app::test::DataSetFolders;
using qf::app::test::MakeDamagedDataFileImage;
using qf::app::test::MakeDataFileImage;

// Drives a real UpdatableDatabase against data files written into shared test folders, with
// damaged images standing for failed loads. The helpers write a shipped, downloaded or extra file,
// and the marker text stored in an image tells which copy is current after construction, Reload or
// ApplyDatabaseUpdate. Handler calls are counted or recorded, and weak pointers show which
// replaced databases are still owned. The folders are shared by the tests, so they are reset
// before and after each one.
class UpdatableDatabaseTest : public testing::Test {
protected:
    void SetUp() override { DataSetFolders::Get().Reset(); }
    void TearDown() override { DataSetFolders::Get().Reset(); }

    static void WriteShipped(const char* name, const std::string& bytes)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which then runs on
        // without the file.
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped(name, bytes));
    }
    static void WriteDownloaded(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded(name, bytes));
    }
    // A further file beside the data set's copies, for reloads.
    static CString WriteExtra(const char* fileName, const std::string& bytes)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(DataSetFolders::Get().WriteDownloaded(fileName, bytes));
        return DataUpdater::GetUpdatePath(fileName);
    }
    static std::string Marker(const UpdatableDatabase& database)
    {
        // The text is copied into a std::string, so it stays usable after the database is replaced
        // or destroyed. An owner with nothing loaded yields the default, "(none)".
        return database.GetRoot().Get("marker", "(none)");
    }
};

TEST_F(UpdatableDatabaseTest, LoadsThePickedCopyAndRegistersItself)
{
    WriteShipped("careers", MakeDataFileImage(1, 5, "shipped"));
    // Both copies exist, and the downloaded one carries the higher number, 6 against 5, so it is
    // the one to be picked.
    WriteDownloaded("careers", MakeDataFileImage(1, 6, "downloaded"));
    {
        UpdatableDatabase database("careers");
        EXPECT_TRUE(database.IsValid());
        EXPECT_EQ(Marker(database), "downloaded");
        EXPECT_EQ(database.GetPath(), "/updates/careers.sb");
        ASSERT_NE(database.GetDatabase(), nullptr);
        EXPECT_EQ(DataUpdater::s_Updatables.at("careers"), &database);
    }
    // Destruction leaves the key in the registry with a null owner. The count is asserted first
    // because at() throws when the key is absent.
    ASSERT_EQ(DataUpdater::s_Updatables.count("careers"), 1u);
    EXPECT_EQ(DataUpdater::s_Updatables.at("careers"), nullptr);
}

TEST_F(UpdatableDatabaseTest, WithoutAnyFileEveryReadGivesItsDefault)
{
    UpdatableDatabase database("missing");
    EXPECT_FALSE(database.IsValid());
    // The failed load in the constructor leaves the pointer null, so the getters below take their
    // default branch.
    EXPECT_EQ(database.GetDatabase(), nullptr);
    EXPECT_EQ(database.GetPath(), "");
    EXPECT_FALSE(database.GetRoot().IsValid());
    EXPECT_EQ(database.GetRoot().Get<int32_t>("version", 42), 42);
    EXPECT_FALSE(database.GetEnum("Kind").IsValid());
    // A const reference selects the const overloads, which have their own null checks.
    const UpdatableDatabase& constant = database;
    EXPECT_FALSE(constant.GetRoot().IsValid());
    EXPECT_FALSE(constant.GetEnum("Kind").IsValid());
    // Registration does not depend on the first load succeeding, so an owner that starts empty can
    // still be told of an update.
    EXPECT_EQ(DataUpdater::s_Updatables.at("missing"), &database);
}

TEST_F(UpdatableDatabaseTest, ReloadOfAFileThatDoesNotLoadChangesNothing)
{
    WriteShipped("careers", MakeDataFileImage(1, 5, "shipped"));
    UpdatableDatabase database("careers");
    int calls = 0;
    database.SetChangedHandler([&](const UpdatableDatabase&) { ++calls; });
    // Holding the old database keeps its address from being reused, so the pointer comparison
    // below proves that the same object is still current.
    const auto before = database.GetDatabase();

    // Two ways to fail: a file that exists but is damaged, and a path with no file. Neither may
    // reach the handler or alter the path.
    EXPECT_FALSE(database.Reload(WriteExtra("damaged", MakeDamagedDataFileImage())));
    EXPECT_FALSE(database.Reload("/updates/no_such_file.sb"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(database.GetDatabase(), before);
    EXPECT_EQ(database.GetPath(), "/published/data/careers.sb");
    EXPECT_EQ(Marker(database), "shipped");
}

// A damaged shipped copy leaves its owner empty, as a missing one does; the
// log names the file once, however many owners open it.
TEST_F(UpdatableDatabaseTest, DamagedShippedCopyLoadsAsEmptyAndIsNamedInTheLogOnce)
{
    const std::string whole = MakeDataFileImage(1, 5, "shipped");
    // Half of a good image gives a file that exists but ends too early, which is the reason the
    // expected log line states.
    WriteShipped("careers", whole.substr(0, whole.size() / 2));
    testing::internal::CaptureStderr();
    {
        UpdatableDatabase first("careers");
        UpdatableDatabase second("careers");
        EXPECT_FALSE(first.IsValid());
        EXPECT_FALSE(second.IsValid());
        EXPECT_EQ(Marker(first), "(none)");
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "object database /published/data/careers.sb does not load: cut short";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Searching from one past the first match finds a second report if there is one. Had the first
    // search failed, at + 1 would wrap to 0 and this check would pass, so the check before it is
    // the one that catches a missing line.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
}

TEST_F(UpdatableDatabaseTest, ReloadCallsTheHandlerWithTheNewContent)
{
    WriteShipped("careers", MakeDataFileImage(1, 5, "shipped"));
    UpdatableDatabase database("careers");
    std::vector<std::string> seen;
    // The marker is read inside the callback, which shows that the new database is already current
    // when the handler runs.
    database.SetChangedHandler([&](const UpdatableDatabase& changed) {
        EXPECT_EQ(&changed, &database);
        seen.push_back(Marker(changed));
    });

    const CString path = WriteExtra("newer", MakeDataFileImage(1, 6, "newer"));
    EXPECT_TRUE(database.Reload(path));
    EXPECT_EQ(seen, std::vector<std::string>{ "newer" });
    EXPECT_EQ(database.GetPath(), path);
    EXPECT_EQ(Marker(database), "newer");

    // An emptied handler is no longer called.
    database.SetChangedHandler(nullptr);
    // The reload itself must still succeed; the recorded list staying at one entry shows that the
    // handler was skipped.
    EXPECT_TRUE(database.Reload(DataUpdater::GetOriginalPath("careers")));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(Marker(database), "shipped");
}

TEST_F(UpdatableDatabaseTest, ApplyDatabaseUpdateReloadsOnlyWithAHandler)
{
    struct Case {
        const char* what;
        bool shippedAtStart;    // the shipped copy exists when the database is built
        bool withHandler;
        bool updateLoads;       // the handed file is a valid database
        const char* expectedMarker;
        const char* expectedPath;
        int expectedCalls;
    };
    // In the second row the shipped copy appears later, yet without a handler the call returns at
    // once and the owner stays empty. In the fourth row the damaged update fails, but the old
    // content is valid, so there is no fallback. In the last row nothing valid is loaded, so the
    // shipped copy is reloaded and the handler runs once, for that reload alone.
    const Case cases[] = {
        { "no handler keeps the old content", true, false, true, "shipped", "/published/data/careers.sb", 0 },
        { "no handler, nothing loaded, stays empty", false, false, false, "(none)", "", 0 },
        { "handler reloads the new copy", true, true, true, "update", "/updates/update.sb", 1 },
        { "failed update keeps valid content", true, true, false, "shipped", "/published/data/careers.sb", 0 },
        { "failed update without valid content falls back to the shipped copy", false, true, false,
          "shipped-later", "/published/data/careers.sb", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the folders, so a careers copy left by the first row would otherwise load
        // at the start of the second, which must begin empty.
        DataSetFolders::Get().Reset();
        if (c.shippedAtStart)
            WriteShipped("careers", MakeDataFileImage(1, 5, "shipped"));
        UpdatableDatabase database("careers");
        int calls = 0;
        if (c.withHandler)
            database.SetChangedHandler([&](const UpdatableDatabase&) { ++calls; });
        // The shipped copy appears only after the database was built, as when
        // it was unreadable at start.
        if (!c.shippedAtStart)
            WriteShipped("careers", MakeDataFileImage(1, 5, "shipped-later"));
        const CString update =
            WriteExtra("update", c.updateLoads ? MakeDataFileImage(1, 6, "update") : MakeDamagedDataFileImage());

        database.ApplyDatabaseUpdate(update);
        EXPECT_EQ(Marker(database), c.expectedMarker);
        EXPECT_EQ(database.GetPath(), c.expectedPath);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST_F(UpdatableDatabaseTest, AHeldDatabaseSurvivesReloads)
{
    WriteShipped("careers", MakeDataFileImage(1, 5, "shipped"));
    UpdatableDatabase database("careers");
    std::shared_ptr<qf::serialization::Database> held = database.GetDatabase();
    // A weak pointer observes the second database without keeping it alive, in contrast to the
    // shared pointer held on the first.
    std::weak_ptr<qf::serialization::Database> notHeld;

    EXPECT_TRUE(database.Reload(WriteExtra("second", MakeDataFileImage(1, 6, "second"))));
    // The temporary shared pointer ends with this statement, leaving the owner as the sole holder
    // until the next reload.
    notHeld = database.GetDatabase();
    EXPECT_TRUE(database.Reload(WriteExtra("third", MakeDataFileImage(1, 7, "third"))));

    // Without the keep flag only holders keep a replaced database alive.
    EXPECT_TRUE(notHeld.expired());
    ASSERT_TRUE(held->IsValid());
    EXPECT_STREQ(held->GetRoot().Get("marker", "(none)"), "shipped");
    EXPECT_EQ(Marker(database), "third");
}

TEST_F(UpdatableDatabaseTest, KeptPreviousDatabasesGrowByOnePerSuccessfulReload)
{
    WriteShipped("goals", MakeDataFileImage(1, 5, "v5"));
    // Declared outside the block so that the weak pointers outlive the owner and can be checked
    // after its destruction.
    std::vector<std::weak_ptr<qf::serialization::Database>> replaced;
    {
        UpdatableDatabase database("goals");
        database.m_KeepPreviousDatabases = true;
        // Four reloads replace v5, v6, v7 and v8 in turn, leaving v9 current.
        for (int version = 6; version <= 9; ++version) {
            // Taken before the reload, while the database about to be replaced is still current.
            // Once it is replaced, a use count of 1 means the keep list alone owns it; 0 would
            // mean dropped and 2 kept twice.
            replaced.push_back(database.GetDatabase());
            const std::string name = "v" + std::to_string(version);
            EXPECT_TRUE(database.Reload(WriteExtra(name.c_str(), MakeDataFileImage(1, version, name.c_str()))));
            // A reload that fails keeps nothing more.
            EXPECT_FALSE(database.Reload(WriteExtra("damaged", MakeDamagedDataFileImage())));
            // Each replaced database is kept exactly once, and nothing drops
            // from the list.
            for (size_t i = 0; i < replaced.size(); ++i)
                EXPECT_EQ(replaced[i].use_count(), 1) << "after version " << version << ", kept " << i;
        }
        EXPECT_EQ(Marker(database), "v9");
        // The shared pointer from lock() lasts to the end of the full expression, so the text is
        // still valid while it is compared.
        EXPECT_STREQ(replaced.front().lock()->GetRoot().Get("marker", "(none)"), "v5");
    }
    // The keep list was the last owner, so destroying it with the database frees them all.
    for (const auto& database : replaced)
        EXPECT_TRUE(database.expired());
}

TEST_F(UpdatableDatabaseTest, NothingLoadedIsNotKeptAsAPreviousDatabase)
{
    UpdatableDatabase database("goals");
    database.m_KeepPreviousDatabases = true;
    ASSERT_FALSE(database.IsValid());
    // The owner is still empty here, so this reload has no valid predecessor to keep. The next one
    // finds the first database valid and puts it on the list once.
    EXPECT_TRUE(database.Reload(WriteExtra("first", MakeDataFileImage(1, 1, "first"))));
    std::weak_ptr<qf::serialization::Database> first = database.GetDatabase();
    EXPECT_TRUE(database.Reload(WriteExtra("second", MakeDataFileImage(1, 2, "second"))));
    EXPECT_EQ(first.use_count(), 1);
}

} // namespace
