// The SDK's keyed archives (its preference files, the store's product data,
// the social cache): a value written as a tree of chunks in the engine's IFF
// variant, so every kind, bytes included, reads back exactly.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorb {

// Arrays and dictionaries nested deeper than this are neither written nor
// read: the engine's chunk reader refuses much deeper files anyway.
inline constexpr int kMaxArchiveDepth = 60;

// The archive's bytes; empty when `value` nests deeper than
// kMaxArchiveDepth or a part passes the format's 32-bit sizes.
std::vector<uint8_t> ArchiveValue(const Value& value);

// The value of an archive; false (and `out` null) for bytes that are not one
// whole archive of this format or nest deeper than kMaxArchiveDepth.
bool UnarchiveValue(const uint8_t* bytes, size_t size, Value& out);

} // namespace zorb
