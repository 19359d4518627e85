// A leak check over snapshots of the allocation metrics: the allocations
// made between a start and a stop that are still live when the check is
// reported.
#pragma once

namespace qf {
namespace debug {

class LeakCheck {
public:
    // Remembers the allocations live now.
    static void StartRecording();
    // Keeps, of the allocations live now, those made since StartRecording.
    static void StopRecording();
    // Reports on the info channel those kept that are still live; nothing
    // when none were kept.
    static void ReportLeaks();
};

} // namespace debug
} // namespace qf
