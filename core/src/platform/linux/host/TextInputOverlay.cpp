// Painting, uploading and drawing the shown text fields.
#include "platform/linux/host/TextInputOverlay.h"

#include "platform/linux/host/TextInput.h"
#include "platform/linux/host/TextInputImage.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"

#include <memory>

namespace qf {

// Walks the shown fields bottom first, so later ones cover earlier ones. Each field's texture is
// refreshed if stale, then drawn as a quad at its current frame.
int32_t TextInputOverlay::Draw(uint32_t renderBuffer, int32_t width, int32_t height, int32_t scale)
{
    if (renderBuffer == 0 || width <= 0 || height <= 0)
        return 0;
    int32_t drawn = 0;
    // Declared outside the walk, so that one guard spans all the fields and lasts until the
    // return.
    std::unique_ptr<OverlayQuad::StateGuard> saved;
    TextInput::ForEachShown([&](TextInput::Drawn& field) {
        if (!saved) {
            // Only a frame with a field on it pays for the state and the
            // frame buffer.
            saved = std::make_unique<OverlayQuad::StateGuard>();
            if (m_FrameBuffer == 0) {
                GLuint frameBuffer = 0;
                qf::gles::GenFramebuffers(1, &frameBuffer);
                m_FrameBuffer = frameBuffer;
            }
            qf::gles::BindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
            // The frame buffer is kept between calls, but the render buffer is the caller's and
            // may differ, so it is attached anew on each call that draws.
            qf::gles::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffer);
        }
        TextInput& input = *field.m_Field;
        if (input.m_Texture == 0 || input.m_TextureVersion != field.m_Version || input.m_TextureScale != scale) {
            TextInputPicture picture;
            // Leaves only this field's visit; the walk goes on. The recorded version stays
            // unchanged, so painting is tried again next frame.
            if (!TextInputImage::Paint(field.m_Look, scale, picture))
                return;
            if (input.m_Texture == 0)
                input.m_Texture = qf::gles::ContextBinder::GenerateTextureName();
            OverlayQuad::Upload(input.m_Texture, picture.m_Width, picture.m_Height, picture.m_Pixels.data());
            // Records the version copied with the look, not the live one: a change made while
            // painting has a higher number and causes a repaint next frame.
            input.m_TextureVersion = field.m_Version;
            input.m_TextureScale = scale;
        }
        // Points from the top-left to GL's coordinates from the bottom-left.
        const float left = field.m_Frame.x * float(scale) / float(width) * 2.0f - 1.0f;
        const float right = (field.m_Frame.x + field.m_Frame.width) * float(scale) / float(width) * 2.0f - 1.0f;
        // A field at (8, 4) of 80 x 24 points in a 96 x 32 buffer at scale 1 spans about -0.83 to
        // 0.83 across and 0.75 down to -0.75.
        const float top = 1.0f - field.m_Frame.y * float(scale) / float(height) * 2.0f;
        const float bottom = 1.0f - (field.m_Frame.y + field.m_Frame.height) * float(scale) / float(height) * 2.0f;
        // Clockwise from the top-left; kTexCoords must keep the same order.
        const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
        // The picture's rows go bottom first, so its top is texture row 1.
        static const float kTexCoords[8] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        if (m_Quad.Draw(input.m_Texture, corners, kTexCoords, width, height, OverlayQuad::Alpha::Premultiplied))
            ++drawn;
    });
    return drawn;
}

void TextInputOverlay::Release()
{
    if (m_FrameBuffer != 0)
        qf::gles::ContextBinder::DeleteFrameBuffer(static_cast<int>(m_FrameBuffer));
    // Zero makes the next Draw create a new frame buffer instead of binding the deleted name.
    m_FrameBuffer = 0;
    m_Quad.Release();
}

} // namespace qf
