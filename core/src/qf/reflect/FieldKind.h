// How a reflected member is filled from a stored object: through the bound
// struct layout (plain values), or by the reflection itself (references,
// lists of references, and narrow strings, which the layout copies only as
// pointers into the database).
#pragma once

namespace qf::reflect {

struct FieldInfo;

namespace internal {

enum class FieldKind {
    Plain,
    Reference,
    ReferenceList,
    NarrowString,
    // A stored reference held by a native type that is not a reference:
    // neither laid out nor filled.
    Unfilled,
};

FieldKind GetFieldKind(const FieldInfo& field);

} // namespace internal
} // namespace qf::reflect
