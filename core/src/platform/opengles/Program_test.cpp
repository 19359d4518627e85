// Compiling shaders and linking programs against the recording GL layer: the
// status rules, the zeroed names on failure, and that neither value deletes
// anything when it goes.
#include "platform/opengles/Program.h"

#include "platform/opengles/GLES.h"
#include "platform/opengles/Shader.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

namespace qf::gles {
namespace {

// Checks Shader and Program by comparing the exact list of GL calls each one makes with the
// expected list, in order. Each case scripts a compile or link status, runs the class, and looks
// at both the resulting name and the calls. The two classes judge status differently: a shader
// needs exactly 1, a program accepts any non-zero value.
TEST(Shader, OnlyACompileStatusOfExactlyOneSucceeds)
{
    struct Case {
        GLint status;
        bool compiles;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        zt::FakeGLContext context;
        zt::GLRecorder recorder;
        recorder.SetCompileStatus(c.status);
        Shader shader(GL_VERTEX_SHADER, Shader::Source("void main() {}"));
        EXPECT_EQ(shader.GetShader(), c.compiles ? 1u : 0u);
        EXPECT_EQ(shader.GetType(), static_cast<uint32_t>(GL_VERTEX_SHADER));
        EXPECT_STREQ(shader.GetSource().c_str(), "void main() {}");
        std::vector<std::string> expected = {
            zt::GLCallText("glCreateShader", GL_VERTEX_SHADER),
            zt::GLCallText("glShaderSource", 1, 1, "void main() {}"),
            zt::GLCallText("glCompileShader", 1),
            zt::GLCallText("glGetShaderiv", 1, GL_COMPILE_STATUS, static_cast<const void*>(&recorder)),
        };
        // A failed compile adds one call at the end, deleting shader 1, which is why the name
        // reads 0 afterwards.
        if (!c.compiles)
            expected.push_back(zt::GLCallText("glDeleteShader", 1));
        EXPECT_EQ(recorder.GetCalls(), expected);
    }
}

TEST(Program, AnyNonZeroLinkStatusSucceeds)
{
    // The statuses 2 and -1 would fail a shader but pass here, which pins the looser rule in Link.
    struct Case {
        GLint status;
        bool links;
    } cases[] = {{1, true}, {2, true}, {-1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        zt::FakeGLContext context;
        zt::GLRecorder recorder;
        recorder.SetLinkStatus(c.status);
        Shader vertex(GL_VERTEX_SHADER, Shader::Source("v"));
        Shader pixel(GL_FRAGMENT_SHADER, Shader::Source("f"));
        // Drops the calls made while compiling the two shaders, so that the expected list can
        // begin at glCreateProgram.
        recorder.ClearCalls();
        Program program;
        EXPECT_EQ(program.GetProgram(), 0u);
        program.Compile(vertex, pixel);
        EXPECT_EQ(program.GetProgram(), 1u);
        EXPECT_EQ(program.Link(), c.links);
        EXPECT_EQ(program.GetProgram(), c.links ? 1u : 0u);
        std::vector<std::string> expected = {
            zt::GLCallText("glCreateProgram"),
            zt::GLCallText("glAttachShader", 1, 1),
            zt::GLCallText("glAttachShader", 1, 2),
            zt::GLCallText("glLinkProgram", 1),
            zt::GLCallText("glGetProgramiv", 1, GL_LINK_STATUS, static_cast<const void*>(&recorder)),
        };
        // The deletion must follow the status query, and it names program 1 even though GetProgram
        // already answers 0.
        if (!c.links)
            expected.push_back(zt::GLCallText("glDeleteProgram", 1));
        EXPECT_EQ(recorder.GetCalls(), expected);
    }
}

TEST(Program, AShaderThatFailedIsAttachedAsZeroAndTheLinkFails)
{
    zt::FakeGLContext context;
    zt::GLRecorder recorder;
    recorder.SetCompileStatus(0);
    recorder.SetLinkStatus(0);
    Shader vertex(GL_VERTEX_SHADER, Shader::Source("broken"));
    EXPECT_EQ(vertex.GetShader(), 0u);
    Program program;
    // The same failed shader serves as both arguments, so name 0 is attached twice; Compile itself
    // does not check the names.
    program.Compile(vertex, vertex);
    EXPECT_EQ(recorder.GetCalls("glAttachShader"),
              (std::vector<std::string>{zt::GLCallText("glAttachShader", 1, 0), zt::GLCallText("glAttachShader", 1, 0)}));
    EXPECT_FALSE(program.Link());
    EXPECT_EQ(program.GetProgram(), 0u);
}

TEST(Program, DestroyingShadersAndProgramsMakesNoGLCall)
{
    zt::FakeGLContext context;
    zt::GLRecorder recorder;
    {
        Shader vertex(GL_VERTEX_SHADER, Shader::Source("v"));
        Shader pixel(GL_FRAGMENT_SHADER, Shader::Source("f"));
        Program program;
        program.Compile(vertex, pixel);
        EXPECT_TRUE(program.Link());
        // Clearing the log as the last step in the block leaves only what the destructors do at
        // the closing brace to be counted below.
        recorder.ClearCalls();
    }
    EXPECT_EQ(recorder.CountCalls(), 0u);
}

} // namespace
} // namespace qf::gles
