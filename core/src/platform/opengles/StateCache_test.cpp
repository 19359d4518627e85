// The state cache against a recording GL layer: which calls reach GL, in
// which order, and which never do.
#include "platform/opengles/StateCache.h"

#include "GLRecorder.h"
#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zt::GLCallText;

// Drives the cache through its public functions and compares the recorded GL call texts with an
// expected list, so a missing, extra or misplaced call fails alike. What a cached setter recorded
// shows up only once a draw, clear or upload flushes it, which is why many sequences end in
// Draw(). The cache's state belongs to free functions and not to the fixture, so SetUp starts it
// afresh for each test and the table test does so again for each row. The later tests also read
// the cache's own record, to tell what it believes from what GL was sent.
class StateCacheTest : public testing::Test {
protected:
    void SetUp() override { StartAfresh(); }

    // A new context: the cache back to its starting belief, nothing recorded.
    void StartAfresh()
    {
        qf::gles::Init(2);
        // Comes after Init so that GL calls made during Init cannot show up in a test's expected
        // list.
        m_GL.ClearCalls();
    }

    zt::GLRecorder m_GL;
    zt::FakeGLContext m_Context;
};

// The text Draw() is expected to leave in the record; its arguments must stay equal to the ones
// Draw() passes, or nearly every expectation here breaks.
std::string DrawText()
{
    return GLCallText("glDrawArrays", GL_TRIANGLES, 0, 3);
}

void Draw()
{
    qf::gles::DrawArrays(GL_TRIANGLES, 0, 3);
}

TEST_F(StateCacheTest, OnlyDifferencesReachGLInTheFlushOrder)
{
    // One row: m_Calls runs on a fresh cache, m_Expected is the complete call list in order, and
    // m_What is printed when the two differ.
    struct Case {
        const char* m_What;
        std::function<void()> m_Calls;
        std::vector<std::string> m_Expected;
    };
    const GLfloat kColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const std::vector<Case> cases = {
        {"enable then disable before a draw sends nothing",
         [] {
             // Both calls touch only the pending word, which is back to its applied value by the
             // time the draw compares them.
             qf::gles::Enable(GL_BLEND);
             qf::gles::Disable(GL_BLEND);
             Draw();
         },
         {DrawText()}},
        {"a blend function equal to the starting belief (ZERO, ZERO) is not sent",
         [] {
             qf::gles::BlendFunc(GL_ZERO, GL_ZERO);
             Draw();
         },
         {DrawText()}},
        {"once changed, the starting belief's value is sent too",
         [] {
             qf::gles::BlendFunc(GL_ONE, GL_ONE);
             Draw();
             // The first draw left ONE, ONE in the applied snapshot, so ZERO, ZERO is now a
             // difference. The comparison is with what was last sent, not with the starting
             // values.
             qf::gles::BlendFunc(GL_ZERO, GL_ZERO);
             Draw();
         },
         {GLCallText("glBlendFunc", GL_ONE, GL_ONE), DrawText(), GLCallText("glBlendFunc", GL_ZERO, GL_ZERO),
          DrawText()}},
        {"a combiner equal to the starting belief (REPLACE) is not sent",
         [] {
             qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
             Draw();
         },
         {DrawText()}},
        {"texture 5 on unit 1: one glActiveTexture, one glBindTexture, then nothing",
         [] {
             qf::gles::ActiveTexture(GL_TEXTURE1);
             qf::gles::BindTexture(GL_TEXTURE_2D, 5);
             Draw();
             // The first draw brought the applied snapshot level with the pending one, so this
             // draw adds only its own text.
             Draw();
         },
         {GLCallText("glActiveTexture", GL_TEXTURE1), GLCallText("glBindTexture", GL_TEXTURE_2D, 5), DrawText(),
          DrawText()}},
        {"until another unit is selected a flush visits unit 0 only",
         [] {
             qf::gles::ActiveTexture(GL_TEXTURE0);
             Draw();
         },
         {DrawText()}},
        {"unit 2 selected once: every flush visits units 0 to 2",
         [] {
             // Selecting unit 2 raises the visited count to 3, and going back to unit 0 does not
             // lower it.
             qf::gles::ActiveTexture(GL_TEXTURE2);
             qf::gles::ActiveTexture(GL_TEXTURE0);
             Draw();
             qf::gles::ActiveTexture(GL_TEXTURE2);
             // The first draw's visit ended with unit 2 active in GL, so texture 7 is bound there
             // without another glActiveTexture, although unit 0 is the pending unit at the draw.
             qf::gles::BindTexture(GL_TEXTURE_2D, 7);
             qf::gles::ActiveTexture(GL_TEXTURE0);
             Draw();
         },
         // Units 1 and 2 start dirty, so the first visit makes each active.
         {GLCallText("glActiveTexture", GL_TEXTURE1), GLCallText("glActiveTexture", GL_TEXTURE2), DrawText(),
          GLCallText("glBindTexture", GL_TEXTURE_2D, 7), DrawText()}},
        {"TexImage2D binds the unit's pending texture first",
         [] {
             qf::gles::ActiveTexture(GL_TEXTURE1);
             qf::gles::BindTexture(GL_TEXTURE_2D, 4);
             // The upload writes to whatever texture GL has bound, so the unit and texture 4 must
             // be sent before it; no draw is needed to push them out.
             qf::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
         },
         {GLCallText("glActiveTexture", GL_TEXTURE1), GLCallText("glBindTexture", GL_TEXTURE_2D, 4),
          GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)}},
        {"a clear applies a changed colour mask first, and only the raster block",
         [] {
             // Blending stays pending: the clear sends the colour mask but no glEnable.
             qf::gles::Enable(GL_BLEND);
             qf::gles::ColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
             qf::gles::Clear(GL_COLOR_BUFFER_BIT);
         },
         {GLCallText("glColorMask", 1, 0, 0, 1), GLCallText("glClear", GL_COLOR_BUFFER_BIT)}},
        {"capabilities by bit, attributes, then the raster block in its order",
         [] {
             // Depth test is enabled before blending yet sent after it, since the order comes from
             // the bits. The raster setters below are likewise called in another order than the
             // one expected.
             qf::gles::Enable(GL_DEPTH_TEST);
             qf::gles::Enable(GL_BLEND);
             qf::gles::EnableVertexAttribArray(1);
             // Neither index 9 nor index 40 leaves a call in the expected list; of the three
             // attributes only 1 is sent.
             qf::gles::EnableVertexAttribArray(9);
             qf::gles::EnableVertexAttribArray(40);
             qf::gles::StencilMask(0x0Fu);
             qf::gles::DepthMask(GL_FALSE);
             qf::gles::CullFace(GL_FRONT);
             qf::gles::FrontFace(GL_CW);
             qf::gles::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             Draw();
         },
         {GLCallText("glEnable", GL_BLEND), GLCallText("glEnable", GL_DEPTH_TEST),
          GLCallText("glEnableVertexAttribArray", 1), GLCallText("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
          GLCallText("glFrontFace", GL_CW), GLCallText("glCullFace", GL_FRONT), GLCallText("glDepthMask", 0),
          GLCallText("glStencilMask", 0x0F), DrawText()}},
        {"a capability outside the word passes straight through",
         [] { qf::gles::Enable(GL_SAMPLE_ALPHA_TO_COVERAGE); },
         {GLCallText("glEnable", GL_SAMPLE_ALPHA_TO_COVERAGE)}},
        {"2D texturing is a unit's, sent with the unit",
         [] {
             qf::gles::Enable(GL_TEXTURE_2D);
             Draw();
         },
         {GLCallText("glEnable", GL_TEXTURE_2D), DrawText()}},
        {"UseProgram calls GL at once, only for a new program",
         [] {
             qf::gles::UseProgram(3);
             qf::gles::UseProgram(3);
             // Program 0 differs from the current 3, so unbinding is sent like any other change.
             qf::gles::UseProgram(0);
         },
         {GLCallText("glUseProgram", 3), GLCallText("glUseProgram", 0)}},
        {"another texture target binds on the pending unit at once",
         [] {
             qf::gles::ActiveTexture(GL_TEXTURE1);
             // Unit 1 is only pending here, so glActiveTexture has to go first or the cube map
             // would land on unit 0.
             qf::gles::BindTexture(GL_TEXTURE_CUBE_MAP, 3);
         },
         {GLCallText("glActiveTexture", GL_TEXTURE1), GLCallText("glBindTexture", GL_TEXTURE_CUBE_MAP, 3)}},
        {"the texture environment in its order, floats and colour last",
         [&kColour] {
             // Set in the reverse of the expected order, so the list proves that the flush, not
             // the caller, decides it. The colour is matched by its four values, not by its
             // pointer.
             qf::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kColour);
             qf::gles::TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
             qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
             qf::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
             Draw();
         },
         {GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE),
          GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS),
          GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
          GLCallText("glTexEnvf", GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f),
          GLCallText("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR,
                     std::vector<GLfloat>(kColour, kColour + 4)), DrawText()}},
        {"an environment parameter the cache does not keep passes through on the pending unit",
         [] {
             qf::gles::ActiveTexture(GL_TEXTURE2);
             qf::gles::TexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
         },
         {GLCallText("glActiveTexture", GL_TEXTURE2),
          GLCallText("glTexEnvi", GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, 1)}},
        {"a unit beyond the cached eight is not recorded",
         [] {
             // No glActiveTexture is expected for this unit, so texture 6 is bound with GL's
             // active unit unchanged.
             qf::gles::ActiveTexture(GL_TEXTURE0 + qf::gles::kCachedTextureUnits);
             qf::gles::BindTexture(GL_TEXTURE_2D, 6);
             Draw();
         },
         {GLCallText("glBindTexture", GL_TEXTURE_2D, 6), DrawText()}},
    };
    for (const Case& c : cases) {
        StartAfresh();
        c.m_Calls();
        EXPECT_EQ(m_GL.GetCalls(), c.m_Expected) << c.m_What;
    }
}

// The count is the highest selected unit index plus one: unit 2 gives 3, units 0 and 1 leave it
// there, client unit 3 gives 4.
TEST_F(StateCacheTest, SelectedUnitsRaiseTheVisitedCountWhichNeverFalls)
{
    EXPECT_EQ(qf::gles::GetTextureUnitCount(), 1);
    qf::gles::ActiveTexture(GL_TEXTURE2);
    EXPECT_EQ(qf::gles::GetTextureUnitCount(), 3);
    qf::gles::ActiveTexture(GL_TEXTURE0);
    qf::gles::ClientActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(qf::gles::GetTextureUnitCount(), 3);
    qf::gles::ClientActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(qf::gles::GetTextureUnitCount(), 4);
    // ActiveTexture left no call, while both client selections reached GL, even the one that did
    // not raise the count.
    EXPECT_EQ(m_GL.GetCalls(), (std::vector<std::string>{GLCallText("glClientActiveTexture", GL_TEXTURE1),
                                                         GLCallText("glClientActiveTexture", GL_TEXTURE3)}));
}

TEST_F(StateCacheTest, UncachedTwinsCallGLAndLeaveTheCacheAlone)
{
    qf::gles::_Enable_Uncached(GL_BLEND);
    qf::gles::_BindTexture_Uncached(GL_TEXTURE_2D, 9);
    qf::gles::_UseProgram_Uncached(4);
    // The draw sends no correction: GL now has blending on, texture 9 and program 4, while the
    // cache still believes in none of them. Code that mixes twins with cached calls has to allow
    // for that gap.
    Draw();
    EXPECT_EQ(m_GL.GetCalls(), (std::vector<std::string>{GLCallText("glEnable", GL_BLEND),
                                                         GLCallText("glBindTexture", GL_TEXTURE_2D, 9),
                                                         GLCallText("glUseProgram", 4), DrawText()}));
    EXPECT_EQ(qf::gles::GetAppliedState().m_Capabilities, 0u);
    EXPECT_EQ(qf::gles::GetCurrentProgram(), 0u);
}

TEST_F(StateCacheTest, InitOfANewContextStartsTheCacheAfresh)
{
    qf::gles::Enable(GL_BLEND);
    qf::gles::ActiveTexture(GL_TEXTURE2);
    qf::gles::BindTexture(GL_TEXTURE_2D, 5);
    qf::gles::UseProgram(8);
    Draw();
    StartAfresh();
    EXPECT_EQ(qf::gles::GetTextureUnitCount(), 1);
    EXPECT_EQ(qf::gles::GetCurrentProgram(), 0u);
    EXPECT_EQ(qf::gles::GetPendingState().m_Capabilities, 0u);
    // Texture 5 had been applied to unit 2 by the draw, so this shows that the per-unit records
    // are cleared too, not just the count.
    EXPECT_EQ(qf::gles::GetAppliedState().m_TextureUnits[2].m_Texture, 0u);
    // The same state again is news to the new context.
    qf::gles::Enable(GL_BLEND);
    qf::gles::UseProgram(8);
    Draw();
    // glUseProgram comes first although Enable was called earlier, because it is sent at once
    // while blending waits for the draw.
    EXPECT_EQ(m_GL.GetCalls(), (std::vector<std::string>{GLCallText("glUseProgram", 8),
                                                         GLCallText("glEnable", GL_BLEND), DrawText()}));
}

} // namespace
