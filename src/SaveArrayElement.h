// Finding and appending elements of an array of the save: arrays of a save
// struct hold their elements inline, arrays of objects hold references.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

// A new last element of the array; an empty handle, with the array as it
// was, when the array cannot hold objects (a damaged save).
serialization::Object AppendSaveArrayElement(serialization::Array& array);
// The array under `key`; when there is none, a new empty one of the save's
// struct `structName` (of objects when the save does not declare it). An
// invalid parent gives an invalid array.
serialization::Array GetOrCreateSaveArray(serialization::Object parent, const char* key, const char* structName);
// The position of the first element whose `key` is `value`; -1 when none is.
int FindSaveArrayElement(const serialization::Array& array, const char* key, const Symbol& value);

} // namespace qf::app
