// Telemetry events held in memory until the controller's tick moves them to
// the event store: a cache of bounded size in the user info, where a fixed
// priority order of event types decides which event gives way, and a purge
// record counting the events that had to go.
#pragma once

#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// The purge event's type and its key type.
inline constexpr int kPurgeEventType = 70000;

// Makes the priority order (highest first): 70000, 30004, 10000, 10001,
// 10002, 10003, 30000, 30001, 50001, 50002, 50003, 60001, 60002. Types met
// later are appended, so they rank lowest in the order they first appear.
void setEventsPriority();
const std::vector<int>& eventsOrder();
// An event type's rank: its place in the priority order (0 the highest);
// types not yet in the order rank below all of them.
int EventPriority(int type);
// A new events counter in the user info with "0" for every ordered type.
void fillEventsCounterDefaults();
// False while user or application logging is disabled, or for a type the
// tracking service disabled.
bool AllowEvent(int type);
// Sets the controller's telemetry limits that are still 0 to their defaults
// (100 cached events, the first upload after 60 s, then every 600 s).
void EnsureTelemetryDefaults();

// Caches `record` (an event of `type`); when the cache is full, the newest
// cached event of the lowest type of equal or lower priority gives way, or
// the new event is dropped, and the purge record counts it.
void addEventToArray(int type, Value record);
// Counts `count` dropped events in the purge record, creating it when none
// is cached (it is added even to a full cache).
void logPurgeEvent(int count = 1);

// The session the cache's keys and the purge record use: the last session
// an event was cached under.
std::string& telemetrySession();
// The process's running step number of the session's events.
int& stepNum();
// The number of cached events.
size_t CachedEventCount();
// Hands out every cached record (in key order) and empties the cache and
// its counters.
std::vector<Value> TakeCachedEvents();

} // namespace zorb
