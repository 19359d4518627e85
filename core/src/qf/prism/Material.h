// A render framework material: a shader and the parameter block that holds
// the values of the shader's uniforms. Appearances bind their textures to it.
#pragma once

#include "qf/RefCounted.h"
#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <utility>

namespace qf {
namespace prism {

class Shader;

class Material : public RefCounted {
public:
    // A material of `shader` (counted); its parameter block starts zeroed.
    explicit Material(Shader* shader);
    // Releases the texture references held in the parameter block.
    ~Material() override;

    Shader* GetShader() const { return m_Shader.get(); }

    // This material and the index of the shader's uniform of that name (-1
    // when the shader has none).
    std::pair<Material*, int> GetUniform(const CString& name);

    // Stores a counted texture data reference into the slot of uniform
    // `index` (the new value counted, the old one released). False when the
    // index names no texture uniform.
    bool SetTexture(int index, RefCounted* texture);
    // The texture data reference in the slot of uniform `index`, or null.
    RefCounted* GetTexture(int index) const;

private:
    bool IsTextureUniform(int index) const;
    RefCounted* ReadSlot(int index) const;

    Ref<Shader> m_Shader;
    vnstl::vector<uint8_t> m_Parameters;
};

} // namespace prism
} // namespace qf
