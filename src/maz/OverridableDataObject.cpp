// The override walk of the edit-Zeb shops' data and its typed reads.
#include "maz/OverridableDataObject.h"

#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace qf::app {

OverridableDataObject::OverridableDataObject(const serialization::Object& object, const MAZDescription& description)
{
    Reset(object, description);
}

void OverridableDataObject::Reset(const serialization::Object& object, const MAZDescription& description)
{
    m_Description = description;
    m_Object = object;
    m_Overrides = object.IsValid() ? object.GetArray("data_overrides") : serialization::Array();
}

bool OverridableDataObject::GetOverrideValue(const char* field, CString& value) const
{
    if (field == nullptr || !m_Overrides.IsValid())
        return false;
    bool applied = false;
    const int count = m_Overrides.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object entry = m_Overrides.GetObject(i);
        if (!entry.IsValid())
            continue;
        const char* id = entry.Get("field_id", "");
        if (id == nullptr || std::strcmp(id, field) != 0)
            continue;
        const Symbol sex = entry.GetSymbol("when_sex");
        if (!sex.IsEmpty() && sex != m_Description.m_Sex)
            continue;
        const Symbol age = entry.GetSymbol("when_age");
        if (!age.IsEmpty() && age != m_Description.m_Age)
            continue;
        // Later overrides replace earlier ones: the walk never stops early.
        const char* text = entry.Get("value", "");
        value = text ? text : "";
        applied = true;
    }
    return applied;
}

CString OverridableDataObject::GetCString(const char* field) const
{
    const char* stored = m_Object.IsValid() ? m_Object.Get(field, "") : "";
    CString value(stored ? stored : "");
    GetOverrideValue(field, value);
    return value;
}

Symbol OverridableDataObject::GetSymbol(const char* field) const
{
    CString text;
    if (GetOverrideValue(field, text))
        return Symbol(text.c_str());
    return m_Object.IsValid() ? m_Object.GetSymbol(field) : Symbol();
}

bool OverridableDataObject::GetBoolean(const char* field, bool fallback) const
{
    CString text;
    if (GetOverrideValue(field, text)) {
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return text == "true";
    }
    return m_Object.IsValid() ? m_Object.Get<bool>(field, fallback) : fallback;
}

serialization::Array OverridableDataObject::GetArray(const char* field) const
{
    return m_Object.IsValid() ? m_Object.GetArray(field) : serialization::Array();
}

int OverridableDataObject::ReadStoredEnum(const char* field, const char* enumName,
                                          const serialization::EnumLayout& layout) const
{
    int32_t stored = 0;
    if (!m_Object.IsValid() || !m_Object.Read(field, &stored))
        return 0;
    const serialization::Enum storedEnum = m_Object.GetDatabase()->GetEnum(enumName);
    if (!storedEnum.IsValid())
        return 0;
    // Stored values are positions in the file's own name list, whatever
    // order it keeps; a name the program lacks reads as the enum's zero.
    const int value = serialization::BoundEnumLayout(layout, storedEnum).Deserialize(stored);
    return value < 0 ? 0 : value;
}

} // namespace qf::app
