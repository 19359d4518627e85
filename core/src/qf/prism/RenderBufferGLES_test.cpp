// The render framework's render buffer: its viewport, its flags, attaching
// once it has a name, and the deletion job it leaves behind.
#include "qf/prism/RenderBufferGLES.h"

#include "GLRecorder.h"
#include "platform/opengles/GLES.h"
#include "qf/prism/RenderCommand.h"
#include "qf/prism/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PrismRenderBufferGLES, ViewportWithASideNotPositiveIsTheWholeBuffer)
{
    struct Case {
        int32_t viewportWidth, viewportHeight, expectedWidth, expectedHeight;
    };
    const Case cases[] = {{-1, -1, 640, 480}, {0, 100, 640, 480}, {100, 0, 640, 480}, {320, 200, 320, 200}};
    for (const Case& c : cases) {
        qf::Ref<qf::prism::RenderBufferGLES> buffer(
            new qf::prism::RenderBufferGLES(640, 480, c.viewportWidth, c.viewportHeight));
        EXPECT_EQ(buffer->GetViewportWidth(), c.expectedWidth) << c.viewportWidth << "x" << c.viewportHeight;
        EXPECT_EQ(buffer->GetViewportHeight(), c.expectedHeight) << c.viewportWidth << "x" << c.viewportHeight;
        EXPECT_EQ(buffer->GetName(), 0u);
        EXPECT_FALSE(buffer->IsDepthBuffer());
        EXPECT_FALSE(buffer->IsStencilBuffer());
    }
}

// The deletion is recorded as a resource command while a renderer exists
// (none without one), and the command deletes the name it was given.
TEST(PrismRenderBufferGLES, EndingSubmitsADeletionCommandThatDeletesItsName)
{
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    {
        qf::Ref<qf::prism::RenderBufferGLES> unseen(new qf::prism::RenderBufferGLES(8, 8, 0, 0));
        unseen->SetName(5);
    }
    ASSERT_TRUE(qf::prism::Renderer::Create());
    {
        qf::Ref<qf::prism::RenderBufferGLES> buffer(new qf::prism::RenderBufferGLES(8, 8, 0, 0));
        buffer->Attach(GL_COLOR_ATTACHMENT0);
        EXPECT_EQ(gl.CountCalls(), 0u);
        buffer->SetName(7);
        buffer->Attach(GL_COLOR_ATTACHMENT0);
        EXPECT_EQ(gl.GetCalls("glFramebufferRenderbuffer"),
                  std::vector<std::string>{zt::GLCallText("glFramebufferRenderbuffer", GL_FRAMEBUFFER,
                                                          GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 7)});
    }
    EXPECT_EQ(qf::prism::Renderer::GetResourceCommandCount(), 1u);
    gl.ClearCalls();
    EXPECT_EQ(qf::prism::Renderer::RunCommands(), 1u);
    qf::prism::Renderer::Destroy();
    qf::prism::RenderCommand::DeleteRenderBuffer(0);
    EXPECT_EQ(gl.GetCalls(), std::vector<std::string>{zt::GLCallText("glDeleteRenderbuffers", 1,
                                                                      std::vector<GLuint>{7})});
}

} // namespace
