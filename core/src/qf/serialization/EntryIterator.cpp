// Every entry starts at an even data offset after the previous value, and its
// value lies at the next offset that suits the value's alignment.
#include "qf/serialization/EntryIterator.h"

namespace qf::serialization::internal {

EntryIterator::EntryIterator(const Database& database, const uint8_t* object, uint32_t base, uint32_t used)
    : m_Database(database), m_Object(object), m_Base(base), m_Used(used),
      m_Position(binary::kUnstructuredObjectHeaderSize), m_Damaged(used < binary::kUnstructuredObjectHeaderSize)
{
}

} // namespace qf::serialization::internal
