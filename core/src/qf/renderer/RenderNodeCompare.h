// The order of the render list: layer, REPLACE before blended records,
// opaque before see-through records; see-through records back to front and
// then in the order of appending; opaque records plain before skinned, then
// by the state that changes least between neighbours, then in the order of
// appending.
#pragma once

namespace m3g {

struct SortedRenderNode;

// Negative when the record `a` points at is drawn before `b`, positive when
// after, 0 only for a record and itself (or two with every key equal); the
// shape of a qsort comparator. A strict weak ordering, so any sort may use
// it; records with distinct orders of appending never compare equal.
int RenderNodeCompare(const void* a, const void* b);

// Whether a record lets what lies behind it show: blended, or drawn without
// writing depth.
bool IsSeeThrough(const SortedRenderNode& node);

} // namespace m3g
