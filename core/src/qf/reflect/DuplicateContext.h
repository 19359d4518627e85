// Deep copies of native reflected objects: each source object is copied once,
// so shared references and cycles come out shared and cyclic in the copy.
#pragma once

#include "qf/RefCounted.h"
#include "qf/reflect/Object.h"

#include <unordered_map>

namespace qf::reflect {

class Type;

class DuplicateContext {
public:
    // The copy of `source` (made on the first request); null for null or a
    // type that cannot make objects.
    Ref<Object> Duplicate(const Object* source);
    // Copies the fields of `type` (its bases' first) from native data at
    // `source` to native data at `destination`.
    void DuplicateFields(const Type* type, void* destination, const void* source);

private:
    std::unordered_map<const Object*, Ref<Object>> m_Copies;
};

} // namespace qf::reflect
