// One GLSL shader compiled into a GL shader object. Success shows only in the
// result and the name; the object is not deleted with this value, whoever
// keeps the name deletes it.
#pragma once

#include "qf/vnstl.h"

#include <cstdint>

namespace qf::gles {

class Shader {
public:
    using Source = vnstl::basic_string<char, qf::VNSTLAllocator>;

    // Compiles at once; see Compile.
    Shader(uint32_t type, const Source& source);

    // Compiles the text as a new shader object of the type (GL_VERTEX_SHADER
    // or GL_FRAGMENT_SHADER). False, and name 0, unless the driver reports
    // exactly GL_TRUE.
    bool Compile(uint32_t type, const Source& source);

    const Source& GetSource() const { return m_Source; }
    uint32_t GetShader() const { return m_Shader; }
    uint32_t GetType() const { return m_Type; }

private:
    Source m_Source;
    uint32_t m_Shader = 0;
    uint32_t m_Type = 0;
};

} // namespace qf::gles
