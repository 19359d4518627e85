// Reading a GL surface back through a frame buffer made for the read.
#include "qf/renderer/IRenderBufferGLES.h"

#include "platform/opengles/GLES.h"
#include "qf/renderer/FramePixels.h"

#include <cstddef>
#include <vector>

namespace qf::m3g {

bool IRenderBufferGLES::ReadPixels(FramePixels& out)
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (width <= 0 || height <= 0 || GetSampleCount() > 0 || !gles::IsContextCurrent())
        return false;

    GLint previous = 0;
    qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint frame = 0;
    qf::gles::GenFramebuffers(1, &frame);
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frame);
    Attach(GL_COLOR_ATTACHMENT0);
    bool complete = qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        std::vector<uint8_t> rows(static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
        // Earlier errors are not this read's; a lost context keeps one, so the
        // drain is bounded.
        for (int i = 0; i < 16 && qf::gles::GetError() != GL_NO_ERROR; ++i) {
        }
        qf::gles::PixelStorei(GL_PACK_ALIGNMENT, 1);
        qf::gles::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        complete = qf::gles::GetError() == GL_NO_ERROR;
        if (complete)
            out.SetFromBottomUpRows(width, height, rows.data());
    }
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    qf::gles::DeleteFramebuffers(1, &frame);
    return complete;
}

} // namespace qf::m3g
