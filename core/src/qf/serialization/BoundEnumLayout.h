// A stored enum bound to a native enumeration by name: translates stored
// values (positions in the stored name list) and flag sets into native ones,
// whatever order the file uses.
#pragma once

#include "qf/vnstl.h"

namespace qf::serialization {

class Enum;
class EnumLayout;

class BoundEnumLayout {
public:
    // For each position of the stored names, the native value of that name
    // (-1 where the native layout lacks it).
    BoundEnumLayout(const EnumLayout& layout, const Enum& stored);

    // The native value of a stored value; -1 outside the stored names.
    int Deserialize(int stored) const;
    // The native flag set of a stored one; bits without a native value in
    // 0 .. 31 add nothing.
    int DeserializeBitField(int storedBits) const;

    // Every position maps to itself and both sides have as many names.
    bool IsIdentity() const { return m_Identity; }
    const vnstl::vector<int>& GetMapping() const { return m_Mapping; }

private:
    vnstl::vector<int> m_Mapping;
    bool m_Identity;
};

} // namespace qf::serialization
