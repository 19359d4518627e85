// A data object whose fields a content author can replace for a given sex
// and age of the Zeb being edited: its "data_overrides" are walked in order
// and the last one that applies gives the field's text. The overrides are
// read once, when the object is set: the shops read their fields every time
// a panel or list is built, and a walk through the database's entries costs
// a name look-up per field of every override.
#pragma once

#include "maz/EnumLayoutWrapper.h"
#include "maz/MAZDescription.h"

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <string>
#include <vector>

namespace qf::app {

class OverridableDataObject {
public:
    // The default description, no object and no overrides: every read gives
    // its empty value or default.
    OverridableDataObject() = default;
    // Reads the object's "data_overrides" (none when absent).
    OverridableDataObject(const serialization::Object& object, const MAZDescription& description);

    // Applies the overrides of `field` to `value`: true when at least one
    // applied, `value` then holding the last one's text.
    bool GetOverrideValue(const char* field, CString& value) const;

    CString GetCString(const char* field) const;
    Symbol GetSymbol(const char* field) const;
    // An override gives true exactly for the text "true" in any case.
    bool GetBoolean(const char* field, bool fallback) const;
    // Not overridable.
    serialization::Array GetArray(const char* field) const;

    // The stored value mapped by name onto `layout`'s values through the
    // database's enum of the layout's name (the enum's zero when absent or
    // unknown); an override naming one of the layout's names gives that
    // value, any other text keeps the stored one.
    template <class E>
    E GetEnumValue(const char* field, const EnumLayoutWrapper<E>& layout) const
    {
        E value = E(ReadStoredEnum(field, layout.GetName(), layout.GetLayout()));
        CString text;
        if (GetOverrideValue(field, text))
            layout.Find(text.c_str(), value);
        return value;
    }

    const serialization::Object& GetObject() const { return m_Object; }
    const MAZDescription& GetDescription() const { return m_Description; }

protected:
    void Reset(const serialization::Object& object, const MAZDescription& description);
    void SetDescription(const MAZDescription& description) { m_Description = description; }

private:
    // One entry of "data_overrides"; an empty condition matches every Zeb.
    struct Override {
        std::string m_Field;
        Symbol m_Sex;
        Symbol m_Age;
        CString m_Value;
    };

    int ReadStoredEnum(const char* field, const char* enumName, const serialization::EnumLayout& layout) const;

    MAZDescription m_Description;
    serialization::Object m_Object;
    std::vector<Override> m_Overrides;
};

} // namespace qf::app
