// The telemetry event store over SQLite. Every value reaches SQL through a
// bound parameter, never through the statement's text.
#include "zorb/core/TelemetryEventStore.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/TelemetryEvents.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace zorb {

namespace {

constexpr const char* kDatabaseFileName = "trackingdb.sqlite";
constexpr const char* kCreateTable =
    "create table if not exists trackingdb (session text, eventType integer, step integer, priority integer, "
    "eventKeyType01 integer, eventValue01 text, eventKeyType02 integer, eventValue02 text, timestamp text)";
constexpr const char* kUploadOrder = " order by priority asc, session asc, step asc, rowid asc limit ?";

// One prepared statement, finalized when it goes.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_Statement, nullptr) != SQLITE_OK)
            m_Statement = nullptr;
    }
    ~SqlStatement() { sqlite3_finalize(m_Statement); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool IsValid() const { return m_Statement != nullptr; }
    sqlite3_stmt* Get() const { return m_Statement; }
    void BindText(int index, const std::string& text)
    {
        sqlite3_bind_text(m_Statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // A record's field in its text form; a text is bound where it stands,
    // as the record outlives the statement's step.
    void BindField(int index, const Value& record, const char* key)
    {
        const Value* value = record.Find(key);
        if (value && value->IsText())
            sqlite3_bind_text(m_Statement, index, value->AsText().data(), int(value->AsText().size()), SQLITE_STATIC);
        else
            BindText(index, CheckNullString(value));
    }
    void BindInt(int index, int64_t value) { sqlite3_bind_int64(m_Statement, index, value); }
    std::string TextAt(int column) const
    {
        const unsigned char* text = sqlite3_column_text(m_Statement, column);
        return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(m_Statement, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* m_Statement = nullptr;
};

bool ExecuteSql(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The row count, or -1 when the table cannot be read.
int CountRows(sqlite3* db)
{
    SqlStatement count(db, "select count(*) from trackingdb");
    if (!count.IsValid() || sqlite3_step(count.Get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(count.Get(), 0);
}

// True when the file holds our table with all its columns and nothing that
// would run on its own when we write (a trigger) or stand in for the table
// (a view): the file is outside input like any other.
bool IsUsable(sqlite3* db)
{
    SqlStatement columns(db, "select session, eventType, step, priority, eventKeyType01, eventValue01, eventKeyType02, "
                          "eventValue02, timestamp from trackingdb limit 0");
    SqlStatement extras(db, "select count(*) from sqlite_master where type in ('trigger', 'view')");
    return columns.IsValid() && extras.IsValid() && sqlite3_step(extras.Get()) == SQLITE_ROW &&
           sqlite3_column_int(extras.Get(), 0) == 0 && CountRows(db) >= 0;
}

// Makes the table in the file at `path` (creating the file when asked);
// true when the file is usable.
bool PrepareFile(const std::string& path, bool create)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    bool good = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK;
    // A file made here holds nothing yet, so its making needs no journal
    // and no syncs: a crash meanwhile leaves an empty or damaged file, which
    // the next start sets aside and makes afresh, and the first store of
    // events commits the new table with it.
    if (good && create)
        good = ExecuteSql(db, "pragma journal_mode=off") && ExecuteSql(db, "pragma synchronous=off");
    good = good && ExecuteSql(db, kCreateTable) && IsUsable(db);
    sqlite3_close(db);
    return good;
}

} // namespace

struct TelemetryEventStore::Database {
    sqlite3* m_Db = nullptr;
    ~Database() { sqlite3_close(m_Db); }
};

TelemetryEventStore& TelemetryEventStore::Get()
{
    static TelemetryEventStore store;
    return store;
}

void TelemetryEventStore::Reset()
{
    m_Path.clear();
    m_Created = false;
    m_SelectedRowIds.clear();
}

bool TelemetryEventStore::CreateDB()
{
    const std::string& folder = GetPreferenceFolder(true);
    if (folder.empty()) {
        PRINT_LOG("Error!!!!! Not able to create tracking dabase -- no Caches folder is named yet");
        return false;
    }
    const int sellId = mtxUserInfo().m_iAppSellId;
    std::string name = kDatabaseFileName;
    if (sellId == 0)
        PRINT_LOG("Warning!!!!Creating DB: App Sell Id is Not Set.");
    else
        name = IntToNSString(sellId) + "_" + name;
    m_Path = folder + "/" + name;
    PRINT_LOG("Checking DB file exists at path: " + m_Path);

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::uintmax_t size = std::filesystem::file_size(m_Path, error);
    if (!error && size > 0) {
        if (PrepareFile(m_Path, false)) {
            PRINT_LOG("DB File Exists and contents are good.");
            m_Created = true;
            return true;
        }
        // A damaged file is kept aside for inspection, never read again.
        PRINT_LOG("DB File at " + m_Path + " is damaged; it is set aside and made afresh.");
        std::filesystem::rename(m_Path, m_Path + ".damaged", error);
        if (error)
            std::filesystem::remove(m_Path, error);
    } else if (!error) {
        PRINT_LOG("DB File Exists but contents are exmpty");
        std::filesystem::remove(m_Path, error);
    } else {
        PRINT_LOG("DB File Not exists at path: " + m_Path);
    }
    if (!PrepareFile(m_Path, true)) {
        PRINT_LOG("Error!!!!! Not able to create tracking dabase -- " + m_Path);
        std::filesystem::remove(m_Path, error);
        return false;
    }
    m_Created = true;
    return true;
}

bool TelemetryEventStore::Open(Database& database)
{
    if (!m_Created && !CreateDB())
        return false;
    if (sqlite3_open_v2(m_Path.c_str(), &database.m_Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        PRINT_LOG(std::string("Error while opening Database: '") +
                  (database.m_Db ? sqlite3_errmsg(database.m_Db) : "out of memory") + "'");
        return false;
    }
    return true;
}

int TelemetryEventStore::InsertEvents(const std::vector<Value>& records)
{
    Database database;
    if (!Open(database))
        return 0;
    return InsertInto(database, records);
}

int TelemetryEventStore::InsertInto(Database& database, const std::vector<Value>& records)
{
    int rows = CountRows(database.m_Db);
    if (rows < 0 || rows >= kMaxRows || records.empty()) {
        PRINT_LOG("Events Array Count: " + IntToNSString(int(records.size())));
        return 0;
    }
    SqlStatement insert(database.m_Db,
                     "insert into trackingdb (session, eventType, step, priority, eventKeyType01, eventValue01, "
                     "eventKeyType02, eventValue02, timestamp) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.IsValid()) {
        PRINT_LOG(std::string("Error while inserting data '") + sqlite3_errmsg(database.m_Db) + "'");
        return 0;
    }
    // One transaction: one write of the file for the whole flush.
    ExecuteSql(database.m_Db, "begin");
    int inserted = 0;
    for (const Value& record : records) {
        // The bound is the number of rows, not the row id: row ids keep
        // growing as uploaded rows go, and would soon admit one row a flush.
        if (rows >= kMaxRows)
            break;
        const int type = IntOf(record.Find("eventType"));
        sqlite3_reset(insert.Get());
        insert.BindField(1, record, "session");
        insert.BindInt(2, type);
        insert.BindInt(3, IntOf(record.Find("step")));
        insert.BindInt(4, EventPriority(type));
        // Key types go in as texts, so an empty one reads back empty.
        insert.BindField(5, record, "eventKeyType01");
        insert.BindField(6, record, "eventValue01");
        insert.BindField(7, record, "eventKeyType02");
        insert.BindField(8, record, "eventValue02");
        insert.BindField(9, record, "timestamp");
        if (sqlite3_step(insert.Get()) != SQLITE_DONE) {
            PRINT_LOG(std::string("Error while inserting data '") + sqlite3_errmsg(database.m_Db) + "'");
            continue;
        }
        ++inserted;
        ++rows;
    }
    if (!ExecuteSql(database.m_Db, "commit")) {
        PRINT_LOG(std::string("Error while inserting data '") + sqlite3_errmsg(database.m_Db) + "'");
        ExecuteSql(database.m_Db, "rollback");
        return 0;
    }
    PRINT_LOG("Last ROW Inserted at '" + std::to_string(sqlite3_last_insert_rowid(database.m_Db)) + "'");
    return inserted;
}

int TelemetryEventStore::GetCount()
{
    Database database;
    if (!Open(database))
        return 0;
    return std::max(0, CountRows(database.m_Db));
}

std::vector<Value> TelemetryEventStore::SelectEvents(int n)
{
    m_SelectedRowIds.clear();
    std::vector<Value> records;
    PRINT_LOG("Selecting Events Count '" + IntToNSString(n) + "'");
    Database database;
    if (n <= 0 || !Open(database))
        return records;
    SqlStatement select(database.m_Db,
                     std::string("select rowid, session, eventType, step, eventKeyType01, eventValue01, "
                                 "eventKeyType02, eventValue02, timestamp from trackingdb") +
                         kUploadOrder);
    if (!select.IsValid())
        return records;
    select.BindInt(1, n);
    static const char* const kKeys[] = {"session",      "eventType",      "step",         "eventKeyType01",
                                        "eventValue01", "eventKeyType02", "eventValue02", "timestamp"};
    int step;
    while ((step = sqlite3_step(select.Get())) == SQLITE_ROW) {
        Value record = Value::MakeDictionary();
        for (int i = 0; i < 8; ++i)
            record.SetText(kKeys[i], select.TextAt(i + 1));
        m_SelectedRowIds.push_back(sqlite3_column_int64(select.Get(), 0));
        records.push_back(std::move(record));
    }
    // A selection that broke off part way is no selection: nothing of it may
    // be deleted as if it had been sent.
    if (step != SQLITE_DONE) {
        m_SelectedRowIds.clear();
        records.clear();
    }
    PRINT_LOG("Selected Events Count '" + IntToNSString(int(records.size())) + "'");
    return records;
}

int TelemetryEventStore::DeleteEvents(int n)
{
    const size_t count = size_t(std::clamp<int64_t>(n, 0, int64_t(m_SelectedRowIds.size())));
    Database database;
    if (count == 0 || !Open(database))
        return 0;
    SqlStatement remove(database.m_Db, "delete from trackingdb where rowid = ?");
    if (!remove.IsValid()) {
        PRINT_LOG(std::string("Error while deleting data '") + sqlite3_errmsg(database.m_Db) + "'");
        return 0;
    }
    ExecuteSql(database.m_Db, "begin");
    int deleted = 0;
    for (size_t i = 0; i < count; ++i) {
        sqlite3_reset(remove.Get());
        remove.BindInt(1, m_SelectedRowIds[i]);
        if (sqlite3_step(remove.Get()) != SQLITE_DONE) {
            PRINT_LOG(std::string("Error while deleting data '") + sqlite3_errmsg(database.m_Db) + "'");
            continue;
        }
        deleted += sqlite3_changes(database.m_Db);
    }
    if (!ExecuteSql(database.m_Db, "commit")) {
        PRINT_LOG(std::string("Error while deleting data '") + sqlite3_errmsg(database.m_Db) + "'");
        ExecuteSql(database.m_Db, "rollback");
        return 0;
    }
    m_SelectedRowIds.erase(m_SelectedRowIds.begin(), m_SelectedRowIds.begin() + long(count));
    PRINT_LOG("'" + IntToNSString(deleted) + "' events deleted");
    return deleted;
}

void TelemetryEventStore::RemoveDisabledEvents()
{
    if (!m_Created)
        return;
    Database database;
    if (!Open(database))
        return;
    std::set<int> disabled;
    {
        SqlStatement select(database.m_Db, std::string("select eventType from trackingdb") + kUploadOrder);
        if (!select.IsValid()) {
            PRINT_LOG("Remove Disabled Events : Unable to prepare statement.");
            return;
        }
        select.BindInt(1, 1000);
        while (sqlite3_step(select.Get()) == SQLITE_ROW) {
            const int type = sqlite3_column_int(select.Get(), 0);
            if (!AllowEvent(type))
                disabled.insert(type);
        }
    }
    PRINT_LOG("Removing " + IntToNSString(int(disabled.size())) + " Disabled Events");
    for (int type : disabled) {
        SqlStatement remove(database.m_Db, "delete from trackingdb where eventType=?");
        if (!remove.IsValid()) {
            PRINT_LOG("Remove Disabled Events : Unable to prepare statement.");
            return;
        }
        remove.BindInt(1, type);
        if (sqlite3_step(remove.Get()) != SQLITE_DONE) {
            PRINT_LOG("Remove Disabled Events : Unable to execute statement.");
            return;
        }
    }
}

int TelemetryEventStore::DeleteLowestRows(Database& database, int count)
{
    SqlStatement remove(database.m_Db, "delete from trackingdb where rowid in (select rowid from trackingdb "
                                    "order by priority desc, rowid asc limit ?)");
    if (!remove.IsValid())
        return 0;
    remove.BindInt(1, count);
    if (sqlite3_step(remove.Get()) != SQLITE_DONE)
        return 0;
    return sqlite3_changes(database.m_Db);
}

bool TelemetryEventStore::FlushCachedEvents()
{
    // One opening of the file for the whole flush.
    Database database;
    if (!Open(database))
        return false;
    const size_t cached = CachedEventCount();
    if (cached > 0) {
        const int rows = CountRows(database.m_Db);
        if (rows >= 0 && rows + int64_t(cached) > kMaxRows) {
            // A full store gives up its oldest lowest-priority rows rather
            // than lose the newer events; the purge record (one more row
            // when it is not cached yet) counts them.
            const bool purgeCached = IntOf(mtxUserInfo().m_EventsCounter.Find(IntToNSString(kPurgeEventType))) > 0;
            const int64_t excess = rows + int64_t(cached) + (purgeCached ? 0 : 1) - kMaxRows;
            const int deleted = DeleteLowestRows(database, int(std::min<int64_t>(excess, kMaxRows)));
            logPurgeEvent(deleted);
        }
        InsertInto(database, TakeCachedEvents());
    }
    return CountRows(database.m_Db) > 0;
}

void InstallTelemetryEventStore()
{
    SetTelemetryFlush([] { return TelemetryEventStore::Get().FlushCachedEvents(); });
}

} // namespace zorb
