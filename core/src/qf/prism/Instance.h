// A primitive placed in a model: its transform, the primitive it draws and
// the material instance it is drawn with.
#pragma once

#include "qf/String.h"
#include "qf/prism/Asset.h"
#include "vectormath/Matrix4.h"

namespace qf::prism {

class MaterialInstance;
class Primitive;

class Instance : public IAsset {
public:
    Instance();
    ~Instance() override;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    // The referenced objects when they are of their class, else null.
    Primitive* GetPrimitive() const;
    MaterialInstance* GetMaterialInstance() const;

    Vectormath::Aos::Matrix4 m_Transform;
    Ref<reflect::Object> m_Primitive;
    Ref<reflect::Object> m_MaterialInstance;
    CString m_Name;
    CString m_GeometryName;
};

Ref<reflect::Object> Constructor_Instance(reflect::DeserializationContext* context);
void InitType_Instance();
void ShutdownType_Instance();

} // namespace qf::prism
