// A GL render buffer's name and size.
#include "qf/renderer/RenderBufferGLES.h"

namespace qf::m3g {

RenderBufferGLES::RenderBufferGLES(uint32_t name, int32_t width, int32_t height)
    : m_Name(name)
    , m_Width(width > 0 && height > 0 ? width : 0)
    , m_Height(width > 0 && height > 0 ? height : 0)
{
}

RenderBufferGLES::~RenderBufferGLES() = default;

} // namespace qf::m3g
