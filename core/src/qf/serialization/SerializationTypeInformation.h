// A type of the older chunked format: its name, the size of the fixed part
// of its objects and its fields, found by name.
#pragma once

#include "qf/String.h"
#include "qf/serialization/FieldInformation.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <map>

namespace qf::serialization_old {

class SerializationTypeInformation {
public:
    String m_Name;
    uint32_t m_FixedSize = 0;
    // In the file's order, with their names beside them.
    vnstl::vector<FieldInformation> m_Fields;
    vnstl::vector<String> m_FieldNames;
    // Name to field number; the first field of a name wins.
    std::map<String, uint32_t> m_FieldNumbers;

    uint32_t GetFieldCount() const { return uint32_t(m_Fields.size()); }
    // Null when no field has that name.
    const FieldInformation* FindField(const String& name) const;
};

} // namespace qf::serialization_old
