// The background layer's clear: recorded through the render-command queue
// when a renderer runs it, else run at once with the clear depth left at 1.0;
// and on Mesa, the cleared pixels, a depth-tested draw after a 3D layer's own
// depth clear, and the stencil cleared to 0.
#include "qf/scene2dnew/BackgroundLayer.h"

#include "platform/opengles/GLES.h"
#include "qf/prism/Renderer.h"

#include "GLRecorder.h"
#include "OffscreenGL.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr qf::Color kBackgroundColor(0x20, 0x40, 0x60, 0xFF);

std::vector<std::string> ExpectedBackgroundClear(float depth)
{
    return {zt::GLCallText("glClearColor", 0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 1.0f),
            zt::GLCallText("glClearDepthf", depth), zt::GLCallText("glClearStencil", 0),
            zt::GLCallText("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)};
}

TEST(BackgroundLayer, WithoutARendererClearsAtOnceLeavingTheClearDepthAtOne)
{
    ASSERT_FALSE(qf::prism::Renderer::Exists());
    zt::FakeGLContext context;
    zt::GLRecorder recorder;
    qf::gles::ResetStateCache();
    qf::BackgroundLayer layer(kBackgroundColor, "BackgroundLayer");
    layer.OnDraw(nullptr);
    EXPECT_EQ(recorder.GetCalls(), ExpectedBackgroundClear(1.0f));
}

TEST(BackgroundLayer, WithARendererRecordsTheClearForItsQueue)
{
    zt::FakeGLContext context;
    zt::GLRecorder recorder;
    qf::gles::ResetStateCache();
    ASSERT_TRUE(qf::prism::Renderer::Create());
    qf::BackgroundLayer layer(kBackgroundColor, "BackgroundLayer");
    layer.GetBackground()->SetColorClearEnable(false);
    layer.OnDraw(nullptr);
    EXPECT_EQ(recorder.CountCalls(), 0u);
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 1u);
    qf::prism::Renderer::Destroy();
    EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{zt::GLCallText("glClearDepthf", 0.0f),
                                                              zt::GLCallText("glClearStencil", 0),
                                                              zt::GLCallText("glClear", GL_DEPTH_BUFFER_BIT |
                                                                                            GL_STENCIL_BUFFER_BIT)}));
}

// A program that draws its vertices, given in clip space, in one colour.
class BackgroundSolidProgram {
public:
    explicit BackgroundSolidProgram(const char* color)
    {
        const std::string vertex = "attribute vec4 a_Position;\nvoid main() { gl_Position = a_Position; }\n";
        const std::string fragment =
            std::string("precision mediump float;\nvoid main() { gl_FragColor = vec4(") + color + "); }\n";
        m_Program = qf::gles::CreateProgram();
        for (const auto& [type, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex},
                                         std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
            GLuint shader = qf::gles::CreateShader(type);
            const char* source = text.c_str();
            qf::gles::ShaderSource(shader, 1, &source, nullptr);
            qf::gles::CompileShader(shader);
            qf::gles::AttachShader(m_Program, shader);
            qf::gles::DeleteShader(shader);
        }
        qf::gles::BindAttribLocation(m_Program, 0, "a_Position");
        qf::gles::LinkProgram(m_Program);
        GLint linked = 0;
        qf::gles::GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    ~BackgroundSolidProgram()
    {
        qf::gles::UseProgram(0);
        qf::gles::DeleteProgram(m_Program);
    }

    // A rectangle in clip space at depth z.
    void Draw(float x0, float y0, float x1, float y1, float z)
    {
        const GLfloat positions[] = {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z};
        qf::gles::UseProgram(m_Program);
        qf::gles::EnableVertexAttribArray(0);
        qf::gles::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
        qf::gles::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    GLuint m_Program = 0;
};

TEST(BackgroundLayerOnMesa, ClearsColourDepthAndStencilForTheDrawsThatFollow)
{
    constexpr int kSize = 32;
    zt::OffscreenGL gl(2, kSize, kSize);
    ASSERT_TRUE(gl.IsReady());
    ASSERT_TRUE(gl.BindTarget(true));
    using StencilFunc = void (*)(GLenum, GLint, GLuint);
    auto stencilFunc = reinterpret_cast<StencilFunc>(eglGetProcAddress("glStencilFunc"));
    ASSERT_NE(stencilFunc, nullptr);

    // Leave stencil 1 everywhere and a depth of 0, as a previous frame might.
    qf::gles::ClearStencil(1);
    qf::gles::ClearDepthf(0.0f);
    qf::gles::Clear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    qf::BackgroundLayer layer(kBackgroundColor, "BackgroundLayer");
    layer.OnDraw(nullptr);
    qf::m3g::FramePixels cleared = gl.ReadPixels();
    EXPECT_EQ(cleared.GetPixel(0, 0), 0x204060FFu);
    EXPECT_EQ(cleared.GetPixel(kSize - 1, kSize - 1), 0x204060FFu);

    // A 3D layer clears depth without choosing the value, then draws with
    // GL's default GL_LESS depth test: the left half must show.
    qf::gles::Clear(GL_DEPTH_BUFFER_BIT);
    qf::gles::Enable(GL_DEPTH_TEST);
    BackgroundSolidProgram red("1.0, 0.0, 0.0, 1.0");
    red.Draw(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f);
    qf::gles::Disable(GL_DEPTH_TEST);

    // Only where the stencil holds 0 does a stencil-tested draw show.
    qf::gles::Enable(GL_STENCIL_TEST);
    stencilFunc(GL_EQUAL, 0, 0xFF);
    BackgroundSolidProgram green("0.0, 1.0, 0.0, 1.0");
    green.Draw(0.0f, -1.0f, 1.0f, 1.0f, 0.0f);
    qf::gles::Disable(GL_STENCIL_TEST);
    stencilFunc(GL_ALWAYS, 0, 0xFF);
    qf::gles::FlushStateCache();

    qf::m3g::FramePixels drawn = gl.ReadPixels();
    EXPECT_EQ(drawn.GetPixel(kSize / 4, kSize / 2), 0xFF0000FFu);
    EXPECT_EQ(drawn.GetPixel(3 * kSize / 4, kSize / 2), 0x00FF00FFu);
}

} // namespace
