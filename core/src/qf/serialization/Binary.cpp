// Names of section identifiers, for tools and messages.
#include "qf/serialization/Binary.h"

namespace qf::serialization::binary {

CString FileIdentifier::ToCString() const
{
    CString text;
    for (int shift = 0; shift < 32; shift += 8)
        text.push_back(char((m_Value >> shift) & 0xFF));
    return text;
}

} // namespace qf::serialization::binary
