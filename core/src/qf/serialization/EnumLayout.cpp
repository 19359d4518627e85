// Lookups scan in the order added: native enumerations are short.
#include "qf/serialization/EnumLayout.h"

#include <bit>

namespace qf::serialization {

void EnumLayout::Add(const char* name, int value)
{
    // A null name is stored as the empty one. Duplicates are kept, and both lookups stop at the
    // first match, so the order of adding decides which one wins.
    m_Values.push_back(EnumValue{CString(name ? name : ""), value});
}

void EnumLayout::AddBit(const char* name, int mask)
{
    // Mask 0x4 is stored as 2 and 0x6 as 1. Zero is handled apart because countr_zero would give
    // 32; it shares value 0 with mask 0x1.
    Add(name, mask == 0 ? 0 : std::countr_zero(uint32_t(mask)));
}

void EnumLayout::AddBits(std::span<const Name> names)
{
    // The cast to int and back in AddBit keeps the bits, so mask 0x80000000 becomes value 31.
    for (const Name& name : names)
        AddBit(name.m_Name, int(name.m_Value));
}

void EnumLayout::AddValues(std::span<const Name> names)
{
    for (const Name& name : names)
        Add(name.m_Name, int(name.m_Value));
}

int EnumLayout::GetValue(const char* name) const
{
    if (!name)
        return -1;
    for (const EnumValue& value : m_Values)
        if (value.m_Name == name)
            return value.m_Value;
    return -1;
}

const char* EnumLayout::GetValueAsString(int value) const
{
    for (const EnumValue& entry : m_Values)
        if (entry.m_Value == value)
            return entry.m_Name.c_str();
    return nullptr;
}

} // namespace qf::serialization
