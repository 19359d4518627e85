// A goal's watcher: what game events count towards the goal, and how far
// the count has come.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

struct Watcher {
    Symbol m_GoalID;
    Symbol m_WatcherType;
    // The target count; -1 for a goal without a watcher.
    int32_t m_Count = -1;
    int32_t m_CurrentCount = -1;
    Symbol m_Conditional;
    Symbol m_Name;
};

} // namespace qf::app
