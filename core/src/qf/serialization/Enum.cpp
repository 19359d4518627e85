// An enum's names are the string elements of its value array.
#include "qf/serialization/Enum.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"

#include <bit>
#include <cstring>

namespace qf::serialization {

// A default handle has no database and answers null here. Otherwise the definition is found by
// index at each call, so the handle holds no pointer into the database's tables.
const char* Enum::GetName() const
{
    const binary::EnumDefinition* definition = m_Database ? m_Database->GetEnumDefinition(m_Index) : nullptr;
    return definition ? m_Database->GetCData(definition->m_Name) : nullptr;
}

Array Enum::GetValues() const
{
    const binary::EnumDefinition* definition = m_Database ? m_Database->GetEnumDefinition(m_Index) : nullptr;
    if (!definition)
        return Array();
    return m_Database->GetArray(int32_t(definition->m_Values));
}

int Enum::GetValue(const char* name) const
{
    if (!name)
        return -1;
    const Array values = GetValues();
    // Names are looked up on every use of a flag: the string indexes are
    // read in one run rather than element by element.
    if (values.GetElementType().IsString()) {
        int count = 0;
        const uint8_t* elements = values.GetElements(count);
        const size_t stride = size_t(values.GetStride());
        for (int i = 0; i < count; ++i) {
            // An element is a 16-bit string index, and the stride steps from one to the next. An
            // element without text never matches but still takes up its position, so later names
            // keep their values.
            const char* text = m_Database->GetCData(int(internal::LoadValue<uint16_t>(elements + size_t(i) * stride)));
            if (text && std::strcmp(text, name) == 0)
                return i;
        }
        return -1;
    }
    // Arrays of another element type are read one element at a time; an element that Read refuses
    // is passed over and still counts as a position.
    const int count = values.Size();
    for (int i = 0; i < count; ++i) {
        const char* text = nullptr;
        if (values.Read(i, &text) && std::strcmp(text, name) == 0)
            return i;
    }
    return -1;
}

int Enum::GetBitValue(const char* name) const
{
    const int position = GetValue(name);
    // This also catches the -1 of an absent name. A shift by 32 or more would be undefined, while
    // position 31 is allowed and gives the top bit, a negative int.
    if (position < 0 || position >= 32)
        return 0;
    return int(1u << position);
}

const char* Enum::GetName(int value) const
{
    // Read's result is ignored on purpose: when it writes nothing, this empty text is the answer.
    const char* text = "";
    GetValues().Read(value, &text);
    return text;
}

const char* Enum::GetBitName(int mask) const
{
    // Without this test countr_zero would give 32 for an empty mask, and the name at position 32
    // would be asked for. A mask of 0b110 asks for position 1.
    if (mask == 0)
        return "";
    return GetName(std::countr_zero(uint32_t(mask)));
}

} // namespace qf::serialization
