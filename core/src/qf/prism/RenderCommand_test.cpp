// The render framework's clear command: its exact GL calls, recorded.
#include "qf/prism/RenderCommand.h"

#include "platform/opengles/GLES.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A recorder whose state cache believes colour and stencil writes are off,
// so that the clear's switching them on shows as calls.
struct ClearRecording {
    // The recorder and context are members, so they exist before this body makes its first GL
    // call. The cache is reset first so that masks left by an earlier test cannot hide the two
    // calls below.
    ClearRecording()
    {
        qf::gles::ResetStateCache();
        qf::gles::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        qf::gles::StencilMask(0);
        qf::gles::FlushStateCache();
        // The set-up's own calls are dropped, leaving only those of the clear to compare.
        m_Recorder.ClearCalls();
    }
    // The state cache outlives this object, so the masks set here must not reach the next test.
    ~ClearRecording() { qf::gles::ResetStateCache(); }

    zt::FakeGLContext m_Context;
    zt::GLRecorder m_Recorder;
};

TEST(RenderCommand, ClearSetsTheSelectedValuesAndClearsInOneCall)
{
    struct Case {
        bool m_Color, m_Depth, m_Stencil;
        std::vector<std::string> m_Calls;
    };
    // The colour packs alpha, red, green and blue from the top byte down: 0x80204060 gives alpha
    // 0x80 and red 0x20. The second row expects the colour mask even for a depth-only clear, but
    // no stencil mask.
    const Case cases[] = {
        {true, true, true,
         {zt::GLCallText("glClearColor", 0x20 / 255.0f, 0x40 / 255.0f, 0x60 / 255.0f, 0x80 / 255.0f),
          zt::GLCallText("glClearDepthf", 0.0f), zt::GLCallText("glClearStencil", 3),
          zt::GLCallText("glColorMask", 1, 1, 1, 1), zt::GLCallText("glStencilMask", 0xFFFFFFFFu),
          zt::GLCallText("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}},
        {false, true, false,
         {zt::GLCallText("glClearDepthf", 0.0f), zt::GLCallText("glColorMask", 1, 1, 1, 1),
          zt::GLCallText("glClear", GL_DEPTH_BUFFER_BIT)}},
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh recording, because a clear leaves the masks on in the cache.
        ClearRecording recording;
        qf::prism::RenderCommand::Clear(c.m_Color, c.m_Depth, c.m_Stencil, 0x80204060u, 3);
        EXPECT_EQ(recording.m_Recorder.GetCalls(), c.m_Calls) << c.m_Color << c.m_Depth << c.m_Stencil;
    }
}

TEST(RenderCommand, TheSharedContextClearLeavesTheClearDepthAtOne)
{
    ClearRecording recording;
    // Depth is expected at 1.0 here, against 0.0 from Clear.
    qf::prism::RenderCommand::ClearSharedContext(false, true, true, 0, 0);
    EXPECT_EQ(recording.m_Recorder.GetCalls(),
              (std::vector<std::string>{zt::GLCallText("glClearDepthf", 1.0f), zt::GLCallText("glClearStencil", 0),
                                        zt::GLCallText("glColorMask", 1, 1, 1, 1),
                                        zt::GLCallText("glStencilMask", 0xFFFFFFFFu),
                                        zt::GLCallText("glClear", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}));
}

} // namespace
