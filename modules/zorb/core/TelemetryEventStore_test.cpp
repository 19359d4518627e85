/*
 * Exercises the SQLite event store through its public calls on real database files in temporary
 * folders. The store, the user info, the controller and the event cache are shared by the whole
 * process, so the fixture sets them before a test and clears them after it. Calling Reset makes
 * the next store operation prepare the file again, which is how the tests replay a new start. Some
 * tests also open the file with plain SQLite, to plant foreign contents or large row ids or to
 * read its settings, and a wrapping file system counts syncs.
 */
#include "zorb/core/TelemetryEventStore.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/TelemetryEvents.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Numbers are given as texts. The value repeats the step, so a row read back can be matched to its
// event, and the empty second key type must come back empty although its column is declared
// integer.
zorb::Value StoreEvent(const std::string& session, int type, int step)
{
    zorb::Value record = zorb::Value::MakeDictionary();
    record.SetText("session", session);
    record.SetText("eventType", std::to_string(type));
    record.SetText("step", std::to_string(step));
    record.SetText("eventKeyType01", "3");
    record.SetText("eventValue01", "value " + std::to_string(step));
    record.SetText("eventKeyType02", "");
    record.SetText("eventValue02", "");
    record.SetText("timestamp", "20130615_123456");
    return record;
}

// Steps run upward from firstStep: a count of 20 from 9991 gives 9991 to 10010.
std::vector<zorb::Value> StoreEvents(const std::string& session, int type, int count, int firstStep = 1)
{
    std::vector<zorb::Value> records;
    for (int i = 0; i < count; ++i)
        records.push_back(StoreEvent(session, type, firstStep + i));
    return records;
}

// The default SQLite file system with its syncs counted, installed as the
// default for one test.
class SyncCountingVfs {
public:
    SyncCountingVfs()
    {
        m_Base = sqlite3_vfs_find(nullptr);
        m_Vfs = *m_Base;
        m_Vfs.zName = "zt-sync-counting";
        // SQLite allocates this many bytes for a file handle, so one block has room for the
        // wrapper and, behind it, the default file system's own file.
        m_Vfs.szOsFile = int(sizeof(File)) + m_Base->szOsFile;
        m_Vfs.pAppData = this;
        m_Vfs.xOpen = &Open;
        // The 1 makes this the default, which the store picks up because it opens its files
        // without naming a file system. SQLite keeps the pointer, so the object must stay in place
        // until it is unregistered.
        sqlite3_vfs_register(&m_Vfs, 1);
    }
    ~SyncCountingVfs()
    {
        sqlite3_vfs_unregister(&m_Vfs);
        // Registering the old file system again with 1 makes it the default once more. Connections
        // opened through the wrapper must be closed by now; the store closes its own at the end of
        // an operation.
        sqlite3_vfs_register(m_Base, 1);
    }
    int Syncs() const { return m_Syncs; }

private:
    // The wrapper's file first, the default file system's own after it.
    struct File {
        // Must stay the first member: SQLite only knows a sqlite3_file pointer, and the casts back
        // to File rely on both having the same address.
        sqlite3_file m_Base;
        // A copy of the method table for each open file, since the inner file's table is not ours
        // to change.
        sqlite3_io_methods m_Methods;
        SyncCountingVfs* m_Owner;
        sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // SQLite calls xClose after a failed open only if pMethods is set, so it stays null until
        // the wrapper is complete.
        wrapper->m_Base.pMethods = nullptr;
        // The inner open gets m_Base, not the wrapper, so that it finds its own pAppData there.
        const int opened = self->m_Base->xOpen(self->m_Base, name, wrapper->Inner(), flags, outFlags);
        if (opened != SQLITE_OK || !wrapper->Inner()->pMethods)
            return opened;
        // The copied entries expect the inner file but would be handed the wrapper, so the ones in
        // use are replaced below by forwarders that pass Inner().
        wrapper->m_Methods = *wrapper->Inner()->pMethods;
        wrapper->m_Owner = self;
        wrapper->m_Methods.xClose = [](sqlite3_file* f) {
            return reinterpret_cast<File*>(f)->Inner()->pMethods->xClose(reinterpret_cast<File*>(f)->Inner());
        };
// A macro, because the member's name has to vary. The lambda captures nothing and so converts to a
// C function pointer, its argument types deduced from the member it is assigned to.
#define ZT_FORWARD(member)                                                                                             \
    wrapper->m_Methods.member = [](sqlite3_file* f, auto... args) {                                                   \
        return reinterpret_cast<File*>(f)->Inner()->pMethods->member(reinterpret_cast<File*>(f)->Inner(), args...);   \
    }
        ZT_FORWARD(xRead);
        ZT_FORWARD(xWrite);
        ZT_FORWARD(xTruncate);
        ZT_FORWARD(xFileSize);
        ZT_FORWARD(xLock);
        ZT_FORWARD(xUnlock);
        ZT_FORWARD(xCheckReservedLock);
        ZT_FORWARD(xFileControl);
        ZT_FORWARD(xSectorSize);
        ZT_FORWARD(xDeviceCharacteristics);
#undef ZT_FORWARD
        // Without captures the counter can only be reached through m_Owner. The sync is still
        // carried out, so the store behaves as usual.
        wrapper->m_Methods.xSync = [](sqlite3_file* f, int syncFlags) {
            File* w = reinterpret_cast<File*>(f);
            ++w->m_Owner->m_Syncs;
            return w->Inner()->pMethods->xSync(w->Inner(), syncFlags);
        };
        // Versions past 1 (shared memory, memory maps) are not offered.
        wrapper->m_Methods.iVersion = 1;
        wrapper->m_Base.pMethods = &wrapper->m_Methods;
        return SQLITE_OK;
    }

    sqlite3_vfs* m_Base = nullptr;
    sqlite3_vfs m_Vfs {};
    // Counts database and journal files alike, as both are opened through Open.
    int m_Syncs = 0;
};

class ZorbTelemetryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Caches = zt::MakeTempDir("zorb-caches");
        // The zorb subfolder is not made here; CreateDB makes it.
        zorb::SetPreferenceFolders(zt::MakeTempDir("zorb-documents"), m_Caches + "/zorb");
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        zorb::mtxUserInfo().m_iAppSellId = 1234;
        // The store saves a type's priority with the row and sorts by it, so priorities must be
        // set before anything is inserted.
        zorb::setEventsPriority();
        zorb::fillEventsCounterDefaults();
        zorb::telemetrySession() = "s";
        zorb::CoreController::Get().dMaxEventsCache = 100;
        Store().Reset();
    }
    void TearDown() override
    {
        Store().Reset();
        // Drops events a test left in the cache, which the next test's flush would otherwise
        // store.
        zorb::TakeCachedEvents();
        zorb::SetPreferenceFolders({}, {});
        zorb::CoreController::Get().dMaxEventsCache = 0;
    }
    static zorb::TelemetryEventStore& Store() { return zorb::TelemetryEventStore::Get(); }
    std::string Path() const { return m_Caches + "/zorb/1234_trackingdb.sqlite"; }

    std::string m_Caches;
};

TEST_F(ZorbTelemetryStore, TheFileIsMadeWhenMissingEmptyOrDamaged)
{
    ASSERT_TRUE(Store().CreateDB());
    EXPECT_EQ(Store().dbPath(), Path());
    EXPECT_TRUE(std::filesystem::file_size(Path()) > 0);
    EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 2)), 2);

    // A good file is used as it is.
    Store().Reset();
    // Reset forgot the file, so this count first runs CreateDB, which must keep the two rows.
    EXPECT_EQ(Store().GetCount(), 2);

    struct Case {
        const char* m_What;
        std::string m_Bytes;
        bool m_SetAside;
    };
    // An empty file is simply removed, so only the other two leave a ".damaged" copy. The length
    // 16 keeps the zero byte that ends the header, which a plain literal would lose.
    const Case cases[] = {
        {"empty", "", false},
        {"no database", "this is not a database file at all, only text", true},
        {"a damaged header", std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f'), true},
    };
    for (const Case& c : cases) {
        Store().Reset();
        // Removes the copy left by the case before, so the check at the end speaks for this case
        // alone.
        std::filesystem::remove(Path() + ".damaged");
        ASSERT_TRUE(zt::WriteFile(Path(), c.m_Bytes)) << c.m_What;
        EXPECT_EQ(Store().GetCount(), 0) << c.m_What;
        EXPECT_TRUE(Store().bDBCreated()) << c.m_What;
        EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 1)), 1) << c.m_What;
        EXPECT_EQ(Store().GetCount(), 1) << c.m_What;
        EXPECT_EQ(std::filesystem::exists(Path() + ".damaged"), c.m_SetAside) << c.m_What;
    }

    // A database that is not our store, or would run code of its own when we
    // write to it, is set aside too.
    const char* const foreign[] = {
        "create table trackingdb (session text, other integer)",
        "create table other (a); create view trackingdb as select * from other",
        "create table trackingdb (session text, eventType integer, step integer, priority integer, "
        "eventKeyType01 integer, eventValue01 text, eventKeyType02 integer, eventValue02 text, timestamp text); "
        "create trigger grow after insert on trackingdb begin insert into trackingdb select * from trackingdb; end",
    };
    for (const char* sql : foreign) {
        Store().Reset();
        std::filesystem::remove(Path());
        std::filesystem::remove(Path() + ".damaged");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        // Had the trigger survived, each insert would double the table: 1 becomes 2, 3 becomes 6,
        // 7 becomes 14, instead of 3 rows.
        EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 3)), 3) << sql;
        EXPECT_EQ(Store().GetCount(), 3) << sql;
        EXPECT_TRUE(std::filesystem::exists(Path() + ".damaged")) << sql;
    }

    // Without a sell id the file has the plain name; without a Caches folder
    // nothing is written anywhere and every operation gives 0 or nothing.
    Store().Reset();
    zorb::mtxUserInfo().m_iAppSellId = 0;
    EXPECT_TRUE(Store().CreateDB());
    EXPECT_EQ(Store().dbPath(), m_Caches + "/zorb/trackingdb.sqlite");
    Store().Reset();
    zorb::SetPreferenceFolders({}, {});
    // CreateDB gives up before it names a path, and the store stays unprepared, so each operation
    // below tries again and fails the same way.
    EXPECT_FALSE(Store().CreateDB());
    EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 1)), 0);
    EXPECT_EQ(Store().GetCount(), 0);
    EXPECT_TRUE(Store().SelectEvents(10).empty());
}

// Making the file waits for no disk: it holds nothing yet. The first store
// of events still reaches the disk, and a file made so is an ordinary one.
TEST_F(ZorbTelemetryStore, MakingTheFileWaitsForNoSyncAndStoringStillSyncs)
{
    int madeSyncs = -1;
    int storeSyncs = -1;
    {
        // Must be installed before CreateDB to see its opens. The block ends before the file is
        // looked at again, so those opens use the ordinary file system.
        SyncCountingVfs counting;
        ASSERT_TRUE(Store().CreateDB());
        madeSyncs = counting.Syncs();
        EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 2)), 2);
        storeSyncs = counting.Syncs() - madeSyncs;
    }
    EXPECT_EQ(madeSyncs, 0);
    EXPECT_GT(storeSyncs, 0);
    EXPECT_FALSE(std::filesystem::exists(Path() + "-journal"));
    Store().Reset();
    EXPECT_EQ(Store().GetCount(), 2);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "pragma journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    // Turning the journal off holds only for the connection that made the file. A new connection
    // reports SQLite's default mode again.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

TEST_F(ZorbTelemetryStore, BatchesGoInUploadOrderAndOnlyTheUploadedRowsAreDeleted)
{
    // 250 rows in three sessions, stored out of order.
    Store().InsertEvents(StoreEvents("c", 10001, 50));
    Store().InsertEvents(StoreEvents("a", 10001, 100));
    Store().InsertEvents(StoreEvents("b", 10001, 100));
    ASSERT_EQ(Store().GetCount(), 250);

    // All rows share one type and so one priority; session then step decide, and the batch is
    // exactly session a, steps 1 to 100.
    std::vector<zorb::Value> batch = Store().SelectEvents(100);
    ASSERT_EQ(batch.size(), 100u);
    EXPECT_EQ(batch.front().TextOf("session"), "a");
    EXPECT_EQ(batch.front().TextOf("step"), "1");
    EXPECT_EQ(batch.back().TextOf("step"), "100");
    EXPECT_EQ(batch.front().TextOf("eventType"), "10001");
    EXPECT_EQ(batch.front().TextOf("eventKeyType01"), "3");
    EXPECT_EQ(batch.front().TextOf("eventValue01"), "value 1");
    EXPECT_EQ(batch.front().TextOf("eventKeyType02"), "");
    EXPECT_EQ(batch.front().TextOf("timestamp"), "20130615_123456");
    // The priority orders the selection but is not among the selected columns.
    EXPECT_FALSE(batch.front().Find("priority"));

    // Events flushed while the batch is on its way, of a higher priority
    // (they sort before it), survive its deletion.
    for (const zorb::Value& record : StoreEvents("z", 10000, 30))
        zorb::addEventToArray(10000, record);
    EXPECT_TRUE(Store().FlushCachedEvents());
    EXPECT_EQ(Store().GetCount(), 280);
    // Deletion goes by the remembered row ids. Taking the first 100 in upload order instead would
    // remove the 30 new z rows unsent.
    EXPECT_EQ(Store().DeleteEvents(100), 100);
    EXPECT_EQ(Store().GetCount(), 180);
    batch = Store().SelectEvents(200);
    ASSERT_EQ(batch.size(), 180u);
    // The higher priority first, though its session sorts last.
    EXPECT_EQ(batch.front().TextOf("session"), "z");
    // Rows 0 to 29 are z, 30 to 129 are b and 130 to 179 are c.
    EXPECT_EQ(batch[30].TextOf("session"), "b");
    EXPECT_EQ(batch.back().TextOf("session"), "c");
    // A second deletion without a new selection deletes nothing.
    EXPECT_EQ(Store().DeleteEvents(180), 180);
    // The first deletion also dropped the remembered ids, so the count is clamped to 0.
    EXPECT_EQ(Store().DeleteEvents(180), 0);
    EXPECT_EQ(Store().GetCount(), 0);
}

TEST_F(ZorbTelemetryStore, AFullStoreMakesRoomForNewEventsAndCountsWhatWent)
{
    ASSERT_EQ(Store().InsertEvents(StoreEvents("a", 60002, 9990)), 9990);
    // Only 10 of the 20 fit: 9990 + 10 reaches the limit of 10000.
    ASSERT_EQ(Store().InsertEvents(StoreEvents("a", 10000, 20, 9991)), 10);
    ASSERT_EQ(Store().GetCount(), zorb::TelemetryEventStore::kMaxRows);
    // The literal full-store rule still holds for a plain insert.
    EXPECT_EQ(Store().InsertEvents(StoreEvents("b", 10000, 1)), 0);

    for (const zorb::Value& record : StoreEvents("b", 10000, 3))
        zorb::addEventToArray(10000, record);
    // The excess is 10000 + 3 cached + 1 for the purge record - 10000 = 4, so four rows go and
    // four come in.
    EXPECT_TRUE(Store().FlushCachedEvents());
    EXPECT_EQ(Store().GetCount(), zorb::TelemetryEventStore::kMaxRows);
    EXPECT_EQ(zorb::CachedEventCount(), 0u);

    const std::vector<zorb::Value> batch = Store().SelectEvents(zorb::TelemetryEventStore::kMaxRows);
    // Starting at -1 tells a missing purge record from one that counts nothing.
    int newEvents = 0, lowest = 0, purged = -1;
    for (const zorb::Value& record : batch) {
        newEvents += record.TextOf("session") == "b" && record.TextOf("eventType") == "10000";
        lowest += record.TextOf("eventType") == "60002";
        if (record.TextOf("eventType") == "70000")
            purged = zorb::IntOf(record.Find("eventValue01"));
    }
    EXPECT_EQ(newEvents, 3);
    // Three events and the purge record needed four rows of the lowest type.
    EXPECT_EQ(lowest, 9990 - 4);
    EXPECT_EQ(purged, 4);
    EXPECT_EQ(batch.front().TextOf("eventType"), "70000");
}

TEST_F(ZorbTelemetryStore, RowIdsPastTheLimitDoNotStopInsertion)
{
    ASSERT_TRUE(Store().CreateDB());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // What years of uploads leave: few rows, large row ids.
    ASSERT_EQ(sqlite3_exec(db, "insert into trackingdb (rowid, session, eventType) values (20000, 'old', 10000)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // New row ids continue above 20000, past kMaxRows, yet the table holds a single row, so all
    // five must go in.
    EXPECT_EQ(Store().InsertEvents(StoreEvents("s", 10000, 5)), 5);
    EXPECT_EQ(Store().GetCount(), 6);
}

TEST_F(ZorbTelemetryStore, TextsReachTheDatabaseOnlyAsValues)
{
    // Pasted into a statement's text, this would close the literal and drop the table; bound as a
    // value it must come back unchanged.
    const std::string hostile = "x'); drop table trackingdb; --";
    std::vector<zorb::Value> records = StoreEvents(hostile, 10000, 1);
    records[0].SetText("eventValue01", "a\"b'c");
    ASSERT_EQ(Store().InsertEvents(records), 1);
    const std::vector<zorb::Value> batch = Store().SelectEvents(5);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].TextOf("session"), hostile);
    EXPECT_EQ(batch[0].TextOf("eventValue01"), "a\"b'c");
}

TEST_F(ZorbTelemetryStore, DisabledTypesAreRemovedFromTheStore)
{
    Store().InsertEvents(StoreEvents("a", 10000, 3));
    Store().InsertEvents(StoreEvents("a", 10001, 2));
    zorb::mtxUserInfo().m_DisabledEvents = zorb::Value::MakeArray();
    zorb::mtxUserInfo().m_DisabledEvents.Append(zorb::Value::MakeText("10000"));
    // Acts only on a store already prepared, which the inserts above have seen to. Both types lie
    // within the rows it looks at, and only the refused one loses its rows.
    Store().RemoveDisabledEvents();
    const std::vector<zorb::Value> batch = Store().SelectEvents(10);
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].TextOf("eventType"), "10001");
}

} // namespace
