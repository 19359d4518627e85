// The telemetry events waiting for upload, kept in an SQLite database in the
// SDK's Caches folder ("<sellId>_trackingdb.sqlite"), so that events survive
// until the tracking service has taken them. Every operation opens the
// file, does its work and closes it again; main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorb {

class TelemetryEventStore {
public:
    // The store holds at most this many rows; a flush into a full store
    // makes room by deleting its oldest rows of the lowest priority.
    static constexpr int kMaxRows = 10000;

    static TelemetryEventStore& Get();

    // Names the database file in the SDK's Caches folder and makes it ready:
    // a non-empty file is used, an empty or missing one gets the table, a
    // damaged one is set aside ("<name>.damaged") and made afresh. False
    // (logged) when no Caches folder is named yet or the file cannot be made.
    bool CreateDB();
    // Inserts the records in order with their priority (the type's rank);
    // nothing into a full store. The number of rows inserted.
    int InsertEvents(const std::vector<Value>& records);
    // The number of rows; 0 when the database cannot be read.
    int GetCount();
    // At most `n` records in upload order (priority, session, step, row id),
    // each with the upload's keys. The rows are remembered for DeleteEvents.
    std::vector<Value> SelectEvents(int n);
    // Deletes the first `n` rows of the last selection, by row id, so rows
    // stored since the selection stay. The number deleted.
    int DeleteEvents(int n);
    // Deletes the stored events of types AllowEvent now refuses (looking at
    // the first 1000 rows of the upload order).
    void RemoveDisabledEvents();

    // Moves the memory cache into the store, making room when it is full
    // (the rows deleted counted in the purge record); true when the store
    // holds events to upload.
    bool FlushCachedEvents();

    const std::string& dbPath() const { return m_Path; }
    bool bDBCreated() const { return m_Created; }
    // Tests: forget the prepared file, so the next operation prepares it
    // again under the Caches folder named then.
    void Reset();

private:
    struct Database;
    // Opens the prepared file (preparing it first); null, logged, on failure.
    bool Open(Database& database);
    int InsertInto(Database& database, const std::vector<Value>& records);
    int DeleteLowestRows(Database& database, int count);

    std::string m_Path;
    bool m_Created = false;
    std::vector<int64_t> m_SelectedRowIds;
};

// Installs the store's flush as the controller's telemetry flush.
void InstallTelemetryEventStore();

} // namespace zorb
