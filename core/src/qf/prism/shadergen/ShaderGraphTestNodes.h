// Small graph pieces the shader graph tests build their cases from.
#pragma once

#include "qf/prism/RenderBackend.h"
#include "qf/prism/Renderer.h"
#include "qf/prism/shadergen/InputNodes.h"

#include <string>

namespace qf::prism::shadergen::test {

inline Ref<UniformNode> Uniform(const char* name, ShaderType::Type type,
                                ShaderTypePrecision::Type precision = ShaderTypePrecision::Default)
{
    Ref<UniformNode> node(new UniformNode());
    node->m_Name = name;
    node->m_NodeType = NodeType{type, precision};
    return node;
}

// A node of two inputs (m_Input0 and m_Input1).
template <class N>
Ref<N> Two(const NodeRef& first, const NodeRef& second)
{
    Ref<N> node(new N());
    node->m_Input0 = first;
    node->m_Input1 = second;
    return node;
}

// The renderer's names of the system uniforms for one test: its back end
// state is made when absent and released again.
class SystemUniformNames {
public:
    SystemUniformNames() : m_Made(Renderer::GetSystemUniformName(SystemUniform::Time) == nullptr)
    {
        if (m_Made)
            prism::internal::CreateBackend();
    }
    ~SystemUniformNames()
    {
        if (m_Made)
            prism::internal::DestroyBackend();
    }
    SystemUniformNames(const SystemUniformNames&) = delete;
    SystemUniformNames& operator=(const SystemUniformNames&) = delete;

private:
    bool m_Made;
};

// Program texts compare readably as standard strings.
inline std::string Text(const CString& text)
{
    return std::string(text.c_str(), text.size());
}

} // namespace qf::prism::shadergen::test
