// The context binders' texture-name pool and deletion queues: names wait
// until the GL thread collects them, one call per kind, from any thread.
#include "platform/opengles/ContextBinder.h"

#include "GLRecorder.h"
#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

namespace {

using qf::gles::ContextBinder;

class ContextBinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A new context: nothing queued, no pool.
        qf::gles::Init(2);
        m_GL.ClearCalls();
    }

    zt::GLRecorder m_GL;
    zt::FakeGLContext m_Context;
};

TEST_F(ContextBinderTest, QueuedNamesWaitForCollectionThenGoInOneCallPerKind)
{
    ContextBinder::DeleteFrameBuffer(9);
    ContextBinder::DeleteTexture(3);
    ContextBinder::DeleteBuffer(7);
    ContextBinder::DeleteTexture(0);
    ContextBinder::DeleteRenderBuffer(5);
    ContextBinder::DeleteTexture(4);
    EXPECT_TRUE(m_GL.GetCalls().empty()) << "queueing makes no GL call";
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 5u);

    ContextBinder::CollectGarbage();
    const std::vector<std::string> expected = {
        zt::GLCallText("glDeleteTextures", 2, std::vector<GLuint>{3, 4}),
        zt::GLCallText("glDeleteBuffers", 1, std::vector<GLuint>{7}),
        zt::GLCallText("glDeleteRenderbuffers", 1, std::vector<GLuint>{5}),
        zt::GLCallText("glDeleteFramebuffers", 1, std::vector<GLuint>{9}),
    };
    EXPECT_EQ(m_GL.GetCalls(), expected);
    EXPECT_EQ(ContextBinder::GetGarbageCount(), 0u);

    m_GL.ClearCalls();
    ContextBinder::CollectGarbage();
    EXPECT_TRUE(m_GL.GetCalls().empty()) << "an empty collection makes no GL call";
}

} // namespace
