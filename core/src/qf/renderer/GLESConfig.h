// What a view asks of the GL context it creates: the bits of each buffer,
// the size and the OpenGL ES version.
#pragma once

#include <cstdint>

namespace qf {

struct GLESConfig {
    int32_t m_RedBits = 0;
    int32_t m_GreenBits = 0;
    int32_t m_BlueBits = 0;
    int32_t m_AlphaBits = 0;
    int32_t m_DepthBits = 0;
    int32_t m_StencilBits = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_MajorVersion = 1;
    int32_t m_MinorVersion = 0;
};

} // namespace qf
