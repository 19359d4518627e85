// Attaching and linking a program through the GL layer.
#include "platform/opengles/Program.h"

#include "platform/opengles/GLES.h"
#include "platform/opengles/Shader.h"

namespace qf::gles {

// Builds a GL program in two steps that share m_Program. Compile must run first, since Link works
// on the name it stored; a failed link clears that name but leaves the two shader names as they
// were.
void Program::Compile(const Shader& vertexShader, const Shader& pixelShader)
{
    m_Program = CreateProgram();
    m_VertexShader = vertexShader.GetShader();
    m_PixelShader = pixelShader.GetShader();
    AttachShader(m_Program, m_VertexShader);
    AttachShader(m_Program, m_PixelShader);
}

bool Program::Link()
{
    LinkProgram(m_Program);
    GLint status = 0;
    GetProgramiv(m_Program, GL_LINK_STATUS, &status);
    if (status != 0)
        return true;
    DeleteProgram(m_Program);
    m_Program = 0;
    return false;
}

} // namespace qf::gles
