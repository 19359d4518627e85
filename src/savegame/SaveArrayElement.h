// Finding and appending elements of an array of the save: arrays of a save
// struct hold their elements inline, arrays of objects hold references.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

// Appends the array's index (-1 for an empty handle) and the index of the
// object every element reads (the array's own for inline elements): what a
// walk over the elements reads, for a reader that keeps what it found while
// their write stamps stay.
void AppendSaveArrayObjects(const serialization::Array& array, std::vector<int>& objects);

// A new last element of the array; an empty handle, with the array as it
// was, when the array cannot hold objects (a damaged save).
serialization::Object AppendSaveArrayElement(serialization::Array& array);
// The object element at `index`, made when the element holds none; an empty
// handle outside the array or when the array cannot hold objects.
serialization::Object GetOrCreateSaveArrayElement(serialization::Array& array, int index);
// The position of the first element whose `key` is `value`; -1 when none is.
int FindSaveArrayElement(const serialization::Array& array, const char* key, const Symbol& value);
// Removes every element whose `key` is `value`; the others keep their order.
void RemoveSaveArrayElements(serialization::Array& array, const char* key, const Symbol& value);
// The array under `key` of `owner`; when absent, an empty array is made and
// stored there, of the save's struct `structName` when the database declares
// it, else of free-form objects. An empty handle when `owner` is not live.
serialization::Array GetOrCreateSaveArray(serialization::Object owner, const char* key, const char* structName);

} // namespace qf::app
