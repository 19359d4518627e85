// The leak check's recorded set and its report.
#include "qf/debug/LeakCheck.h"

#include "qf/LogBuffer.h"
#include "qf/debug/AllocationMetrics.h"

#include <utility>

namespace qf {
namespace debug {

namespace {

// The columns id, group, context, name, size, filename and line.
constexpr int kLeakCheckColumns = 0xF7;

AllocationVector& LeakCheckRecorded()
{
    static AllocationVector s_Recorded;
    return s_Recorded;
}

} // namespace

void LeakCheck::StartRecording()
{
    if (AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics())
        LeakCheckRecorded() = metrics->GetAllocations();
}

void LeakCheck::StopRecording()
{
    if (AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics())
        LeakCheckRecorded() = metrics->GetDifference(std::move(LeakCheckRecorded()), metrics->GetAllocations());
}

void LeakCheck::ReportLeaks()
{
    AllocationMetrics* metrics = AllocationMetrics::GetAllocationMetrics();
    if (!metrics || LeakCheckRecorded().empty())
        return;
    AllocationVector live = metrics->GetIntersection(LeakCheckRecorded(), metrics->GetAllocations());
    metrics->Report(log::info, std::move(live), kLeakCheckColumns, "report");
}

} // namespace debug
} // namespace qf
