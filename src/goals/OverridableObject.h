// Live-event data read with per-use overrides: a library definition reused by
// several referrers reads its texts and symbols through the referrer's
// override object and format arguments; everything else reads as stored.
#pragma once

#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class OverridableArray;

// The name of the struct an object was stored as; "" for a dead object or
// one that is not a struct.
const char* GetStructName(const serialization::Object& object);

class OverridableObject {
public:
    // A dead object without overrides.
    OverridableObject() = default;
    // No overrides, empty arguments.
    explicit OverridableObject(const serialization::Object& object) : m_Object(object) {}
    // The parent's overrides and arguments.
    OverridableObject(const serialization::Object& object, const OverridableObject& parent);
    OverridableObject(const serialization::Object& object, const serialization::Object& overrides,
                      const CString& arg0, const CString& arg1, const CString& arg2);

    // A text starting "override_" takes the override object's value under the
    // rest of the text (when it has one); then "{0}", "{1}" and "{2}" are
    // filled with the arguments, in that order, overrides or not.
    Symbol ApplyOverrides(const Symbol& value) const;
    CString ApplyOverrides(const CString& value) const;

    // The named symbol or narrow string read through ApplyOverrides.
    Symbol GetSymbol(const char* name) const;
    CString GetString(const char* name) const;

    // The named sub-object (dead when absent) with these overrides.
    OverridableObject GetObject(const char* name) const;
    // The named array (empty when absent) with this object as its parent.
    OverridableArray GetArray(const char* name) const;
    // A dead object removes every override.
    void ReplaceOverrides(const serialization::Object& overrides) { m_Overrides = overrides; }

    bool IsValid() const { return m_Object.IsValid(); }
    // The object as stored: for the reads that no override changes.
    const serialization::Object& GetBase() const { return m_Object; }
    const serialization::Object& GetOverrides() const { return m_Overrides; }
    const CString& GetArgument(int index) const { return m_Arguments[index]; }

private:
    serialization::Object m_Object;
    serialization::Object m_Overrides;
    CString m_Arguments[3];
};

class OverridableArray {
public:
    OverridableArray() = default;
    OverridableArray(const serialization::Array& array, const OverridableObject& parent)
        : m_Array(array), m_Parent(parent)
    {
    }

    int GetSize() const;
    // The element (dead when it is none) with the parent's overrides.
    OverridableObject GetObject(int index) const;

private:
    serialization::Array m_Array;
    OverridableObject m_Parent;
};

} // namespace qf::app
