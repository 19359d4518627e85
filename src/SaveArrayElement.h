// Appending an element to an array of the save: arrays of a save struct hold
// their elements inline, arrays of objects hold references to new objects.
#pragma once

#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// A new last element of the array; an empty handle, with the array as it
// was, when the array cannot hold objects (a damaged save).
serialization::Object AppendSaveArrayElement(serialization::Array& array);

} // namespace qf::app
