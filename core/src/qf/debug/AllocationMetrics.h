// The allocation metrics: one counter record per allocation group, alive from
// the static start to the static shutdown. The engine's allocation entry
// points keep no bookkeeping (a release knows neither size nor group), so
// nothing counts into the groups and no report of them is written.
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
    // Frees the metrics for good, writing nothing: a later Init creates
    // nothing.
    static void Shutdown();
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
