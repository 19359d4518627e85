// The render framework's render buffer and its viewport.
#include "qf/prism/RenderBufferGLES.h"

namespace qf::prism {

RenderBufferGLES::RenderBufferGLES(int32_t width, int32_t height, int32_t viewportWidth, int32_t viewportHeight)
    : m_Width(width)
    , m_Height(height)
    , m_ViewportWidth(viewportWidth > 0 && viewportHeight > 0 ? viewportWidth : width)
    , m_ViewportHeight(viewportWidth > 0 && viewportHeight > 0 ? viewportHeight : height)
{
}

} // namespace qf::prism
