// The save's arrays of goal entries, each naming its goal by "goalid" (the
// goal orders, the pre-completed tutorial goals and the achievement lists),
// read and rewritten for the goal lists.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

using GoalIdList = vnstl::vector<Symbol>;

namespace GoalIdArray {

// The key of an entry's goal, in every goal array of the save.
constexpr const char* kIdKey = "goalid";
// The save's struct of an entry that holds only a goal id.
constexpr const char* kEntryStruct = "GoalOrder";

// Appends the ids of `entries`, in order, that the goal factory knows; the
// others stay in the save and are passed over.
void AppendKnownIds(const serialization::Array& entries, GoalIdList& out);
// Whether an entry of `entries` names the goal.
bool Contains(const serialization::Array& entries, const Symbol& goal);
// Replaces the array `key` of `owner` by one entry for each id, in order
// (made when absent).
void Write(serialization::Object owner, const char* key, const GoalIdList& ids);
// Appends an entry for the goal to the array `key` of `owner` (made when
// absent) unless one names it already.
void AppendOnce(serialization::Object owner, const char* key, const Symbol& goal);

} // namespace GoalIdArray

} // namespace qf::app
