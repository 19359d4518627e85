// An array field of an object in the older chunked format as found: where
// its elements lie, how many there are and, when read at once, their bytes.
#pragma once

#include "qf/IInputStream.h"
#include "qf/serialization/FieldInformation.h"

#include <cstdint>

namespace qf::serialization_old {

struct DeserializedArrayData {
    FieldInformation m_Field;
    uint32_t m_Count = 0;
    uint32_t m_ElementSize = 0;
    // From the end of the object's fixed part.
    uint32_t m_Offset = 0;
    // Empty unless the elements were read at once.
    ByteVector m_Elements;

    const uint8_t* GetElements() const { return m_Elements.empty() ? nullptr : m_Elements.data(); }
};

} // namespace qf::serialization_old
