// The order of the render list: layer, REPLACE before blended records,
// see-through records back to front, then the state that changes least
// between neighbours, then the order of appending.
#pragma once

namespace m3g {

struct SortedRenderNode;

// Negative when the record `a` points at is drawn before `b`, positive when
// after, 0 only for a record and itself (or two with every key equal); the
// shape of a qsort comparator. It is not a strict weak ordering: depth
// decides only between two see-through records, so three records can compare
// in a cycle. Sort with a routine that stays in range for such input.
int RenderNodeCompare(const void* a, const void* b);

// Whether a record lets what lies behind it show: blended, or drawn without
// writing depth.
bool IsSeeThrough(const SortedRenderNode& node);

} // namespace m3g
