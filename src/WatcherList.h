// The save's watcher entries ("goal_data"."watcher_list"): goals met by
// counting game events, such as money spent, report their events here.
#pragma once

#include "qf/serialization/Array.h"
#include "symbols/ZebSymbol.h"

namespace qf::serialization {
class Object;
} // namespace qf::serialization

namespace qf::app {

class WatcherList {
public:
    // Takes the handle on the "watcher_list" array of `goalData`; a save
    // without one reads as an empty list.
    explicit WatcherList(const serialization::Object& goalData);

    // Adds `delta` to "current_count" (never below 0) of every entry of
    // `watcherType` without a "conditional"; whether any entry changed.
    bool RegisterChange(const Symbol& watcherType, int delta);

private:
    serialization::Array m_Watchers;
};

} // namespace qf::app
