// The (empty) shader cache of the render framework and a shader's uniform list.
#include "qf/prism/Shader.h"

namespace qf {
namespace prism {

const char* const Shader::s_Textures[4] = {"g_Tex0", "g_Tex1", "g_Tex2", "g_Tex3"};

void Shader::ClearShaderMap() {}

int Shader::GetShaderCount()
{
    return 0;
}

int Shader::AddUniform(const CString& name, UniformType type)
{
    // Every slot is wide and aligned enough for four floats or a pointer.
    constexpr size_t kSlotSize = 16;
    m_Uniforms.push_back(Uniform{name, type, m_ParameterBlockSize});
    m_ParameterBlockSize += kSlotSize;
    return static_cast<int>(m_Uniforms.size()) - 1;
}

int Shader::FindUniform(const CString& name) const
{
    for (size_t i = 0; i < m_Uniforms.size(); ++i) {
        if (m_Uniforms[i].m_Name == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace prism
} // namespace qf
