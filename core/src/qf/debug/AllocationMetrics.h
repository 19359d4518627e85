// The allocation metrics: one counter record per allocation group, reported
// on the "shutdown" log channel when the process ends, if the report was asked
// for (SetReportEnabled, or ZEBTOWN_ALLOCATION_REPORT=1 in the environment).
#pragma once

#include "qf/Memory.h"

namespace qf {
namespace debug {

class AllocationMetrics {
public:
    // Creates the metrics with the groups "total", "default", "debug",
    // "string" and "cstring", all counters 0, unless they exist or have been
    // cleaned up.
    static void Init();
    // Writes every group's counters to the "shutdown" channel when the
    // report is enabled, then frees the metrics for good: a later Init
    // creates nothing.
    static void Shutdown();
    // Asks for the report (or withdraws the request). Once asked, the report
    // is also written at process exit when the orderly shutdown is skipped.
    static void SetReportEnabled(bool enabled);
    // True when asked by SetReportEnabled or by the environment variable
    // named kReportVariable set to anything but "" or "0".
    static bool IsReportEnabled();
    static constexpr const char* kReportVariable = "ZEBTOWN_ALLOCATION_REPORT";
    // The metrics, or null before Init and after Shutdown.
    static AllocationMetrics* Get();
    static bool IsCleanedUp();

    // Groups in the order they were created.
    AllocationGroup* GetFirstGroup() const { return m_First; }
    // The group of that name, or null.
    AllocationGroup* FindGroup(const char* name) const;

private:
    AllocationMetrics();
    ~AllocationMetrics();
    AllocationMetrics(const AllocationMetrics&) = delete;
    AllocationMetrics& operator=(const AllocationMetrics&) = delete;

    void AddGroup(const char* name);

    AllocationGroup* m_First;
    AllocationGroup* m_Last;
};

} // namespace debug
} // namespace qf
