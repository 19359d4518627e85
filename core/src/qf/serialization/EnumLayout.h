// A native enumeration described by name: the names and values that stored
// enum values are translated into.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <span>

namespace qf::serialization {

class EnumLayout {
public:
    struct EnumValue {
        CString m_Name;
        int m_Value;
    };

    // One entry of a program's table of native names: the name with its
    // value, or, in a table of flags, with its mask.
    struct Name {
        const char* m_Name;
        uint32_t m_Value;
    };

    void Add(const char* name, int value);
    // The name with the bit number of `mask` (its lowest set bit; 0 for 0).
    void AddBit(const char* name, int mask);
    // Every entry of a table of flags, in order, as AddBit adds it: a stored
    // flag set bound to this layout then turns into the table's masks.
    void AddBits(std::span<const Name> names);
    // Every entry of a table of values, in order, as Add adds it.
    void AddValues(std::span<const Name> names);
    // The value of the first entry of that name, -1 when absent.
    int GetValue(const char* name) const;
    // The name of the first entry of that value, null when absent.
    const char* GetValueAsString(int value) const;

    const vnstl::vector<EnumValue>& GetValues() const { return m_Values; }

private:
    vnstl::vector<EnumValue> m_Values;
};

} // namespace qf::serialization
