// The save's watcher entries ("goal_data"."watcher_list"): goals met by
// counting game events, such as money spent, keep their counts here.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <vector>
#include <unordered_map>

namespace qf::app {

struct Watcher;

class WatcherList {
public:
    // A list over nothing: reads as empty and keeps nothing.
    WatcherList() = default;
    // Takes the handle on the "watcher_list" array of `goalData`; a save
    // without one reads as an empty list until a watcher is added.
    explicit WatcherList(const serialization::Object& goalData);

    // Appends an entry written from `watcher` (the array is made when the
    // save has none); an entry of the same goal may already exist.
    void AddWatcher(const Watcher& watcher);
    // Removes every entry of the goal; the others keep their order.
    void RemoveWatcher(const Symbol& goal);
    bool HasWatcher(const Symbol& goal) const;
    // "current_count" of the goal's first entry; 0 without one.
    int32_t GetCount(const Symbol& goal) const;
    // Whether the goal's first entry has counted up to its target; false
    // without one.
    bool CheckConditionMet(const Symbol& goal) const;

    // Adds `delta` to "current_count" (never below 0) of every entry of
    // `watcherType` without a "conditional"; whether any entry changed.
    bool RegisterChange(const Symbol& watcherType, int32_t delta);
    // The same for every entry of `watcherType` whose "conditional" is
    // `conditional`, when the goal keeper finds its goal within the goal's
    // focus time, or the goal factory no longer knows the goal.
    bool RegisterConditionalChange(const Symbol& watcherType, const Symbol& conditional, int32_t delta);

    // Appends the index of the entries' array and of every entry: the
    // objects HasWatcher, GetCount and CheckConditionMet read.
    void AppendObjectsRead(std::vector<int>& objects) const;
    // The entries' array the list reads; -1 without one.
    int GetWatchersObject() const { return m_Watchers.GetObjectIndex(); }

private:
    // The position of the goal's first entry; -1 without one. The positions
    // are read once and kept while the save database sees no write.
    int FindFirst(const Symbol& goal) const;

    // The entries of `watcherType` and `conditional` that `counts` accepts
    // gain `delta`; whether any did.
    template <class Accept>
    bool Count(const Symbol& watcherType, const Symbol& conditional, int32_t delta, const Accept& counts);

    serialization::Object m_GoalData;
    serialization::Array m_Watchers;
    // The first entry of each goal, as read at the database's write count.
    struct Index {
        const serialization::Database* m_Database = nullptr;
        int m_Array = -1;
        uint64_t m_WriteCount = 0;
        std::unordered_map<Symbol, int> m_First;
    };
    mutable Index m_Index;
};

} // namespace qf::app
