// A material as one placed instance draws it: the material with the
// instance's own copy of the material's mutable uniforms (the first ones of
// the shader's sorted list, in the same layout), and the named deserializers
// that build material instances read from databases.
#pragma once

#include "qf/RefCounted.h"
#include "qf/reflect/Object.h"

#include <cstdint>

namespace qf::serialization {
class Object;
}

namespace qf::prism {

class Material;

class MaterialInstance : public reflect::Object {
public:
    // No material and no data: the instance the factory makes.
    MaterialInstance();
    // An instance of `material` owning a copy of its mutable uniform values;
    // the copy counts the textures its sampler slots hold.
    explicit MaterialInstance(Material* material);
    // Releases the textures of its sampler slots unless the data is
    // borrowed, frees the data it owns, and releases the material.
    ~MaterialInstance() override;

    MaterialInstance(const MaterialInstance&) = delete;
    MaterialInstance& operator=(const MaterialInstance&) = delete;

    const reflect::Type* GetType() const override;
    static const reflect::Type* GetStaticType();

    Material* GetMaterial() const { return m_Material.get(); }
    // The instance's uniform data (the material's mutable part); null when
    // it has none.
    const uint8_t* GetData() const { return m_Data; }
    bool OwnsData() const { return m_OwnsData; }
    bool BorrowsData() const { return m_BorrowsData; }

private:
    Ref<Material> m_Material;
    uint8_t* m_Data = nullptr;
    bool m_OwnsData = false;
    bool m_BorrowsData = false;
};

// Builds the material instance of a stored object whose "material" names the
// function's material.
using MaterialInstanceDeserializerFunction = Ref<reflect::Object> (*)(reflect::DeserializationContext& context,
                                                                     const serialization::Object& stored);

// Registers (or replaces) the function that builds instances of `material`.
void RegisterMaterialInstanceDeserializer(const char* material, MaterialInstanceDeserializerFunction function);
// The instance built by the function registered for the stored "material";
// null when none is registered for it.
Ref<reflect::Object> MaterialInstanceDeserializer(reflect::DeserializationContext& context,
                                                  const serialization::Object& stored);

Ref<reflect::Object> Constructor_MaterialInstance(reflect::DeserializationContext* context);
void InitType_MaterialInstance();
void ShutdownType_MaterialInstance();

} // namespace qf::prism
