// Plain native data handed around by pointer, for filling a native structure
// that is not a reflected object.
#pragma once

namespace qf::reflect {

class Type;

struct Value {
    // The native data; it must stay the first member.
    void* m_Data;

    // "Value": no base, no constructor.
    static const Type* GetStaticType();
};

void InitType_Value();
void ShutdownType_Value();

} // namespace qf::reflect
