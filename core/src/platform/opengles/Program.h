// A GL program object made from a compiled vertex and fragment shader. It only
// attaches and links; the caller binds attribute locations between the two
// and keeps (and eventually deletes) the program name.
#pragma once

#include <cstdint>

namespace qf::gles {

class Shader;

class Program {
public:
    Program() = default;

    // Creates the program and attaches both shaders; a shader whose compile
    // failed is attached as name 0, so the failure shows at Link.
    void Compile(const Shader& vertexShader, const Shader& pixelShader);
    // Links the attached shaders; any non-zero link status succeeds. On
    // failure the program is deleted and the name becomes 0.
    bool Link();

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetVertexShader() const { return m_VertexShader; }
    uint32_t GetPixelShader() const { return m_PixelShader; }

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexShader = 0;
    uint32_t m_PixelShader = 0;
};

} // namespace qf::gles
