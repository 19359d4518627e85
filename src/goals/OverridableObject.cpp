// Reads of live-event data through a referrer's overrides and arguments.
#include "goals/OverridableObject.h"

#include "qf/Format.h"
#include "qf/serialization/Struct.h"

#include <cstring>

namespace qf::app {

namespace {

constexpr char kOverridePrefix[] = "override_";
// sizeof counts the closing null, hence the minus one: the prefix is 9 characters long, and text +
// 9 is where the override key starts.
constexpr size_t kOverridePrefixLength = sizeof(kOverridePrefix) - 1;

// The length is compared first, so memcmp never reads past a shorter text. A text that is exactly
// "override_" passes and gives an empty key.
bool HasOverridePrefix(const char* text, size_t length)
{
    return length >= kOverridePrefixLength && std::memcmp(text, kOverridePrefix, kOverridePrefixLength) == 0;
}

} // namespace

const char* GetStructName(const serialization::Object& object)
{
    if (!object.IsValid() || object.GetType() != 0)
        return "";
    const serialization::Struct definition = object.GetStruct();
    const char* name = definition.IsValid() ? definition.GetName() : nullptr;
    return name ? name : "";
}

// Copies the parent's overrides and arguments instead of pointing at the parent, so a sub-object
// may outlive it. A later ReplaceOverrides on the parent does not reach objects already made from
// it.
OverridableObject::OverridableObject(const serialization::Object& object, const OverridableObject& parent)
    : m_Object(object), m_Overrides(parent.m_Overrides),
      m_Arguments {parent.m_Arguments[0], parent.m_Arguments[1], parent.m_Arguments[2]}
{
}

OverridableObject::OverridableObject(const serialization::Object& object, const serialization::Object& overrides,
                                     const CString& arg0, const CString& arg1, const CString& arg2)
    : m_Object(object), m_Overrides(overrides), m_Arguments {arg0, arg1, arg2}
{
}

CString OverridableObject::ApplyOverrides(const CString& value) const
{
    // With the override title = "{0} of {1}" and the arguments 3 and 5, "override_title" becomes
    // "3 of 5". A key the overrides lack leaves the text as it is, prefix included.
    CString text = value;
    if (m_Overrides.IsValid() && HasOverridePrefix(text.c_str(), text.size())) {
        const char* key = text.c_str() + kOverridePrefixLength;
        // Looked up once: a replacement that itself starts with "override_" is not followed
        // further.
        if (m_Overrides.HasField(key))
            text = m_Overrides.Get<CString>(key, CString());
    }
    for (int index = 0; index < 3; ++index)
        internal::Replace(FormatOptions::Default, text, index, m_Arguments[index]);
    return text;
}

Symbol OverridableObject::ApplyOverrides(const Symbol& value) const
{
    // A symbol's text may be null; it is read as "" here and for the replacement below.
    const char* text = value.c_str();
    CString result(text ? text : "");
    if (m_Overrides.IsValid() && HasOverridePrefix(result.c_str(), result.size())) {
        const char* key = result.c_str() + kOverridePrefixLength;
        if (m_Overrides.HasField(key)) {
            const Symbol replacement = m_Overrides.Get<Symbol>(key, Symbol());
            result = replacement.c_str() ? replacement.c_str() : "";
        }
    }
    // A text without a brace has no placeholder: the symbol stays interned.
    if (result.find('{') == CString::npos)
        return result == CString(text ? text : "") ? value : Symbol(result);
    // Reached only when the text holds a brace; the filled text then becomes a new symbol.
    for (int index = 0; index < 3; ++index)
        internal::Replace(FormatOptions::Default, result, index, m_Arguments[index]);
    return Symbol(result);
}

Symbol OverridableObject::GetSymbol(const char* name) const
{
    return ApplyOverrides(m_Object.Get<Symbol>(name, Symbol()));
}

CString OverridableObject::GetString(const char* name) const
{
    return ApplyOverrides(m_Object.Get<CString>(name, CString()));
}

OverridableObject OverridableObject::GetObject(const char* name) const
{
    return OverridableObject(m_Object.GetObject(name), *this);
}

OverridableArray OverridableObject::GetArray(const char* name) const
{
    return OverridableArray(m_Object.GetArray(name), *this);
}

int OverridableArray::GetSize() const
{
    return m_Array.IsValid() ? m_Array.Size() : 0;
}

OverridableObject OverridableArray::GetObject(int index) const
{
    // A dead array has size 0, so each index ends here. The dead result still carries the parent's
    // overrides and arguments.
    if (index < 0 || index >= GetSize())
        return OverridableObject(serialization::Object(), m_Parent);
    return OverridableObject(m_Array.GetObject(index), m_Parent);
}

} // namespace qf::app
