// Lays out the bytes of one object of a type for BinxWriter: single values
// at their fields' offsets in the fixed part, array elements appended to the
// variable part with their offset and count stored at the field.
#pragma once

#include "BinxWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zchunk {

class BinxObjectBuilder {
public:
    // Starts from the type's fixed part, all zero.
    explicit BinxObjectBuilder(const BinxType& type);

    // Each is false, changing nothing, when the type has no single-value
    // field of that name and value type.
    bool SetInt(const std::string& name, int32_t value);
    bool SetUnsignedInt(const std::string& name, uint32_t value);
    bool SetUnsignedShort(const std::string& name, uint16_t value);
    bool SetBoolean(const std::string& name, bool value);
    bool SetFloat(const std::string& name, float value);
    // `index` into the writer's string table.
    bool SetString(const std::string& name, uint32_t index);

    // `count` elements of the field's element size from `elements`, for an
    // array field of that name (any array kind).
    bool SetArray(const std::string& name, const void* elements, uint32_t count);

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    bool SetValue(const std::string& name, uint32_t valueType, uint32_t value, uint32_t size);

    const BinxType& m_Type;
    std::vector<uint8_t> m_Bytes;
};

} // namespace zchunk
