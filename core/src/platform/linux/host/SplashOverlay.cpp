// Decoding the launch image, handing it to the presenting thread, and drawing
// it as one textured quad with its own small program.
#include "platform/linux/host/SplashOverlay.h"

#include "platform/linux/host/Conversions.h"
#include "platform/linux/host/DataProvider.h"
#include "platform/linux/host/NativeImage.h"
#include "qf/MemoryInputStream.h"

#include "platform/opengles/GLES.h"

#include <cmath>
#include <mutex>

namespace qf {

namespace {

std::mutex s_ShownLock;
std::shared_ptr<const SplashImage> s_Shown;

const char* const kVertexShader =
    "attribute vec2 a_Position;\n"
    "attribute vec2 a_TexCoord;\n"
    "varying vec2 v_TexCoord;\n"
    "void main() {\n"
    "    v_TexCoord = a_TexCoord;\n"
    "    gl_Position = vec4(a_Position, 0.0, 1.0);\n"
    "}\n";

const char* const kFragmentShader =
    "precision mediump float;\n"
    "varying vec2 v_TexCoord;\n"
    "uniform sampler2D u_Image;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_Image, v_TexCoord);\n"
    "}\n";

GLuint CompileShader(GLenum type, const char* source)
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

// The picture's corners, top-left, top-right, bottom-right and bottom-left,
// in normalised device coordinates: turned about its centre, then stretched
// so that the turned picture covers the whole drawable, as an image view
// that scales its picture to fill its frame does.
void ComputeCorners(float rotation, int32_t imageWidth, int32_t imageHeight, GLfloat corners[8])
{
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    const float halfWidth = 0.5f * static_cast<float>(imageWidth);
    const float halfHeight = 0.5f * static_cast<float>(imageHeight);
    // Half the turned picture's bounding box.
    const float boxX = std::fabs(halfWidth * c) + std::fabs(halfHeight * s);
    const float boxY = std::fabs(halfWidth * s) + std::fabs(halfHeight * c);
    const float points[4][2] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    for (int i = 0; i < 4; ++i) {
        // Screen coordinates grow downward, so a positive turn is clockwise.
        const float x = points[i][0] * c - points[i][1] * s;
        const float y = points[i][0] * s + points[i][1] * c;
        corners[2 * i] = x / boxX;
        corners[2 * i + 1] = -y / boxY;
    }
}

// The state Draw changes, put back afterwards so that the game's renderer
// finds the context as it left it.
class SavedState {
public:
    SavedState()
    {
        qf::gles::GetIntegerv(GL_CURRENT_PROGRAM, &m_Program);
        qf::gles::GetIntegerv(GL_ACTIVE_TEXTURE, &m_ActiveTexture);
        qf::gles::_ActiveTexture_Uncached(GL_TEXTURE0);
        qf::gles::GetIntegerv(GL_TEXTURE_BINDING_2D, &m_Texture);
        qf::gles::GetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_ArrayBuffer);
        qf::gles::GetIntegerv(GL_VIEWPORT, m_Viewport);
        qf::gles::GetIntegerv(GL_BLEND_SRC_RGB, &m_BlendSrcRGB);
        qf::gles::GetIntegerv(GL_BLEND_DST_RGB, &m_BlendDstRGB);
        qf::gles::GetIntegerv(GL_BLEND_SRC_ALPHA, &m_BlendSrcAlpha);
        qf::gles::GetIntegerv(GL_BLEND_DST_ALPHA, &m_BlendDstAlpha);
        qf::gles::GetIntegerv(GL_UNPACK_ALIGNMENT, &m_UnpackAlignment);
        for (size_t i = 0; i < kCapabilities; ++i)
            m_Enabled[i] = qf::gles::IsEnabled(kCapability[i]);
        qf::gles::GetBooleanv(GL_COLOR_WRITEMASK, m_ColorMask);
    }

    ~SavedState()
    {
        qf::gles::_UseProgram_Uncached(static_cast<GLuint>(m_Program));
        qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, static_cast<GLuint>(m_Texture));
        qf::gles::_ActiveTexture_Uncached(static_cast<GLenum>(m_ActiveTexture));
        qf::gles::BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_ArrayBuffer));
        qf::gles::Viewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
        qf::gles::BlendFuncSeparate(static_cast<GLenum>(m_BlendSrcRGB), static_cast<GLenum>(m_BlendDstRGB),
                                    static_cast<GLenum>(m_BlendSrcAlpha), static_cast<GLenum>(m_BlendDstAlpha));
        qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, m_UnpackAlignment);
        for (size_t i = 0; i < kCapabilities; ++i) {
            if (m_Enabled[i])
                qf::gles::_Enable_Uncached(kCapability[i]);
            else
                qf::gles::_Disable_Uncached(kCapability[i]);
        }
        qf::gles::_ColorMask_Uncached(m_ColorMask[0], m_ColorMask[1], m_ColorMask[2], m_ColorMask[3]);
    }

    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static constexpr size_t kCapabilities = 5;
    static constexpr GLenum kCapability[kCapabilities] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE,
                                                          GL_STENCIL_TEST};
    GLint m_Program = 0;
    GLint m_ActiveTexture = GL_TEXTURE0;
    GLint m_Texture = 0;
    GLint m_ArrayBuffer = 0;
    GLint m_Viewport[4] = {0, 0, 0, 0};
    GLint m_BlendSrcRGB = GL_ONE;
    GLint m_BlendDstRGB = GL_ZERO;
    GLint m_BlendSrcAlpha = GL_ONE;
    GLint m_BlendDstAlpha = GL_ZERO;
    GLint m_UnpackAlignment = 4;
    GLboolean m_Enabled[kCapabilities] = {};
    GLboolean m_ColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

} // namespace

std::shared_ptr<const SplashImage> SplashOverlay::Decode(const ByteVector& png, float rotation)
{
    if (png.empty())
        return nullptr;
    MemoryInputStream stream(png.data(), static_cast<uint32_t>(png.size()));
    std::unique_ptr<DataProvider> provider = CGDataProviderCreateWithInputStream(stream);
    if (!provider)
        return nullptr;
    std::shared_ptr<NativeImage> image = NativeImage::CreateWithPNGDataProvider(*provider);
    if (!image)
        return nullptr;
    auto splash = std::make_shared<SplashImage>();
    splash->m_Image = std::move(image);
    splash->m_Rotation = rotation;
    return splash;
}

void SplashOverlay::SetShown(std::shared_ptr<const SplashImage> splash)
{
    std::lock_guard<std::mutex> guard(s_ShownLock);
    s_Shown = std::move(splash);
}

std::shared_ptr<const SplashImage> SplashOverlay::GetShown()
{
    std::lock_guard<std::mutex> guard(s_ShownLock);
    return s_Shown;
}

bool SplashOverlay::MakeProgram()
{
    if (m_Program != 0)
        return true;
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = vertex && fragment ? qf::gles::CreateProgram() : 0;
    if (program != 0) {
        qf::gles::AttachShader(program, vertex);
        qf::gles::AttachShader(program, fragment);
        qf::gles::LinkProgram(program);
    }
    // The program keeps what it was linked from.
    qf::gles::DeleteShader(vertex);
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

void SplashOverlay::Upload(const NativeImage& image)
{
    if (m_Texture == 0) {
        GLuint texture = 0;
        qf::gles::GenTextures(1, &texture);
        m_Texture = texture;
    }
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, m_Texture);
    // Any size goes in OpenGL ES 2.0 without mipmaps and with clamped edges.
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    qf::gles::_TexParameteri_Uncached(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    qf::gles::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The top row goes first, so texture row 0 is the picture's top.
    qf::gles::_TexImage2D_Uncached(GL_TEXTURE_2D, 0, GL_RGBA, image.GetWidth(), image.GetHeight(), 0, GL_RGBA,
                                   GL_UNSIGNED_BYTE, image.GetPixels());
}

bool SplashOverlay::Draw(const SplashImage& splash, int32_t width, int32_t height)
{
    if (!splash.m_Image || width <= 0 || height <= 0)
        return false;
    SavedState saved;
    if (!MakeProgram())
        return false;
    GLint maxSide = 0;
    qf::gles::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (splash.m_Image->GetWidth() > maxSide || splash.m_Image->GetHeight() > maxSide)
        return false;
    if (m_Uploaded != splash.m_Image || m_Texture == 0) {
        Upload(*splash.m_Image);
        m_Uploaded = splash.m_Image;
    }
    if (m_Texture == 0)
        return false;

    GLfloat positions[8];
    ComputeCorners(splash.m_Rotation, splash.m_Image->GetWidth(), splash.m_Image->GetHeight(), positions);
    static const GLfloat kTexCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};

    qf::gles::Viewport(0, 0, width, height);
    qf::gles::_Disable_Uncached(GL_DEPTH_TEST);
    qf::gles::_Disable_Uncached(GL_SCISSOR_TEST);
    qf::gles::_Disable_Uncached(GL_CULL_FACE);
    qf::gles::_Disable_Uncached(GL_STENCIL_TEST);
    qf::gles::_ColorMask_Uncached(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The picture's alpha is straight: it covers the frame in proportion,
    // and the frame's own coverage grows with it.
    qf::gles::_Enable_Uncached(GL_BLEND);
    qf::gles::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    qf::gles::_UseProgram_Uncached(m_Program);
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, m_Texture);
    qf::gles::Uniform1i(m_SamplerLocation, 0);
    qf::gles::BindBuffer(GL_ARRAY_BUFFER, 0);

    const GLuint position = static_cast<GLuint>(m_PositionLocation);
    const GLuint texCoord = static_cast<GLuint>(m_TexCoordLocation);
    GLint positionWasEnabled = 0;
    GLint texCoordWasEnabled = 0;
    qf::gles::GetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &positionWasEnabled);
    qf::gles::GetVertexAttribiv(texCoord, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &texCoordWasEnabled);
    qf::gles::_EnableVertexAttribArray_Uncached(position);
    qf::gles::_EnableVertexAttribArray_Uncached(texCoord);
    qf::gles::VertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    qf::gles::VertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, kTexCoords);
    qf::gles::_DrawArrays_Uncached(GL_TRIANGLE_FAN, 0, 4);
    if (!positionWasEnabled)
        qf::gles::_DisableVertexAttribArray_Uncached(position);
    if (!texCoordWasEnabled)
        qf::gles::_DisableVertexAttribArray_Uncached(texCoord);
    return true;
}

void SplashOverlay::Release()
{
    if (m_Texture != 0) {
        GLuint texture = m_Texture;
        qf::gles::DeleteTextures(1, &texture);
    }
    if (m_Program != 0)
        qf::gles::DeleteProgram(m_Program);
    m_Texture = 0;
    m_Program = 0;
    m_Uploaded.reset();
}

} // namespace qf
