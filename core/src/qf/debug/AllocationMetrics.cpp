// The allocation metrics' table, its reports and its snapshot operations.
#include "qf/debug/AllocationMetrics.h"

#include "qf/ConsoleListener.h"
#include "qf/IOutputStream.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <ostream>

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so they are valid whichever static object starts first.
AllocationMetrics* s_AllocationMetrics = nullptr;
// Set once by Shutdown and not cleared again; it stops GetAllocationMetrics from creating a second
// table during the rest of the static shutdown.
bool s_CRTCleanup = false;

// Record strings may be null. Mapping null to "" lets them go to strcmp and to a stream, and makes
// null and empty text compare equal.
const char* AllocationMetricsText(const char* text)
{
    return text ? text : "";
}

// The last component of a source path: report columns are narrow.
const char* AllocationMetricsFileName(const char* path)
{
    path = AllocationMetricsText(path);
    // "core/src/qf/Symbol.cpp" gives "Symbol.cpp"; a path without a slash is returned whole. The
    // result points into `path`, so nothing is allocated.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One report column. m_Bit is tested against the caller's column mask and also selects the record
// field in Report. m_Width is a minimum for aligned text and is ignored in CSV. m_Left places the
// header only; the cells below get their alignment from the writer Report calls for them.
struct AllocationMetricsColumn {
    int m_Bit;
    const char* m_Header;
    int m_Width;
    bool m_Left;
};

// Report columns in the order they are written.
constexpr AllocationMetricsColumn kAllocationMetricsColumns[] = {
    { kAllocationGroup, "group", 20, true },   { kAllocationContext, "context", 60, true },
    { kAllocationAddr, "addr", 10, false },    { kAllocationId, "id", 10, false },
    { kAllocationName, "name", 30, true },     { kAllocationSize, "size", 10, false },
    { kAllocationFilename, "filename", 30, true }, { kAllocationLine, "line", 10, false },
    { kAllocationCount, "count", 10, false },  { kAllocationBytes, "bytes", 10, false },
};

} // namespace

// Sends one channel into a report file while a report is written, when the
// metrics are asked for files and the file opens; otherwise does nothing.
class AllocationMetrics::ScopedReport : public log::ILogListener {
public:
    // Opens the file first and takes over the channel's listener only if that worked. A non-null
    // m_Stream therefore also means that the listener was swapped, which is what the destructor
    // checks before putting the old one back.
    ScopedReport(const AllocationMetrics& metrics, log::LogBuffer& buffer, const char* name) : m_Buffer(buffer)
    {
        if (!metrics.m_ReportToFile)
            return;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[64];
        // tm_year counts from 1900 and tm_mon from 0. Numbers are not zero-padded: 5 March 2024 at
        // 09:07:03 becomes " 2024-3-5 9.7.3". The stamp is only as fine as a second, so two
        // reports of one name within the same second get the same path.
        std::snprintf(stamp, sizeof stamp, " %d-%d-%d %d.%d.%d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        const CString path = CString("/var/reports/") + AllocationMetricsText(name) + stamp + ".csv";
        VFS* vfs = VFS::GetVFS();
        m_Stream = vfs ? vfs->OpenOutputStream(path) : nullptr;
        if (m_Stream)
            m_Previous = m_Buffer.SetListener(this);
    }
    ~ScopedReport() override
    {
        if (!m_Stream)
            return;
        // The old listener goes back before the stream is closed, because OnMessage writes through
        // m_Stream without a check.
        m_Buffer.SetListener(m_Previous);
        m_Stream.reset();
    }
    ScopedReport(const ScopedReport&) = delete;
    ScopedReport& operator=(const ScopedReport&) = delete;

    void OnMessage(log::LogBuffer*, log::LogBuffer*, const char* text, int length) override
    {
        m_Stream->Write(text, length);
    }

private:
    log::LogBuffer& m_Buffer;
    log::ILogListener* m_Previous = nullptr;
    std::unique_ptr<IOutputStream> m_Stream;
};

AllocationMetrics::AllocationMetrics()
    : m_Total("total")
    , m_Default("default")
    , m_Debug("debug")
    , m_String("string")
    , m_CString("cstring")
{
    // PushGroup inserts at the front, so this order is the reverse of the list that readers walk:
    // "total" goes in first and ends up last.
    for (AllocationGroup* group : { &m_Total, &m_Debug, &m_Default, &m_String, &m_CString })
        PushGroup(group);
}

AllocationMetrics::~AllocationMetrics() = default;

// Links a group in at the head. The groups are members of the metrics, so the list owns nothing
// and needs no teardown.
void AllocationMetrics::PushGroup(AllocationGroup* group)
{
    group->m_Prev = nullptr;
    group->m_Next = m_First;
    if (m_First)
        m_First->m_Prev = group;
    m_First = group;
}

// Rank of a group for sorting, which differs from its place in the list: total 0, default 1, debug
// 2, string 3, cstring 4. A group that is none of these ranks 5, and a record without a group gets
// -1 and sorts first.
int AllocationMetrics::GroupPosition(const AllocationGroup* group) const
{
    const AllocationGroup* const order[] = { &m_Total, &m_Default, &m_Debug, &m_String, &m_CString };
    for (int i = 0; i < 5; ++i) {
        if (order[i] == group)
            return i;
    }
    return group ? 5 : -1;
}

AllocationGroup* AllocationMetrics::FindGroup(const char* name) const
{
    if (!name)
        return nullptr;
    // By text: a caller's copy of a name finds the group as well as the
    // group's own string does.
    for (AllocationGroup* group = m_First; group; group = group->m_Next) {
        if (group->m_Name && std::strcmp(group->m_Name, name) == 0)
            return group;
    }
    return nullptr;
}

void AllocationMetrics::Init()
{
    GetAllocationMetrics();
}

AllocationMetrics* AllocationMetrics::GetAllocationMetrics()
{
    // The flag is needed beside the pointer: both "not created yet" and "shut down" leave the
    // pointer null, and only the first may create. A failed malloc leaves it null too, so callers
    // must expect null.
    if (!s_AllocationMetrics && !s_CRTCleanup) {
        // Plain malloc: the metrics must not count themselves.
        void* block = std::malloc(sizeof(AllocationMetrics));
        if (block)
            s_AllocationMetrics = new (block) AllocationMetrics;
    }
    return s_AllocationMetrics;
}

void AllocationMetrics::Shutdown()
{
    // Uses the creating accessor, so the group report is written even when nothing has asked for
    // the metrics before.
    AllocationMetrics* metrics = GetAllocationMetrics();
    if (metrics) {
        log::LogBuffer shutdown("shutdown", &log::ConsoleListener::GetConsoleListener(), true, false);
        metrics->ReportGroups(shutdown);
    }
    // The pointer is cleared and the flag set before the object is destroyed, so a call to Get or
    // GetAllocationMetrics made during destruction gets null instead of a dying object.
    s_AllocationMetrics = nullptr;
    s_CRTCleanup = true;
    if (metrics) {
        // Built by placement new in a malloc block, so it needs the explicit destructor call and
        // free; delete would not match.
        metrics->~AllocationMetrics();
        std::free(metrics);
    }
}

AllocationMetrics* AllocationMetrics::Get()
{
    return s_AllocationMetrics;
}

bool AllocationMetrics::IsCleanedUp()
{
    return s_CRTCleanup;
}

AllocationVector AllocationMetrics::GetAllocations()
{
    // Held until the copy is complete. The copies share their name, file and context pointers with
    // the table; only the records themselves are duplicated.
    ScopedThreadLock hold(m_Lock);
    AllocationVector records;
    records.reserve(m_Allocations.size());
    for (const auto& entry : m_Allocations)
        records.push_back(entry.second);
    return records;
}

namespace {

// The records of `b` whose id `a` holds (or, with `found` false, lacks), in
// the order of their ids.
AllocationVector AllocationMetricsMatch(AllocationVector a, AllocationVector b, bool found)
{
    // Both arguments are copies, so sorting them leaves the caller's snapshots as they were. The
    // single pass below depends on both being in id order.
    const auto byId = [](const Allocation& x, const Allocation& y) { return x.id < y.id; };
    std::sort(a.begin(), a.end(), byId);
    std::sort(b.begin(), b.end(), byId);
    AllocationVector result;
    auto inA = a.begin();
    for (const Allocation& record : b) {
        // The cursor only moves forward and stays on a match, so a repeated id in `b` is judged
        // the same way each time. With `a` holding 2, 4 and `b` holding 1, 2, 4, 5, 9, `found`
        // true yields 2, 4 and false yields 1, 5, 9.
        while (inA != a.end() && inA->id < record.id)
            ++inA;
        if ((inA != a.end() && inA->id == record.id) == found)
            result.push_back(record);
    }
    return result;
}

} // namespace

AllocationVector AllocationMetrics::GetIntersection(AllocationVector a, AllocationVector b) const
{
    return AllocationMetricsMatch(std::move(a), std::move(b), true);
}

AllocationVector AllocationMetrics::GetDifference(AllocationVector a, AllocationVector b) const
{
    return AllocationMetricsMatch(std::move(a), std::move(b), false);
}

// The mask picks the fields, but their precedence is fixed by the order of the tests below: id,
// group, context, address, name, file name, line, size, bytes, count. A mask of 0 makes all
// records equal. The comparator keeps `this` for GroupPosition, so it must not outlive the
// metrics.
AllocationMetrics::Comparator AllocationMetrics::CompareFields(int mask) const
{
    return [this, mask](const Allocation& a, const Allocation& b) {
        // Three-way answers; numbers and addresses compare with <, never by
        // a difference cut to 32 bits, so that the order stays strict.
        auto number = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        auto text = [](const char* x, const char* y) {
            const int order = std::strcmp(AllocationMetricsText(x), AllocationMetricsText(y));
            return order < 0 ? -1 : (order > 0 ? 1 : 0);
        };
        int order = 0;
        if (!order && (mask & kAllocationId))
            order = number(a.id, b.id);
        if (!order && (mask & kAllocationGroup))
            order = number(GroupPosition(a.group), GroupPosition(b.group));
        if (!order && (mask & kAllocationContext))
            order = text(a.context, b.context);
        if (!order && (mask & kAllocationAddr))
            order = number(reinterpret_cast<uintptr_t>(a.addr), reinterpret_cast<uintptr_t>(b.addr));
        if (!order && (mask & kAllocationName))
            order = text(a.name, b.name);
        if (!order && (mask & kAllocationFilename))
            order = text(a.filename, b.filename);
        if (!order && (mask & kAllocationLine))
            order = number(a.line, b.line);
        if (!order && (mask & kAllocationSize))
            order = number(a.size, b.size);
        if (!order && (mask & kAllocationBytes))
            order = number(a.bytes, b.bytes);
        // Summarize stores a run's length in `id`, so sorting by count reads that field.
        if (!order && (mask & kAllocationCount))
            order = number(a.id, b.id);
        return order < 0;
    };
}

void AllocationMetrics::Summarize(AllocationVector& records, const Comparator& compare) const
{
    // Sorting with the same comparator brings equal records together; the loop below only merges
    // neighbours.
    std::sort(records.begin(), records.end(), compare);
    // Results are written back into the same vector. `kept` never passes `i`, so no unread record
    // is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < records.size();) {
        Allocation run = records[i];
        int32_t count = 0;
        int64_t bytes = 0;
        size_t j = i;
        // Equal means that neither record sorts before the other. The run starts at its own first
        // record, so `count` is at least 1 and the outer loop always advances.
        for (; j < records.size() && !compare(run, records[j]) && !compare(records[j], run); ++j) {
            ++count;
            bytes += records[j].size;
        }
        run.id = count;
        // The sum is kept in 64 bits and clamped to fit the field: two blocks of 2000000000 bytes
        // report 2147483647 instead of a wrapped negative number.
        run.bytes = int32_t(std::clamp<int64_t>(bytes, INT32_MIN, INT32_MAX));
        records[kept++] = run;
        i = j;
    }
    records.resize(kept);
}

void AllocationMetrics::WriteText(log::LogBuffer& buffer, const char* value, int width, bool leftAlign) const
{
    if (!buffer.IsEnabled())
        return;
    std::ostream& out = buffer.GetStream();
    if (m_FormatCSV) {
        out << AllocationMetricsText(value) << ',';
        return;
    }
    if (leftAlign)
        out << std::left;
    // A stream's width lasts for one insertion, so it is set per cell. Longer text is not cut; it
    // pushes the rest of the line to the right.
    out.width(width);
    out << AllocationMetricsText(value);
    // Alignment, unlike width, stays set on the stream. It goes back to right here because the
    // number cells rely on it.
    out << std::right << ' ';
}

namespace {

// A report cell: followed by a comma in CSV, else right-aligned in `width`
// and followed by a space.
template <typename Value>
void AllocationMetricsCell(log::LogBuffer& buffer, bool csv, const Value& value, int width)
{
    if (!buffer.IsEnabled())
        return;
    std::ostream& out = buffer.GetStream();
    if (csv) {
        out << value << ',';
        return;
    }
    out.width(width);
    out << value << ' ';
}

} // namespace

void AllocationMetrics::WriteNumber(log::LogBuffer& buffer, int32_t value, int width) const
{
    AllocationMetricsCell(buffer, m_FormatCSV, value, width);
}

void AllocationMetrics::WriteAddress(log::LogBuffer& buffer, const void* value, int width) const
{
    AllocationMetricsCell(buffer, m_FormatCSV, value, width);
}

void AllocationMetrics::WriteEnd(log::LogBuffer& buffer) const
{
    if (buffer.IsEnabled())
        buffer.GetStream() << '\n';
}

void AllocationMetrics::ReportGroups(log::LogBuffer& buffer)
{
    // Declared before the report so that it is released after it: the channel's listener is
    // restored while the lock is still held.
    ScopedThreadLock hold(m_Lock);
    ScopedReport report(*this, buffer, "alloc-groups");
    WriteText(buffer, "group", 20, true);
    for (const char* header : { "count", "bytes", "maxCount", "maxBytes" })
        WriteText(buffer, header, 10, false);
    WriteEnd(buffer);
    for (const AllocationGroup* group = m_First; group; group = group->m_Next) {
        WriteText(buffer, group->m_Name, 20, true);
        // The counters are written by index, so the four headers above must keep the order of
        // m_Counters.
        for (int counter = 0; counter < 4; ++counter)
            WriteNumber(buffer, group->m_Counters[counter], 10);
        WriteEnd(buffer);
    }
    // An empty line closes the table, which separates it from the next one on the same channel.
    WriteEnd(buffer);
}

void AllocationMetrics::Report(log::LogBuffer& buffer, AllocationVector records, int columns, const char* reportName)
{
    ScopedReport report(*this, buffer, reportName);
    // Walking the column table rather than the mask fixes the order of columns. The row loop below
    // walks it the same way, which keeps cells under their headers.
    for (const AllocationMetricsColumn& column : kAllocationMetricsColumns) {
        if (columns & column.m_Bit)
            WriteText(buffer, column.m_Header, column.m_Width, column.m_Left);
    }
    WriteEnd(buffer);
    for (const Allocation& record : records) {
        for (const AllocationMetricsColumn& column : kAllocationMetricsColumns) {
            if (!(columns & column.m_Bit))
                continue;
            switch (column.m_Bit) {
            case kAllocationGroup:
                WriteText(buffer, record.group ? record.group->m_Name : nullptr, column.m_Width, true);
                break;
            case kAllocationContext:
                WriteText(buffer, record.context, column.m_Width, true);
                break;
            case kAllocationAddr:
                WriteAddress(buffer, record.addr, column.m_Width);
                break;
            case kAllocationId:
            // Both columns print `id`. In summarised records it holds the run's length, so the id
            // column shows a sequence number only for records that were not merged.
            case kAllocationCount:
                WriteNumber(buffer, record.id, column.m_Width);
                break;
            case kAllocationName:
                WriteText(buffer, record.name, column.m_Width, true);
                break;
            case kAllocationSize:
                WriteNumber(buffer, record.size, column.m_Width);
                break;
            case kAllocationFilename:
                WriteText(buffer, AllocationMetricsFileName(record.filename), column.m_Width, true);
                break;
            case kAllocationLine:
                WriteNumber(buffer, record.line, column.m_Width);
                break;
            case kAllocationBytes:
                WriteNumber(buffer, record.bytes, column.m_Width);
                break;
            default:
                break;
            }
        }
        WriteEnd(buffer);
    }
    WriteEnd(buffer);
}

void AllocationMetrics::ReportSummary(log::LogBuffer& buffer, int fields, const char* reportName)
{
    // Works on a snapshot, so summarising, sorting and writing happen without holding the table's
    // lock.
    AllocationVector records = GetAllocations();
    // Bytes and count are results of merging, not fields to merge by. If nothing else was asked
    // for, the key is 0 and all records fall into one run, giving a grand total.
    const int key = fields & ~(kAllocationBytes | kAllocationCount);
    int columns = kAllocationAllFields;
    int sortKey = kAllocationSize;
    // With every per-allocation field wanted, nothing is merged: the records are listed one by
    // one, ordered by size.
    if (key != kAllocationAllFields) {
        Summarize(records, CompareFields(key));
        // When size is part of the key, each run has a single size, so bytes is left out even if
        // asked for: 0x234 (context, name, size, bytes) shows context, name, size and count.
        if (fields & kAllocationSize) {
            columns = key | kAllocationCount;
        } else {
            // Without size the total is the interesting number: 0x14 becomes 0x614, shown as
            // context, name, count and bytes and ordered by bytes.
            columns = fields | kAllocationCount | kAllocationBytes;
            sortKey = kAllocationBytes;
        }
    }
    // Ascending, so the largest entries stand at the end of the report. The order of ties is
    // unspecified, as std::sort is not stable.
    std::sort(records.begin(), records.end(), CompareFields(sortKey));
    Report(buffer, std::move(records), columns, reportName);
}

} // namespace debug
} // namespace qf
