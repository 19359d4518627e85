// The overlay's program, its saved state and its one textured quad.
#include "platform/linux/host/OverlayQuad.h"

#include "platform/opengles/GLES.h"

namespace qf {

namespace {

// Draws one textured quad over the bound frame buffer while keeping the surrounding GL state
// recoverable. A StateGuard is built first: it records the state and selects texture unit 0, which
// Upload and Draw then rely on. Upload fills a texture, and Draw builds the program on first use,
// sets the state it needs and draws from the caller's arrays. The guard's destructor then writes
// the recorded values back. The vertex shader passes positions through untransformed, so corners
// are already in normalised device coordinates.
const char* const kOverlayVertexShader =
    "attribute vec2 a_Position;\n"
    "attribute vec2 a_TexCoord;\n"
    "varying vec2 v_TexCoord;\n"
    "void main() {\n"
    "    v_TexCoord = a_TexCoord;\n"
    "    gl_Position = vec4(a_Position, 0.0, 1.0);\n"
    "}\n";

// OpenGL ES fragment shaders have no default float precision, so the precision line is required.
// The texel goes out unchanged; what its alpha means is left to the blend function chosen in Draw.
const char* const kOverlayFragmentShader =
    "precision mediump float;\n"
    "varying vec2 v_TexCoord;\n"
    "uniform sampler2D u_Image;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_Image, v_TexCoord);\n"
    "}\n";

// The order ties each entry to the same index in StateGuard's m_Enabled, and the length must equal
// kCapabilities, which the guard's constructor asserts at compile time.
constexpr GLenum kOverlayCapability[] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST};

// Returns 0 on failure, with the failed shader object already deleted, so the caller has nothing
// to clean up.
GLuint OverlayCompileShader(GLenum type, const char* source)
{
    GLuint shader = qf::gles::CreateShader(type);
    if (shader == 0)
        return 0;
    qf::gles::ShaderSource(shader, 1, &source, nullptr);
    qf::gles::CompileShader(shader);
    GLint compiled = GL_FALSE;
    qf::gles::GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        qf::gles::DeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

OverlayQuad::StateGuard::StateGuard()
{
    static_assert(sizeof(kOverlayCapability) / sizeof(kOverlayCapability[0]) == kCapabilities);
    qf::gles::GetIntegerv(GL_CURRENT_PROGRAM, &m_Program);
    qf::gles::GetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveTexture);
    // Texture bindings belong to a unit, so the active unit is recorded first, then unit 0 is
    // selected and its binding read. Swapping these steps would record the wrong unit or the wrong
    // texture.
    qf::gles::_ActiveTexture_Uncached(GL_TEXTURE0);
    qf::gles::GetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);
    qf::gles::GetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
    qf::gles::GetIntegerv(GL_FRAMEBUFFER_BINDING, &m_FrameBuffer);
    qf::gles::GetIntegerv(GL_VIEWPORT, m_Viewport);
    qf::gles::GetIntegerv(GL_BLEND_SRC_RGB, &m_Blend[0]);
    qf::gles::GetIntegerv(GL_BLEND_DST_RGB, &m_Blend[1]);
    qf::gles::GetIntegerv(GL_BLEND_SRC_ALPHA, &m_Blend[2]);
    qf::gles::GetIntegerv(GL_BLEND_DST_ALPHA, &m_Blend[3]);
    qf::gles::GetIntegerv(GL_UNPACK_ALIGNMENT, &m_UnpackAlignment);
    for (int i = 0; i < kCapabilities; ++i)
        m_Enabled[i] = qf::gles::IsEnabled(kOverlayCapability[i]);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    qf::gles::GetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
        m_ColorMask[i] = mask[i];
}

OverlayQuad::StateGuard::~StateGuard()
{
    qf::gles::_UseProgram_Uncached(static_cast<GLuint>(m_Program));
    // Must come before the active unit is restored: the recorded texture was bound to unit 0,
    // which is still selected here. If the game had unit 3 active, the reverse order would bind
    // unit 0's texture to unit 3.
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, static_cast<GLuint>(m_Texture));
    qf::gles::_ActiveTexture_Uncached(static_cast<GLenum>(m_ActiveTexture));
    qf::gles::BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_ArrayBuffer));
    qf::gles::BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_FrameBuffer));
    qf::gles::Viewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    qf::gles::BlendFuncSeparate(static_cast<GLenum>(m_Blend[0]), static_cast<GLenum>(m_Blend[1]),
                                static_cast<GLenum>(m_Blend[2]), static_cast<GLenum>(m_Blend[3]));
    qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, m_UnpackAlignment);
    for (int i = 0; i < kCapabilities; ++i) {
        if (m_Enabled[i])
            qf::gles::_Enable_Uncached(kOverlayCapability[i]);
        else
            qf::gles::_Disable_Uncached(kOverlayCapability[i]);
    }
    qf::gles::_ColorMask_Uncached(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
}

// Builds the program once and returns true at once on later calls. m_Program is set only after a
// successful link, so a failed attempt leaves it 0 and the next Draw tries again.
bool OverlayQuad::MakeProgram()
{
    if (m_Program != 0)
        return true;
    GLuint vertex = OverlayCompileShader(GL_VERTEX_SHADER, kOverlayVertexShader);
    GLuint fragment = OverlayCompileShader(GL_FRAGMENT_SHADER, kOverlayFragmentShader);
    // Stays 0 if either shader failed, which skips linking but still reaches the deletes below.
    GLuint program = vertex && fragment ? qf::gles::CreateProgram() : 0;
    if (program != 0) {
        qf::gles::AttachShader(program, vertex);
        qf::gles::AttachShader(program, fragment);
        qf::gles::LinkProgram(program);
    }
    // The program keeps what it was linked from.
    qf::gles::DeleteShader(vertex);
    // GL ignores a delete of shader 0, so a failed compile needs no check here. An attached shader
    // is only marked, and goes when the program does.
    qf::gles::DeleteShader(fragment);
    if (program == 0)
        return false;
    GLint linked = GL_FALSE;
    qf::gles::GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        qf::gles::DeleteProgram(program);
        return false;
    }
    m_Program = program;
    m_PositionLocation = qf::gles::GetAttribLocation(program, "a_Position");
    m_TexCoordLocation = qf::gles::GetAttribLocation(program, "a_TexCoord");
    m_SamplerLocation = qf::gles::GetUniformLocation(program, "u_Image");
    return true;
}

void OverlayQuad::Upload(uint32_t texture, int32_t width, int32_t height, const void* pixels)
{
    // Binds on whichever unit is active, which is unit 0 inside a StateGuard.
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, texture);
    // Any size goes in OpenGL ES 2.0 without mipmaps and with clamped edges.
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are read as tightly packed. With an alignment of 8 left in place, a picture 3 pixels
    // wide would have its 12-byte rows read as 16 bytes apart.
    qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    qf::gles::_TexImage2D_Uncached(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

bool OverlayQuad::Draw(uint32_t texture, const float corners[8], const float texCoords[8], int32_t width,
                       int32_t height, Alpha alpha)
{
    if (!MakeProgram())
        return false;
    qf::gles::Viewport(0, 0, width, height);
    qf::gles::_Disable_Uncached(GL_DEPTH_TEST);
    qf::gles::_Disable_Uncached(GL_SCISSOR_TEST);
    qf::gles::_Disable_Uncached(GL_CULL_FACE);
    qf::gles::_Disable_Uncached(GL_STENCIL_TEST);
    qf::gles::_ColorMask_Uncached(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The picture covers the frame in proportion to its alpha, and the
    // frame's own coverage grows with it.
    qf::gles::_Enable_Uncached(GL_BLEND);
    // Straight colour is scaled by alpha here; premultiplied colour already has been, so it takes
    // GL_ONE. With additive blending, white at alpha 0.5 over 0.2 gives 0.5 + 0.2 x 0.5 = 0.6
    // either way. Alpha uses GL_ONE in both cases: 0.5 over 0.5 gives 0.75.
    qf::gles::BlendFuncSeparate(alpha == Alpha::Straight ? GL_SRC_ALPHA : GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
    qf::gles::_UseProgram_Uncached(m_Program);
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, texture);
    // The sampler takes a unit number, not a texture name; 0 matches the unit the guard selected.
    qf::gles::Uniform1i(m_SamplerLocation, 0);
    // With no buffer bound, the attribute pointers below are read as client memory. With one
    // bound, the addresses of corners and texCoords would be taken as offsets into it.
    qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);

    const GLuint position = static_cast<GLuint>(m_PositionLocation);
    const GLuint texCoord = static_cast<GLuint>(m_TexCoordLocation);
    // The enable flags of these two arrays are kept and put back within Draw; StateGuard does not
    // hold them.
    GLint positionWasEnabled = 0;
    GLint texCoordWasEnabled = 0;
    qf::gles::GetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &positionWasEnabled);
    qf::gles::GetVertexAttribiv(texCoord, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &texCoordWasEnabled);
    qf::gles::_EnableVertexAttribArray_Uncached(position);
    qf::gles::_EnableVertexAttribArray_Uncached(texCoord);
    qf::gles::VertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, corners);
    qf::gles::VertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    // The fan makes triangles 0-1-2 and 0-2-3, so the corners must go round the quad in order. The
    // client arrays are read during this call and must stay valid until then.
    qf::gles::_DrawArrays_Uncached(GL_TRIANGLE_FAN, 0, 4);
    if (!positionWasEnabled)
        qf::gles::_DisableVertexAttribArray_Uncached(position);
    if (!texCoordWasEnabled)
        qf::gles::_DisableVertexAttribArray_Uncached(texCoord);
    return true;
}

// Clearing m_Program lets a later Draw build the program anew and look its locations up again; a
// second Release does nothing.
void OverlayQuad::Release()
{
    if (m_Program != 0)
        qf::gles::DeleteProgram(m_Program);
    m_Program = 0;
}

} // namespace qf
