// A recording GL layer for tests: it takes the place of the GL dispatch
// table, records every call with its arguments, and either answers from a
// script (GLRecorder) or forwards to the driver (GLPassThrough, whose
// glGetString answers can be rewritten). Both fail the running test on a call
// made while no GL context is current on the calling thread.
#pragma once

#include "platform/opengles/DispatchTable.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace zt {

// One recorded argument, printed the way a call's text shows it: integers in
// decimal, floats with %g, C strings quoted, other pointers as "null" or
// "ptr".
std::string FormatGLArgument(int64_t value);
std::string FormatGLArgument(double value);
std::string FormatGLArgument(const char* text);
std::string FormatGLArgument(const void* pointer);

template <class T>
std::string FormatAnyGLArgument(T value);

// Arrays whose contents a call's text shows: "[21, 22]". They are the names
// of glDelete*, the attachments of glDiscardFramebufferEXT and
// glInvalidateFramebuffer, the values of glUniform3fv, glUniform4fv,
// glUniformMatrix4fv, glLoadMatrixf, glFogfv, glLightModelfv and glTexEnvfv;
// glShaderSource shows its strings joined as one quoted text.
template <class T>
std::string FormatAnyGLArgument(const std::vector<T>& values)
{
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + FormatAnyGLArgument(values[i]);
    return text + "]";
}

// A stand-in for a pointer argument in an expected call's text.
inline const void* const kAnyGLPointer = &kAnyGLPointer;

template <class T>
std::string FormatAnyGLArgument(T value)
{
    if constexpr (std::is_null_pointer_v<T>)
        return FormatGLArgument(static_cast<const void*>(nullptr));
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        return FormatGLArgument(static_cast<const char*>(value));
    else if constexpr (std::is_pointer_v<T>)
        return FormatGLArgument(static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return FormatGLArgument(static_cast<double>(value));
    else
        return FormatGLArgument(static_cast<int64_t>(value));
}

// The text of a call: "glBindTexture(3553, 5)". Tests build the expected
// calls with it, so that both sides print alike (kAnyGLPointer for a
// pointer, std::vector for an array the text shows).
template <class... Arguments>
std::string GLCallText(const char* name, Arguments... arguments)
{
    std::string text = name;
    text += '(';
    bool first = true;
    ((text += (first ? "" : ", ") + FormatAnyGLArgument(arguments), first = false), ...);
    text += ')';
    return text;
}

// What was recorded of one call.
struct GLCall {
    uint32_t m_Entry = 0; // a qf::gles::DispatchEntry
    std::string m_Text;   // as GLCallText prints it
};

// Makes a stand-in context current on the calling thread (as the GL layer
// records it) for as long as it lives, so that recorder tests may call GL.
class FakeGLContext {
public:
    FakeGLContext();
    ~FakeGLContext();
    FakeGLContext(const FakeGLContext&) = delete;
    FakeGLContext& operator=(const FakeGLContext&) = delete;

private:
    const void* m_Previous;
};

// The common half: installs itself in place of the dispatch table for as
// long as it lives, and records. Layers nest: a new one stands in front of
// the one installed before and hands back to it when it goes (layers go in
// the reverse order they came). Not for direct use.
class GLRecordingLayer {
public:
    GLRecordingLayer(const GLRecordingLayer&) = delete;
    GLRecordingLayer& operator=(const GLRecordingLayer&) = delete;
    virtual ~GLRecordingLayer();

    // Every call so far, as texts, in order.
    std::vector<std::string> GetCalls() const;
    // Only the calls of one entry point ("glBindTexture").
    std::vector<std::string> GetCalls(const char* name) const;
    // How many calls of one entry point; every call with null.
    size_t CountCalls(const char* name = nullptr) const;
    std::vector<GLCall> GetRecords() const;
    void ClearCalls();
    // Whether calls are recorded (they are at first); the context check
    // stays either way.
    void SetRecording(bool recording);
    bool IsRecording() const;

    // Rewrites what glGetString answers for `name` (GL_EXTENSIONS, GL_VENDOR,
    // ...); null answers null.
    void SetString(GLenum name, const char* text);
    // Goes back to the layer's own answer for `name`.
    void ClearString(GLenum name);

    // The layer that is installed now; null when none is.
    static GLRecordingLayer* GetInstalled();

    // Used by the table's entries.
    void Record(uint32_t entry, std::string text);
    bool FindString(GLenum name, const GLubyte*& answer) const;

protected:
    GLRecordingLayer();
    // `table` lives as long as the process: a thread that picked it up just
    // before the layer went still finds it.
    void Install(const qf::gles::DispatchTable* table);

private:
    mutable std::mutex m_Lock;
    std::vector<GLCall> m_Calls;
    std::map<GLenum, std::string> m_Strings;
    std::map<GLenum, bool> m_NullStrings;
    const qf::gles::DispatchTable* m_PreviousTable = nullptr;
    GLRecordingLayer* m_PreviousLayer = nullptr;
    bool m_Installed = false;
    bool m_Recording = true;
};

// Answers from a script. Unscripted: glGetString gives "Recorder" for the
// vendor and renderer, "OpenGL ES 2.0 Recorder" for the version and an empty
// extension list; glGetIntegerv writes scripted values or a single 0;
// compile and link statuses are 1, info logs empty; frame buffers are
// complete; glGen* and glCreate* hand out 1, 2, 3 ... per kind; uniform and
// attribute locations are -1 unless scripted; glMapBufferOES answers null;
// other queries answer 0 and leave output arguments alone.
class GLRecorder : public GLRecordingLayer {
public:
    GLRecorder();

    void SetIntegers(GLenum pname, std::vector<GLint> values);
    void SetCompileStatus(GLint status) { m_CompileStatus = status; }
    void SetLinkStatus(GLint status) { m_LinkStatus = status; }
    void SetInfoLog(std::string log) { m_InfoLog = std::move(log); }
    void SetFramebufferStatus(GLenum status) { m_FramebufferStatus = status; }
    void SetUniformLocation(const std::string& name, GLint location) { m_UniformLocations[name] = location; }
    void SetAttribLocation(const std::string& name, GLint location) { m_AttribLocations[name] = location; }

    // Used by the table's entries.
    bool FindIntegers(GLenum pname, std::vector<GLint>& values) const;
    GLint GetCompileStatus() const { return m_CompileStatus; }
    GLint GetLinkStatus() const { return m_LinkStatus; }
    const std::string& GetInfoLog() const { return m_InfoLog; }
    GLenum GetFramebufferStatus() const { return m_FramebufferStatus; }
    GLint FindUniformLocation(const char* name) const;
    GLint FindAttribLocation(const char* name) const;
    GLuint NextName(uint32_t entry);

private:
    std::map<GLenum, std::vector<GLint>> m_Integers;
    GLint m_CompileStatus = 1;
    GLint m_LinkStatus = 1;
    std::string m_InfoLog;
    GLenum m_FramebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    std::map<std::string, GLint> m_UniformLocations;
    std::map<std::string, GLint> m_AttribLocations;
    std::map<uint32_t, GLuint> m_NextNames;
};

// Forwards every call to the driver's table (a real context must be
// current), recording it on the way; glGetString answers can be rewritten
// with SetString.
class GLPassThrough : public GLRecordingLayer {
public:
    GLPassThrough();
};

} // namespace zt
