// Following a path of keys separated by "#" through objects and arrays.
#pragma once

namespace qf::serialization {

class Array;
class Object;

namespace internal {

// Starts at `object` (a field name first) or, when it is null, at `array`
// (an element index first). One leading "#" is skipped. The last key must
// lead to a valid object; anything else gives an empty handle.
Object FindObjectPath(const Object* object, const Array* array, const char* path);

} // namespace internal
} // namespace qf::serialization
