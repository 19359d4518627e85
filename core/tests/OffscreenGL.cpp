// Making the offscreen fixture's context and reading its frames back.
#include "OffscreenGL.h"

#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace zt {

OffscreenGL::OffscreenGL(int32_t version, int32_t width, int32_t height)
    : m_Width(width)
    , m_Height(height)
{
    // Run directly rather than through CTest, the test renders as CTest
    // has it render: in software, on two rasteriser threads.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    if (width <= 0 || height <= 0 || width > kMaxOffscreenSide || height > kMaxOffscreenSide) {
        ADD_FAILURE() << "an offscreen scene is at most " << kMaxOffscreenSide << " pixels a side, not " << width
                      << " x " << height;
        return;
    }
    m_Context = qf::GLContext::CreateHeadless(version, true, width, height);
    if (!m_Context) {
        ADD_FAILURE() << "no OpenGL ES " << version << " context on an EGL pbuffer could be made";
        return;
    }
    if (!m_Context->MakeCurrent()) {
        ADD_FAILURE() << "the OpenGL ES " << version << " pbuffer context could not be made current";
        m_Context.reset();
        return;
    }
    qf::gles::Init(version);
}

OffscreenGL::~OffscreenGL()
{
    if (m_Context)
        m_Context->ReleaseCurrent();
}

bool OffscreenGL::IsReady() const
{
    return m_Context && m_Context->IsCurrent();
}

qf::m3g::FramePixels OffscreenGL::ReadPixels() const
{
    return ReadPixels(m_Width, m_Height);
}

qf::m3g::FramePixels OffscreenGL::ReadPixels(int32_t width, int32_t height) const
{
    qf::m3g::FramePixels frame;
    if (!IsReady() || width <= 0 || height <= 0)
        return frame;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(height));
    qf::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
    qf::gles::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run from the bottom up.
    frame.m_RGBA.resize(rows.size());
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(frame.m_RGBA.data() + static_cast<size_t>(y) * rowBytes,
                    rows.data() + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
    }
    frame.m_Width = width;
    frame.m_Height = height;
    return frame;
}

} // namespace zt
