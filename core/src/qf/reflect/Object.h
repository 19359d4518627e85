// The base of native objects described at run time: each knows its dynamic
// type and may finish its own set-up once a whole graph has been read from an
// object database.
#pragma once

#include "qf/RefCounted.h"

namespace qf::serialization {
class Object;
}

namespace qf::reflect {

class DeserializationContext;
class Type;

class Object : public RefCounted {
public:
    Object() = default;
    ~Object() override;

    // The object's dynamic type.
    virtual const Type* GetType() const;
    // Called once every object of a deserialized graph has been built and
    // filled; does nothing by default.
    virtual void OnDeserialized(const DeserializationContext& context, const serialization::Object& stored);

    // "Object": no base, no constructor.
    static const Type* GetStaticType();
};

// Create and register the type "Object" unless it exists; release it.
void InitType_Object();
void ShutdownType_Object();

} // namespace qf::reflect
