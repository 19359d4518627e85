// The SDK's telemetry entry: recording one typed event with the session's
// bookkeeping around it (session starts and ends, lengths of play, the
// server's event filters, a user id to post under), and forcing a post.
// Main thread only, but for the user's opt-out switch.
#pragma once

#include <string>

namespace zorb {

// Records one event dated `date` (UTC seconds). 1 when recorded or while the
// user has opted out (app starts still reach the ad tracker then), 0 when
// the event filters refuse the type.
int LogVNServer(int eventType, int keyType1, const std::string& value1, int keyType2, const std::string& value2,
                double date);
// Forces a post on the controller's next tick, in batches of 200 on a "W" or
// "G" connection, else 100. A new request id.
int PostEventsData();
// The user's opt-out of telemetry; any thread.
void SetLoggingDisable(bool disabled);
bool GetLoggingDisable();

// The process's telemetry counters.
// The type of the last event that was not a session end (0 before any).
int& lastEventTypeId();
// Set by a forced post until its answer came: the answer then tells the
// caller (events 1 and 2), even though the tick cleared its own flag when
// it queued the post.
bool& forcePosting();
// Whether the next recording asks the server for its event filters again
// (the sell-id status and the ad-tracking rules); set at start.
bool& refreshEventFilters();

} // namespace zorb
