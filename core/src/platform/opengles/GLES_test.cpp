// The GL layer's record of the driver: the version, whole-token extension
// tests, the context's major version, and the recording layer's guard
// against GL calls without a current context.
#include "platform/opengles/GLES.h"

#include "GLRecorder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(GLES, HasExtensionComparesWholeTokens)
{
    struct Case {
        const char* m_Advertised;
        const char* m_Asked;
        bool m_Expected;
    };
    const Case cases[] = {
        {"GL_EXT_discard", "GL_EXT_discard_framebuffer", false},
        {"GL_OES_a GL_EXT_discard_framebuffer GL_OES_b", "GL_EXT_discard_framebuffer", true},
        {"GL_EXT_discard_framebuffer", "GL_EXT_discard", false},
        {"GL_OES_a  GL_OES_b ", "GL_OES_b", true},
        {" GL_OES_a", "GL_OES_a", true},
        {"GL_OES_a GL_OES_b", "", false},
        {"GL_OES_a GL_OES_b", nullptr, false},
        {"", "GL_OES_a", false},
        {"", "", false},
    };
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    for (const Case& c : cases) {
        gl.SetString(GL_EXTENSIONS, c.m_Advertised);
        // HasExtension reads the copy that Init keeps, so Init has to run again for each row. In
        // the row with two blanks the second blank yields a token of length 0, which matches
        // nothing, and the scan goes on to GL_OES_b.
        qf::gles::Init(2);
        EXPECT_EQ(qf::gles::HasExtension(c.m_Asked), c.m_Expected)
            << "\"" << c.m_Advertised << "\" asked " << (c.m_Asked ? c.m_Asked : "null");
    }
}

TEST(GLES, InitRecordsTheVersionAndKeepsTheExtensionsWhenTheDriverGivesNone)
{
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    gl.SetString(GL_EXTENSIONS, "GL_OES_a GL_OES_b");
    qf::gles::Init(2);
    EXPECT_EQ(qf::gles::GetVersion(), 2);
    EXPECT_EQ(qf::gles::GetExtensions(), (std::vector<std::string>{"GL_OES_a", "GL_OES_b"}));
    // The null answer must leave the list from the first Init in place while the version still
    // changes from 2 to 1.
    gl.SetString(GL_EXTENSIONS, nullptr);
    qf::gles::Init(1);
    EXPECT_EQ(qf::gles::GetVersion(), 1);
    EXPECT_TRUE(qf::gles::HasExtension("GL_OES_b"));
}

TEST(GLES, ContextMajorVersionIsReadFromTheVersionString)
{
    struct Case {
        const char* m_Version;
        int32_t m_Expected;
    };
    // For "OpenGL ES-CM 1.1" the prefix is skipped, then "-CM " up to the first digit, and the
    // number read stops at the dot, giving 1. "nonsense" has no digit, so the scan reaches the end
    // and the result is 0.
    const Case cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3},
        {"OpenGL ES 2.0 Recorder", 2},
        {"OpenGL ES-CM 1.1 Mesa 22.3.6", 1},
        {"nonsense", 0},
        {nullptr, 0},
    };
    zt::GLRecorder gl;
    {
        // No context: no GL call, no version.
        EXPECT_EQ(qf::gles::GetContextMajorVersion(), 0);
        EXPECT_EQ(gl.CountCalls(), 0u);
    }
    zt::FakeGLContext context;
    for (const Case& c : cases) {
        gl.SetString(GL_VERSION, c.m_Version);
        EXPECT_EQ(qf::gles::GetContextMajorVersion(), c.m_Expected) << (c.m_Version ? c.m_Version : "null");
    }
}

TEST(GLRecorder, FailsTheTestOnACallWithoutACurrentContextOnAnyThread)
{
    zt::GLRecorder gl;
    EXPECT_NONFATAL_FAILURE(qf::gles::Viewport(0, 0, 4, 4), "glViewport was called with no GL context current");
    zt::FakeGLContext context;
    // The stand-in context is this thread's only.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { qf::gles::ClearColor(0, 0, 0, 0); }).join(),
                                           "glClearColor was called with no GL context current");
    qf::gles::Viewport(0, 0, 4, 4);
    // The count is 2 because the call that failed for lack of a context is recorded as well as the
    // one made with it.
    EXPECT_EQ(gl.GetCalls("glViewport").size(), 2u);
}

TEST(GLRecorder, AnswersFromItsScript)
{
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    gl.SetIntegers(GL_MAX_TEXTURE_SIZE, {16384});
    gl.SetLinkStatus(0);
    gl.SetInfoLog("bad");
    gl.SetFramebufferStatus(GL_FRAMEBUFFER_UNSUPPORTED);
    gl.SetUniformLocation("g_Colour", 3);
    GLint value = 0;
    qf::gles::GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    EXPECT_EQ(value, 16384);
    // An integer that was not scripted answers 0, overwriting the 16384 left in value.
    qf::gles::GetIntegerv(GL_MAX_SAMPLES, &value);
    EXPECT_EQ(value, 0);
    qf::gles::GetProgramiv(1, GL_LINK_STATUS, &value);
    EXPECT_EQ(value, 0);
    // Only the link status was scripted to fail; the compile status is separate and succeeds by
    // default.
    qf::gles::GetShaderiv(1, GL_COMPILE_STATUS, &value);
    EXPECT_EQ(value, 1);
    char log[8] = {};
    // Starts at -1 so that the length used below must have been written by the call.
    GLsizei length = -1;
    qf::gles::GetProgramInfoLog(1, sizeof(log), &length, log);
    EXPECT_EQ(std::string(log, static_cast<size_t>(length)), "bad");
    EXPECT_EQ(qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_UNSUPPORTED));
    EXPECT_EQ(qf::gles::GetUniformLocation(1, "g_Colour"), 3);
    EXPECT_EQ(qf::gles::GetUniformLocation(1, "g_Other"), -1);
    GLuint names[2] = {};
    qf::gles::GenBuffers(2, names);
    EXPECT_EQ(names[0], 1u);
    EXPECT_EQ(names[1], 2u);
    // Programs are numbered apart from buffers, so the first program is 1 although buffers 1 and 2
    // exist.
    EXPECT_EQ(qf::gles::CreateProgram(), 1u);
    const char* source[] = {"void main()", " { }xx"};
    // A length of -1 means the piece ends at its terminator; 4 takes " { }" from the second piece
    // and leaves out "xx". The recorder logs the two joined.
    const GLint lengths[] = {-1, 4};
    qf::gles::ShaderSource(1, 2, source, lengths);
    const GLfloat colour[] = {0.5f, 1.0f, 0.0f, 0.25f};
    qf::gles::Uniform4fv(3, 1, colour);
    EXPECT_EQ(gl.GetCalls("glShaderSource"),
              std::vector<std::string>{zt::GLCallText("glShaderSource", 1, 2, "void main() { }")});
    EXPECT_EQ(gl.GetCalls("glUniform4fv"),
              std::vector<std::string>{zt::GLCallText("glUniform4fv", 3, 1, std::vector<GLfloat>{0.5f, 1, 0, 0.25f})});
    EXPECT_EQ(gl.GetCalls("glGetUniformLocation"),
              (std::vector<std::string>{zt::GLCallText("glGetUniformLocation", 1, "g_Colour"),
                                        zt::GLCallText("glGetUniformLocation", 1, "g_Other")}));
}

TEST(DispatchTable, StubsAnswerZeroAndTouchNothingUntilAContextFillsTheTable)
{
    const qf::gles::DispatchTable stubs = qf::gles::MakeStubTable();
    GLint value = 7;
    stubs.GetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    // A stub writes nothing through its pointers, so the 7 stays.
    EXPECT_EQ(value, 7);
    EXPECT_EQ(stubs.GetString(GL_EXTENSIONS), nullptr);
    EXPECT_EQ(stubs.CheckFramebufferStatus(GL_FRAMEBUFFER), 0u);
    EXPECT_EQ(stubs.MapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES), nullptr);
    stubs.DrawArrays(GL_TRIANGLES, 0, 3);
}

int g_LoadedClears = 0;

void GL_APIENTRY CountLoadedClear(GLbitfield)
{
    ++g_LoadedClears;
}

TEST(DispatchTable, LoadingTakesWhatTheLoaderAnswersAndStubsTheRest)
{
    std::vector<std::string> asked;
    // The loader is a lambda without captures, so it reaches the local list through a static
    // pointer.
    static std::vector<std::string>* s_Asked = nullptr;
    s_Asked = &asked;
    const qf::gles::DispatchTable table = qf::gles::LoadDispatchTable([](const char* name) -> qf::gles::GLProc {
        s_Asked->push_back(name);
        return std::string(name) == "glClear" ? reinterpret_cast<qf::gles::GLProc>(&CountLoadedClear) : nullptr;
    });
    // The loader is asked once for each table entry, found or not.
    EXPECT_EQ(asked.size(), static_cast<size_t>(qf::gles::kEntryCount));
    EXPECT_EQ(asked.front(), "glEnable");
    table.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(g_LoadedClears, 1);
    // The loader answered null for glEnable, so the entry must hold a stub; the assertion stops
    // the test before a null pointer could be called.
    ASSERT_NE(table.Enable, nullptr);
    table.Enable(GL_BLEND);
    EXPECT_STREQ(qf::gles::GetEntryName(qf::gles::kEntryBlitFramebuffer), "glBlitFramebuffer");
    // kEntryCount is one past the last entry and has no name.
    EXPECT_EQ(qf::gles::GetEntryName(qf::gles::kEntryCount), nullptr);
}

} // namespace
