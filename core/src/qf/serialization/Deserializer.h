// Reads the fields of one object of a chunked object file by name; missing
// fields, fields of another kind and damaged values give the default.
#pragma once

#include "qf/String.h"
#include "qf/serialization/DeserializedArrayData.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <memory>

namespace qf::serialization_old {

class DeserializationEngine;
class DeserializerState;

class Deserializer {
public:
    // No object.
    Deserializer() : m_State(nullptr) {}
    Deserializer(std::shared_ptr<DeserializationEngine> engine, DeserializerState* state);

    // False for a deserializer without object, whose getters all answer
    // their defaults.
    bool IsValid() const { return m_State != nullptr; }
    // The object's type name; empty without object or type.
    String GetTypeName() const;

    int32_t GetInt(const String& name, int32_t defaultValue) const;
    uint32_t GetUnsignedInt(const String& name) const;
    uint16_t GetUnsignedShort(const String& name) const;
    bool GetBoolean(const String& name) const { return GetBoolean(name, false); }
    bool GetBoolean(const String& name, bool defaultValue) const;
    float GetFloat(const String& name) const { return GetFloat(name, 0.0f); }
    float GetFloat(const String& name, float defaultValue) const;
    // The string-table entry the field names; empty for index 0 and for an
    // index outside the table.
    String GetString(const String& name) const;

    // An array field of that kind and value type (0 matches any). Elements
    // that would lie outside the object make it count as missing (count 0).
    // With `readNow`, the elements come along in the result.
    DeserializedArrayData GetArrayData(bool readNow, const String& name, uint32_t fieldKind,
                                       uint32_t valueType) const;
    // Copies the elements into `destination` when they fit its `capacity`
    // (in elements); otherwise reads nothing and answers false.
    bool ReadArrayData(const DeserializedArrayData& array, void* destination, uint32_t capacity) const;

    // The objects an object-array field refers to, in order; numbers that
    // name no object give deserializers without object.
    vnstl::vector<Deserializer> GetStructArray(const String& name) const;
    // Only the referenced objects that exist and are of the named type.
    vnstl::vector<Deserializer> GetStructArrayWithType(const String& name, const String& typeName) const;

private:
    // The field's bytes as a value of `size` bytes; false for the default.
    bool ReadValue(const String& name, uint32_t valueType, void* value, uint32_t size) const;

    std::shared_ptr<DeserializationEngine> m_Engine;
    DeserializerState* m_State;
};

} // namespace qf::serialization_old
