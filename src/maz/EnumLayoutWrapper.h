// A native enumeration of the program under the name its stored enum has in
// a database: the names and values a stored value or a data author's text is
// translated into.
#pragma once

#include "qf/serialization/EnumLayout.h"

namespace qf::app {

template <class E>
class EnumLayoutWrapper {
public:
    explicit EnumLayoutWrapper(const char* name) : m_Name(name) {}

    void Add(const char* name, E value) { m_Layout.Add(name, int(value)); }

    // The value of that name; false, with `value` untouched, for a name the
    // enumeration lacks.
    bool Find(const char* name, E& value) const
    {
        const int found = name ? m_Layout.GetValue(name) : -1;
        if (found < 0)
            return false;
        value = E(found);
        return true;
    }

    const char* GetName() const { return m_Name; }
    const serialization::EnumLayout& GetLayout() const { return m_Layout; }

private:
    const char* m_Name;
    serialization::EnumLayout m_Layout;
};

} // namespace qf::app
