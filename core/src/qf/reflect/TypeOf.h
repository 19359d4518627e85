// The types of the native value types that reflected members may have. Each
// is a distinct Type, made on first use; only its identity (and how its
// values are copied) matters, its name is stored nowhere.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/reflect/Object.h"
#include "qf/vnstl.h"

namespace Vectormath::Aos {
class Vector2;
class Vector3;
class Vector4;
class Point3;
class Quat;
class Matrix4;
} // namespace Vectormath::Aos

namespace qf::math {
struct AABB;
}

namespace qf::serialization {
class BulkItem;
}

namespace qf::reflect {

class Type;

// A member holding references to several reflected objects.
using ObjectRefVector = vnstl::vector<Ref<Object>>;

template <class T>
struct TypeOf;

#define QF_REFLECT_BUILT_IN_TYPE(T)          \
    template <>                              \
    struct TypeOf<T> {                       \
        static const Type* GetStaticType();  \
    };

QF_REFLECT_BUILT_IN_TYPE(int)
QF_REFLECT_BUILT_IN_TYPE(float)
QF_REFLECT_BUILT_IN_TYPE(bool)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Vector2)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Vector3)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Vector4)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Point3)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Quat)
QF_REFLECT_BUILT_IN_TYPE(Vectormath::Aos::Matrix4)
QF_REFLECT_BUILT_IN_TYPE(qf::math::AABB)
QF_REFLECT_BUILT_IN_TYPE(CString)
QF_REFLECT_BUILT_IN_TYPE(String)
QF_REFLECT_BUILT_IN_TYPE(serialization::BulkItem)
QF_REFLECT_BUILT_IN_TYPE(Ref<Object>)
QF_REFLECT_BUILT_IN_TYPE(ObjectRefVector)

#undef QF_REFLECT_BUILT_IN_TYPE

} // namespace qf::reflect
