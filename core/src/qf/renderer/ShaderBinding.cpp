// A binding lets go of its GL objects only in the context that made them, so
// a renderer that outlives its context makes no GL call.
#include "qf/renderer/ShaderBinding.h"

#include "platform/opengles/GLES.h"

#include <algorithm>

namespace m3g {

ShaderBinding::ShaderBinding(uint32_t key)
    : m_Key(key), m_TextureUniformLocations(new int[kTextureUniformCount])
{
    std::fill(std::begin(m_UniformLocations), std::end(m_UniformLocations), -1);
    std::fill(m_TextureUniformLocations.get(), m_TextureUniformLocations.get() + kTextureUniformCount, kUnusedUnit);
    std::fill(std::begin(m_AttributeLocations), std::end(m_AttributeLocations), -1);
}

ShaderBinding::~ShaderBinding()
{
    if (m_Context == nullptr || qf::gles::GetCurrentContext() != m_Context)
        return;
    if (m_Program != 0)
        qf::gles::DeleteProgram(m_Program);
    if (m_VertexShader != 0)
        qf::gles::DeleteShader(m_VertexShader);
    if (m_PixelShader != 0)
        qf::gles::DeleteShader(m_PixelShader);
}

} // namespace m3g
