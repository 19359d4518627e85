// Field look-up by name in a type of the older chunked format.
#include "qf/serialization/SerializationTypeInformation.h"

namespace qf::serialization_old {

const FieldInformation* SerializationTypeInformation::FindField(const String& name) const
{
    const auto found = m_FieldNumbers.find(name);
    if (found == m_FieldNumbers.end() || found->second >= m_Fields.size())
        return nullptr;
    return &m_Fields[found->second];
}

} // namespace qf::serialization_old
