// A native enumeration described by name: the names and values that stored
// enum values are translated into.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

namespace qf::serialization {

class EnumLayout {
public:
    struct EnumValue {
        CString m_Name;
        int m_Value;
    };

    void Add(const char* name, int value);
    // The name with the bit number of `mask` (its lowest set bit; 0 for 0).
    void AddBit(const char* name, int mask);
    // The value of the first entry of that name, -1 when absent.
    int GetValue(const char* name) const;
    // The name of the first entry of that value, null when absent.
    const char* GetValueAsString(int value) const;

    const vnstl::vector<EnumValue>& GetValues() const { return m_Values; }

private:
    vnstl::vector<EnumValue> m_Values;
};

} // namespace qf::serialization
