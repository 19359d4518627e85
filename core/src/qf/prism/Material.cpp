// Material parameter storage: texture slots hold counted references written
// into the raw parameter block at the offsets the shader gives.
#include "qf/prism/Material.h"

#include "qf/prism/Shader.h"

#include <cstring>

namespace qf {
namespace prism {

Material::Material(Shader* shader) : m_Shader(shader)
{
    if (shader)
        m_Parameters.assign(shader->GetParameterBlockSize(), 0);
}

Material::~Material()
{
    const int count = m_Shader ? m_Shader->GetUniformCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (IsTextureUniform(i))
            SetTexture(i, nullptr);
    }
}

std::pair<Material*, int> Material::GetUniform(const CString& name)
{
    return {this, m_Shader ? m_Shader->FindUniform(name) : -1};
}

bool Material::IsTextureUniform(int index) const
{
    return m_Shader && index >= 0 && index < m_Shader->GetUniformCount() &&
           m_Shader->GetUniform(index).m_Type == Shader::UNIFORM_TEXTURE &&
           m_Shader->GetUniform(index).m_Offset + sizeof(RefCounted*) <= m_Parameters.size();
}

RefCounted* Material::ReadSlot(int index) const
{
    RefCounted* value = nullptr;
    std::memcpy(&value, m_Parameters.data() + m_Shader->GetUniform(index).m_Offset, sizeof value);
    return value;
}

bool Material::SetTexture(int index, RefCounted* texture)
{
    if (!IsTextureUniform(index))
        return false;
    if (texture)
        texture->AddRef();
    RefCounted* old = ReadSlot(index);
    std::memcpy(m_Parameters.data() + m_Shader->GetUniform(index).m_Offset, &texture, sizeof texture);
    if (old)
        old->Release();
    return true;
}

RefCounted* Material::GetTexture(int index) const
{
    return IsTextureUniform(index) ? ReadSlot(index) : nullptr;
}

} // namespace prism
} // namespace qf
