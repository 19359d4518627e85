// One object of a loaded chunked object file: where its bytes lie, its type
// and relocation, and a stream over its bytes for the field reads.
#pragma once

#include "qf/MemoryInputStream.h"
#include "qf/String.h"
#include "qf/serialization/FieldInformation.h"

#include <cstdint>

namespace qf::serialization_old {

class DeserializationEngine;
class SerializationTypeInformation;
class StructRelocation;

class DeserializerState {
public:
    DeserializerState(DeserializationEngine* engine, const uint8_t* payload, uint32_t offset, uint32_t length,
                      uint32_t typeNumber, const SerializationTypeInformation* type,
                      const StructRelocation* relocation);
    DeserializerState(const DeserializerState&) = delete;
    DeserializerState& operator=(const DeserializerState&) = delete;

    // The description of the field of that name, when it exists and matches
    // the kind and value type asked for (0 matches any); the stream then
    // stands at the field. False for a field the relocation marks absent.
    bool GetRecord(const String& name, uint32_t fieldKind, uint32_t valueType, FieldInformation& field);
    // Exactly `count` bytes from `offset` in the object's bytes; false, with
    // nothing read, when they do not all lie inside the object.
    bool ReadAt(uint64_t offset, void* destination, uint64_t count);
    // The relocation's stored fixed size when the object has a relocation,
    // else its type's (0 without type).
    uint32_t GetFixedSize() const;

    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetTypeNumber() const { return m_TypeNumber; }
    DeserializationEngine* GetEngine() const { return m_Engine; }
    const SerializationTypeInformation* GetType() const { return m_Type; }
    const StructRelocation* GetRelocation() const { return m_Relocation; }

private:
    uint32_t m_Offset;
    uint32_t m_Length;
    uint32_t m_TypeNumber;
    DeserializationEngine* m_Engine;
    const SerializationTypeInformation* m_Type;
    const StructRelocation* m_Relocation;
    MemoryInputStream m_Stream;
};

} // namespace qf::serialization_old
