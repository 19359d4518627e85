// The declarations every node class repeats: its reflection members and the
// free factory, init and shutdown functions.
#pragma once

namespace qf::reflect {
class DeserializationContext;
class Object;
class Type;
} // namespace qf::reflect

// Declares the reflection members of a node class (inside the class).
#define QF_SHADERGEN_NODE_MEMBERS()                                                                           \
public:                                                                                                        \
    const reflect::Type* GetType() const override;                                                             \
    static const reflect::Type* GetStaticType();                                                               \
    static void RegisterFields(reflect::Type& type);

// Declares the free reflection functions of a concrete node class.
#define QF_SHADERGEN_DECLARE_CONCRETE_NODE(Class)                                                             \
    Ref<reflect::Object> Constructor_##Class(reflect::DeserializationContext* context);                        \
    void InitType_##Class();                                                                                   \
    void ShutdownType_##Class();

// Declares the free reflection functions of an abstract node class.
#define QF_SHADERGEN_DECLARE_ABSTRACT_NODE(Class)                                                             \
    void InitType_##Class();                                                                                   \
    void ShutdownType_##Class();
