// The built-in value types. Vectors, points, quaternions, matrices and boxes
// also describe their components, so that a member of one can be read from
// an inline stored struct with fields "x", "y", "z", "w" (matrices: "col0" to
// "col3"; boxes: "min" and "max") as well as from raw bytes.
#include "qf/reflect/TypeOf.h"

#include "qf/math/AABB.h"
#include "qf/reflect/Type.h"
#include "qf/serialization/BulkItem.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "vectormath/Quat.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector3.h"
#include "vectormath/Vector4.h"

#include <cstddef>

namespace qf::reflect {

using serialization::FieldType;
using namespace Vectormath::Aos;

namespace {

// Built-in types live for the whole process: the reference taken here is never released.
Type* MakeType(const char* name, bool plainCopy, int size)
{
    Type* type = new Type(name, nullptr, nullptr);
    type->AddRef();
    type->SetPlainCopy(plainCopy, size);
    return type;
}

template <class T>
Type* MakePlainType(const char* name)
{
    return MakeType(name, true, int(sizeof(T)));
}

// The components are consecutive floats from the first byte on.
template <class T>
Type* MakeFloatsType(const char* name, int count)
{
    static const char* const kComponents[] = {"x", "y", "z", "w"};
    static_assert(sizeof(T) >= 2 * sizeof(float));
    Type* type = MakePlainType<T>(name);
    for (int i = 0; i < count && i < 4; ++i) {
        type->AddField(FieldInfo(kComponents[i], kComponents[i], FieldType(serialization::TYPE_FLOAT, 0),
                                 unsigned(i * sizeof(float)), TypeOf<float>::GetStaticType()));
    }
    type->SetStructLayout(type->CreateStructLayout());
    return type;
}

Type* MakeMatrix4Type()
{
    static const char* const kColumns[] = {"col0", "col1", "col2", "col3"};
    static_assert(sizeof(Matrix4) == 4 * sizeof(Vector4));
    Type* type = MakePlainType<Matrix4>("Matrix4");
    const Type* column = TypeOf<Vector4>::GetStaticType();
    for (int i = 0; i < 4; ++i)
        type->AddField(FieldInfo(kColumns[i], kColumns[i], column, unsigned(i * sizeof(Vector4)), column));
    type->SetStructLayout(type->CreateStructLayout());
    return type;
}

Type* MakeAABBType()
{
    Type* type = MakePlainType<math::AABB>("AABB");
    const Type* corner = TypeOf<Vector3>::GetStaticType();
    type->AddField(FieldInfo("m_Min", "min", corner, unsigned(offsetof(math::AABB, m_Min)), corner));
    type->AddField(FieldInfo("m_Max", "max", corner, unsigned(offsetof(math::AABB, m_Max)), corner));
    type->SetStructLayout(type->CreateStructLayout());
    return type;
}

} // namespace

#define QF_REFLECT_DEFINE_TYPE(T, make)         \
    const Type* TypeOf<T>::GetStaticType()      \
    {                                           \
        static const Type* const s_Type = make; \
        return s_Type;                          \
    }

QF_REFLECT_DEFINE_TYPE(int, MakePlainType<int>("int"))
QF_REFLECT_DEFINE_TYPE(float, MakePlainType<float>("float"))
QF_REFLECT_DEFINE_TYPE(bool, MakePlainType<bool>("bool"))
QF_REFLECT_DEFINE_TYPE(Vector2, MakeFloatsType<Vector2>("Vector2", 2))
QF_REFLECT_DEFINE_TYPE(Vector3, MakeFloatsType<Vector3>("Vector3", 3))
QF_REFLECT_DEFINE_TYPE(Vector4, MakeFloatsType<Vector4>("Vector4", 4))
QF_REFLECT_DEFINE_TYPE(Point3, MakeFloatsType<Point3>("Point3", 3))
QF_REFLECT_DEFINE_TYPE(Quat, MakeFloatsType<Quat>("Quat", 4))
QF_REFLECT_DEFINE_TYPE(Matrix4, MakeMatrix4Type())
QF_REFLECT_DEFINE_TYPE(math::AABB, MakeAABBType())
QF_REFLECT_DEFINE_TYPE(CString, MakeType("CString", false, int(sizeof(CString))))
QF_REFLECT_DEFINE_TYPE(String, MakeType("String", false, int(sizeof(String))))
QF_REFLECT_DEFINE_TYPE(serialization::BulkItem, MakeType("BulkItem", false, int(sizeof(serialization::BulkItem))))
QF_REFLECT_DEFINE_TYPE(Ref<Object>, MakeType("Ref<Object>", false, int(sizeof(Ref<Object>))))
QF_REFLECT_DEFINE_TYPE(ObjectRefVector, MakeType("vector<Ref<Object>>", false, int(sizeof(ObjectRefVector))))

#undef QF_REFLECT_DEFINE_TYPE

} // namespace qf::reflect
