// The allocation metrics: the process-wide table of live allocations grouped
// into named allocation groups, with aligned-text or CSV reports written to a
// log channel (or a report file) and set operations on snapshots of the
// table. Alive from the static start to the static shutdown, whose group
// report goes to the console. The engine's allocation entry points keep no
// bookkeeping, so nothing records into the table and the reports hold their
// headers and the groups' zero counters only.
#pragma once

#include "qf/Memory.h"
#include "qf/ThreadLock.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <functional>

namespace qf {
namespace log {
class LogBuffer;
} // namespace log

namespace debug {

// One live allocation, copied by value into snapshots.
struct Allocation {
    void* addr = nullptr;
    int32_t size = 0;
    const char* name = nullptr;
    const char* filename = nullptr;
    int32_t line = 0;
    AllocationGroup* group = nullptr;
    const char* context = nullptr;
    // Total bytes of a summarised run.
    int32_t bytes = 0;
    // Sequence number; after Summarize, how many records the run merged.
    int32_t id = 0;
};

using AllocationVector = vnstl::vector<Allocation, MallocVNSTLAllocator>;

// Field mask bits: which fields sort, summarise and make report columns.
enum AllocationField : int {
    kAllocationId = 0x001,
    kAllocationGroup = 0x002,
    kAllocationContext = 0x004,
    kAllocationAddr = 0x008,
    kAllocationName = 0x010,
    kAllocationSize = 0x020,
    kAllocationFilename = 0x040,
    kAllocationLine = 0x080,
    // Every per-allocation field.
    kAllocationAllFields = 0x1FF,
    kAllocationBytes = 0x200,
    kAllocationCount = 0x400,
};

class AllocationMetrics {
public:
    // Whether the first record sorts before the second.
    using Comparator = std::function<bool(const Allocation&, const Allocation&)>;

    // Creates the metrics with the groups "total", "default", "debug",
    // "string" and "cstring", all counters 0, unless they exist or have been
    // shut down.
    static void Init();
    // Writes the group report to the console (on a channel "shutdown") and
    // frees the metrics for good: nothing creates them again.
    static void Shutdown();
    // The metrics, created here when none exist yet; null after Shutdown.
    static AllocationMetrics* GetAllocationMetrics();
    // The metrics without creating them: null before Init and after Shutdown.
    static AllocationMetrics* Get();
    static bool IsCleanedUp();

    // Groups in list order: cstring, string, default, debug, total.
    AllocationGroup* GetFirstGroup() const { return m_First; }
    // The group whose name has that text, or null.
    AllocationGroup* FindGroup(const char* name) const;

    // Cells are written as CSV ("value,") instead of aligned text.
    void SetFormatCSV(bool csv) { m_FormatCSV = csv; }
    // Reports go to a file under "/var/reports/" instead of the channel's
    // listener.
    void SetReportToFile(bool toFile) { m_ReportToFile = toFile; }

    // A copy of every record of the table, taken under the lock.
    AllocationVector GetAllocations();
    // The records of `b` whose id occurs in `a`, in ascending id order.
    AllocationVector GetIntersection(AllocationVector a, AllocationVector b) const;
    // The records of `b` whose id occurs nowhere in `a`, in ascending id order.
    AllocationVector GetDifference(AllocationVector a, AllocationVector b) const;
    // Sorts `records` and merges each run that `compare` finds equal into
    // its first record: id becomes the run's length, bytes its total size.
    void Summarize(AllocationVector& records, const Comparator& compare) const;
    // A comparator ascending by the fields of `mask`.
    Comparator CompareFields(int mask) const;

    // The table of groups and their counters, under the lock.
    void ReportGroups(log::LogBuffer& buffer);
    // A snapshot summarised by the fields of `fields` (unless it asks for
    // every field), sorted and reported.
    void ReportSummary(log::LogBuffer& buffer, int fields, const char* reportName);
    // One table of `records` with the columns of `columns`.
    void Report(log::LogBuffer& buffer, AllocationVector records, int columns, const char* reportName);

    // Public, as the debug action registry holds it while it changes.
    ThreadLock m_Lock;

private:
    class ScopedReport;

    AllocationMetrics();
    ~AllocationMetrics();
    AllocationMetrics(const AllocationMetrics&) = delete;
    AllocationMetrics& operator=(const AllocationMetrics&) = delete;

    void PushGroup(AllocationGroup* group);
    int GroupPosition(const AllocationGroup* group) const;

    void WriteText(log::LogBuffer& buffer, const char* value, int width, bool leftAlign) const;
    void WriteNumber(log::LogBuffer& buffer, int32_t value, int width) const;
    void WriteAddress(log::LogBuffer& buffer, const void* value, int width) const;
    void WriteEnd(log::LogBuffer& buffer) const;

    AllocationGroup m_Total;
    AllocationGroup m_Default;
    AllocationGroup m_Debug;
    AllocationGroup m_String;
    AllocationGroup m_CString;
    vnstl::hash_map<void*, Allocation, vnstl::hash<void*>, std::equal_to<void*>, MallocVNSTLAllocator> m_Allocations;
    AllocationGroup* m_First = nullptr;
    bool m_FormatCSV = false;
    bool m_ReportToFile = false;
};

} // namespace debug
} // namespace qf
