// The override walk of the edit-Zeb shops' data and its typed reads.
#include "maz/OverridableDataObject.h"

#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace qf::app {

// Answers typed reads of one data object's fields, letting the object's own override entries win
// over what is stored. Construction goes through Reset, which copies the entries into m_Overrides;
// GetOverrideValue then scans that list, and the text, symbol and boolean reads ask it first and
// fall back to m_Object. Conditions are compared with m_Description at read time, so a changed
// description takes effect on the next read without another Reset.
OverridableDataObject::OverridableDataObject(const serialization::Object& object, const MAZDescription& description)
{
    Reset(object, description);
}

void OverridableDataObject::Reset(const serialization::Object& object, const MAZDescription& description)
{
    m_Description = description;
    m_Object = object;
    m_Overrides.clear();
    const serialization::Array overrides = object.IsValid() ? object.GetArray("data_overrides") : serialization::Array();
    if (!overrides.IsValid())
        return;
    const int count = overrides.Size();
    // A negative count would convert to a huge size_t, so it is clamped before reserving; the loop
    // below then runs zero times.
    m_Overrides.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const serialization::Object entry = overrides.GetObject(i);
        if (!entry.IsValid())
            continue;
        const char* id = entry.Get("field_id", "");
        const char* text = entry.Get("value", "");
        m_Overrides.push_back(
            {id ? id : "", entry.GetSymbol("when_sex"), entry.GetSymbol("when_age"), CString(text ? text : "")});
    }
}

bool OverridableDataObject::GetOverrideValue(const char* field, CString& value) const
{
    if (field == nullptr)
        return false;
    // Later overrides replace earlier ones: the walk never stops early.
    const size_t length = std::strlen(field);
    const Override* applied = nullptr;
    for (const Override& entry : m_Overrides) {
        // The sizes are compared first, so memcmp stays inside both texts and a shared prefix is
        // no match: "hair" does not select an entry for "hair_color".
        if (entry.m_Field.size() != length || std::memcmp(entry.m_Field.data(), field, length) != 0)
            continue;
        if (!entry.m_Sex.IsEmpty() && entry.m_Sex != m_Description.m_Sex)
            continue;
        if (!entry.m_Age.IsEmpty() && entry.m_Age != m_Description.m_Age)
            continue;
        // With an unconditional entry "a" followed by a female-only entry "b", a female reads "b"
        // and a male "a"; in the reverse order both read "a".
        applied = &entry;
    }
    if (applied == nullptr)
        return false;
    value = applied->m_Value;
    return true;
}

CString OverridableDataObject::GetCString(const char* field) const
{
    // An override replaces the stored text, which is then not looked up.
    CString value;
    if (GetOverrideValue(field, value))
        return value;
    const char* stored = m_Object.IsValid() ? m_Object.Get(field, "") : "";
    return CString(stored ? stored : "");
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
        // The cast is needed because tolower is undefined for negative char values. An override
        // such as "1" or "yes" gives false here, not the fallback.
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
