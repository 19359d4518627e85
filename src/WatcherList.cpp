// Counting events into the save's watcher entries.
#include "WatcherList.h"

#include "qf/serialization/Object.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qf::app {

WatcherList::WatcherList(const serialization::Object& goalData) : m_Watchers(goalData.GetArray("watcher_list")) {}

bool WatcherList::RegisterChange(const Symbol& watcherType, int delta)
{
    bool changed = false;
    const int count = m_Watchers.Size();
    for (int index = 0; index < count; ++index) {
        serialization::Object entry = m_Watchers.GetObject(index);
        if (!entry.IsValid() || Symbol(entry.GetSymbol("watcher_type")) != watcherType ||
            Symbol(entry.GetSymbol("conditional")) != Symbol())
            continue;
        // Counts are 32-bit: a sum past the range stays at its end.
        const int64_t sum = int64_t(entry.Get<int>("current_count", 0)) + delta;
        entry.Set<int>("current_count", int(std::clamp<int64_t>(sum, 0, INT_MAX)));
        changed = true;
    }
    return changed;
}

} // namespace qf::app
