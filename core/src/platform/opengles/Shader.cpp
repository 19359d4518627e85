// Compiling one shader through the GL layer.
#include "platform/opengles/Shader.h"

#include "platform/opengles/GLES.h"

namespace qf::gles {

// Compiles GLSL text into a shader object, keeping its own copy of the source. The constructor
// discards the result of Compile, so its callers check GetShader for 0.
Shader::Shader(uint32_t type, const Source& source)
{
    Compile(type, source);
}

bool Shader::Compile(uint32_t type, const Source& source)
{
    // Skips the copy when a caller passes back what GetSource returned.
    if (&source != &m_Source)
        m_Source = source;
    m_Type = type;
    m_Shader = CreateShader(type);
    const char* text = m_Source.data();
    const GLint length = static_cast<int32_t>(m_Source.size());
    ShaderSource(m_Shader, 1, &text, &length);
    CompileShader(m_Shader);
    GLint status = 0;
    GetShaderiv(m_Shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    DeleteShader(m_Shader);
    m_Shader = 0;
    return false;
}

} // namespace qf::gles
