// A reflected native enumeration: its name and the names and values that
// stored enum values are translated into.
#pragma once

#include "qf/String.h"
#include "qf/reflect/Object.h"
#include "qf/serialization/EnumLayout.h"

namespace qf::reflect {

class Enum : public Object {
public:
    Enum() = default;
    explicit Enum(const char* name);

    const Type* GetType() const override;
    // "Enum": base "Object", constructor Constructor_Enum.
    static const Type* GetStaticType();

    const CString& GetName() const { return m_Name; }
    void AddValue(const char* name, int value);
    // The name of the first entry of that value, null when absent.
    const char* GetValueAsString(int value) const;
    const serialization::EnumLayout& GetLayout() const { return m_Layout; }

private:
    CString m_Name;
    serialization::EnumLayout m_Layout;
};

// An empty enumeration.
Ref<Object> Constructor_Enum(DeserializationContext* context);

void InitType_Enum();
void ShutdownType_Enum();

} // namespace qf::reflect
