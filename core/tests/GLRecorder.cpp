// The recording GL layer's tables: one entry function per GL entry point
// that checks for a current context, records the call and then answers from
// the script or forwards to the driver.
#include "GLRecorder.h"

#include "platform/opengles/GLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace zt {

namespace {

// Replaces the GL dispatch table with functions that check for a current context, record the call
// as text and then produce a result. Each entry point gets two such functions from one template: a
// scripted one that answers from a GLRecorder, and a forwarding one that goes on to the driver.
// Neither is tied to a layer object; both look up s_InstalledLayer when called, under
// s_InstalledLock. Layers form a stack through their previous pointers, and only the front one
// records. Where both locks are needed, s_InstalledLock is taken before a layer's m_Lock.
GLRecordingLayer* s_InstalledLayer = nullptr;
// Guards s_InstalledLayer and the table swap that goes with it. It is not recursive, so code
// running under it must not call GL through the table or call GetInstalled.
std::mutex s_InstalledLock;

void CheckRecordedCallHasContext(const char* name)
{
    // Runs before the recording test in RecordLayerCall, so a layer with recording off still
    // reports the call.
    if (!qf::gles::IsContextCurrent())
        ADD_FAILURE() << name << " was called with no GL context current on this thread";
}

template <class T>
std::vector<T> CopyGLArray(GLsizei count, const T* values)
{
    // A null array or a count of zero or less gives an empty vector, printed as "[]", so a bad
    // count never reads memory.
    return values != nullptr && count > 0 ? std::vector<T>(values, values + count) : std::vector<T>();
}

std::string JoinShaderSource(GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    std::string source;
    for (GLsizei i = 0; strings != nullptr && i < count; ++i) {
        if (strings[i] == nullptr)
            continue;
        // A null length array or a negative length means the string ends at its NUL. Strings
        // "abcdef" and "gh" with lengths 3 and -1 join to "abcgh".
        if (lengths != nullptr && lengths[i] >= 0)
            source.append(strings[i], static_cast<size_t>(lengths[i]));
        else
            source.append(strings[i]);
    }
    return source;
}

// Entry is a template argument, so the branch is chosen at compile time and std::get is compiled
// only for signatures that have that argument. The special branches copy arrays out at once,
// because the caller may reuse its memory after the call.
template <uint32_t Entry, class... Arguments>
void RecordLayerCall(GLRecordingLayer* layer, Arguments... arguments)
{
    using namespace qf::gles;
    const char* name = GetEntryName(Entry);
    CheckRecordedCallHasContext(name);
    // Leaves before any text is built, which keeps a layer that records nothing cheap.
    if (layer == nullptr || !layer->IsRecording())
        return;
    auto args = std::make_tuple(arguments...);
    (void)args;
    // The names deleted and the attachments discarded matter more than
    // where the caller kept them.
    if constexpr (Entry == kEntryDeleteTextures || Entry == kEntryDeleteBuffers ||
                  Entry == kEntryDeleteRenderbuffers || Entry == kEntryDeleteFramebuffers) {
        // The arguments are a count and the names: deleting textures 21 and 22 prints
        // "glDeleteTextures(2, [21, 22])".
        layer->Record(Entry, GLCallText(name, std::get<0>(args), CopyGLArray(std::get<0>(args), std::get<1>(args))));
    } else if constexpr (Entry == kEntryDiscardFramebufferEXT || Entry == kEntryInvalidateFramebuffer) {
        layer->Record(Entry, GLCallText(name, std::get<0>(args), std::get<1>(args),
                                        CopyGLArray(std::get<1>(args), std::get<2>(args))));
    } else if constexpr (Entry == kEntryShaderSource) {
        // The source as one text, so that tests compare what GL compiles.
        layer->Record(Entry, GLCallText(name, std::get<0>(args), std::get<1>(args),
                                        JoinShaderSource(std::get<1>(args), std::get<2>(args), std::get<3>(args))
                                            .c_str()));
    } else if constexpr (Entry == kEntryUniform3fv || Entry == kEntryUniform4fv) {
        // The GL count is in vectors, not floats: a count of 2 copies 6 floats for glUniform3fv
        // and 8 for glUniform4fv.
        const GLsizei values = std::get<1>(args) * (Entry == kEntryUniform3fv ? 3 : 4);
        layer->Record(Entry, GLCallText(name, std::get<0>(args), std::get<1>(args),
                                        CopyGLArray(values, std::get<2>(args))));
    } else if constexpr (Entry == kEntryUniformMatrix4fv) {
        layer->Record(Entry, GLCallText(name, std::get<0>(args), std::get<1>(args), std::get<2>(args),
                                        CopyGLArray(std::get<1>(args) * 16, std::get<3>(args))));
    } else if constexpr (Entry == kEntryLoadMatrixf) {
        layer->Record(Entry, GLCallText(name, CopyGLArray(16, std::get<0>(args))));
    } else if constexpr (Entry == kEntryFogfv || Entry == kEntryLightModelfv) {
        const GLenum pname = std::get<0>(args);
        // Only the colour parameters point to four floats. The others point to one, and copying
        // four there would read past the caller's value.
        const GLsizei values = pname == GL_FOG_COLOR || pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1;
        layer->Record(Entry, GLCallText(name, pname, CopyGLArray(values, std::get<1>(args))));
    } else if constexpr (Entry == kEntryTexEnvfv) {
        const GLsizei values = std::get<1>(args) == GL_TEXTURE_ENV_COLOR ? 4 : 1;
        layer->Record(Entry, GLCallText(name, std::get<0>(args), std::get<1>(args),
                                        CopyGLArray(values, std::get<2>(args))));
    } else {
        layer->Record(Entry, GLCallText(name, arguments...));
    }
}

// Names handed out by glGen* fill their output array.
void FillNames(GLRecorder* recorder, uint32_t entry, GLsizei count, GLuint* names)
{
    // Each name advances the entry's counter, so a first request for three gives 1, 2, 3 and the
    // next starts at 4. A null array uses up no names.
    for (GLsizei i = 0; names != nullptr && i < count; ++i)
        names[i] = recorder->NextName(entry);
}

void WriteInfoLog(const std::string& log, GLsizei size, GLsizei* length, GLchar* text)
{
    GLsizei written = 0;
    if (text != nullptr && size > 0) {
        // The size includes the terminator, so one byte is kept back: the log "error" with size 4
        // becomes "err" and a NUL, and 3 is reported as written.
        written = static_cast<GLsizei>(std::min<size_t>(log.size(), static_cast<size_t>(size - 1)));
        std::memcpy(text, log.data(), static_cast<size_t>(written));
        text[written] = '\0';
    }
    if (length != nullptr)
        *length = written;
}

// Picks the answer at compile time, like RecordLayerCall. Calls come from Scripted with
// s_InstalledLock held, so name counters advance for one thread at a time.
template <uint32_t Entry, class Result, class... Arguments>
Result ScriptedAnswer(GLRecorder* recorder, Arguments... arguments)
{
    using namespace qf::gles;
    // Null when no layer is installed or the front one is not a GLRecorder. The call then gets a
    // zero or null result and its output arguments stay untouched.
    if (recorder == nullptr) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result();
    }
    auto args = std::make_tuple(arguments...);
    (void)args;
    if constexpr (Entry == kEntryGetString) {
        const GLubyte* answer = nullptr;
        // FindString leaves the answer alone when it has no entry for the name, so the null set
        // above is what the caller gets.
        recorder->FindString(std::get<0>(args), answer);
        return answer;
    } else if constexpr (Entry == kEntryGetIntegerv) {
        GLint* out = std::get<1>(args);
        std::vector<GLint> values;
        if (out != nullptr) {
            // Copies as many values as were scripted, so the caller's array must have room for
            // them all. A scripted empty list writes nothing, while an unscripted name writes one
            // 0.
            if (recorder->FindIntegers(std::get<0>(args), values))
                std::copy(values.begin(), values.end(), out);
            else
                *out = 0;
        }
    } else if constexpr (Entry == kEntryGetShaderiv || Entry == kEntryGetProgramiv) {
        GLint* out = std::get<2>(args);
        const GLenum pname = std::get<1>(args);
        if (out == nullptr)
            return;
        // The shader or program name is not looked at: one status and one log serve every object
        // of the recorder.
        if (pname == GL_COMPILE_STATUS)
            *out = recorder->GetCompileStatus();
        else if (pname == GL_LINK_STATUS)
            *out = recorder->GetLinkStatus();
        else if (pname == GL_INFO_LOG_LENGTH)
            *out = recorder->GetInfoLog().empty() ? 0 : static_cast<GLint>(recorder->GetInfoLog().size() + 1);
        else
            *out = 0;
    } else if constexpr (Entry == kEntryGetShaderInfoLog || Entry == kEntryGetProgramInfoLog) {
        WriteInfoLog(recorder->GetInfoLog(), std::get<1>(args), std::get<2>(args), std::get<3>(args));
    } else if constexpr (Entry == kEntryCheckFramebufferStatus) {
        return recorder->GetFramebufferStatus();
    } else if constexpr (Entry == kEntryGenTextures || Entry == kEntryGenBuffers || Entry == kEntryGenFramebuffers ||
                         Entry == kEntryGenRenderbuffers) {
        FillNames(recorder, Entry, std::get<0>(args), std::get<1>(args));
    } else if constexpr (Entry == kEntryCreateShader || Entry == kEntryCreateProgram) {
        // Shaders and programs count separately, so the first of each is 1.
        return recorder->NextName(Entry);
    } else if constexpr (Entry == kEntryGetUniformLocation) {
        return recorder->FindUniformLocation(std::get<1>(args));
    } else if constexpr (Entry == kEntryGetAttribLocation) {
        return recorder->FindAttribLocation(std::get<1>(args));
    } else if constexpr (std::is_void_v<Result>) {
        return;
    } else {
        return Result();
    }
}

// Left undefined: the specialisation below takes the function pointer type apart into result and
// arguments, so that its static functions have exactly the signature the table field needs.
template <uint32_t Entry, class Function, Function qf::gles::DispatchTable::*Member>
struct RecordingEntry;

template <uint32_t Entry, class Result, class... Arguments,
          Result(GL_APIENTRY* qf::gles::DispatchTable::*Member)(Arguments...)>
struct RecordingEntry<Entry, Result(GL_APIENTRY*)(Arguments...), Member> {
    // The installed layer stays while a call records and answers: the
    // layer's destructor waits for the lock.
    static Result GL_APIENTRY Scripted(Arguments... arguments)
    {
        std::lock_guard<std::mutex> hold(s_InstalledLock);
        RecordLayerCall<Entry>(s_InstalledLayer, arguments...);
        // The cast is made on each call because the front layer may have changed since the caller
        // fetched its table.
        return ScriptedAnswer<Entry, Result>(dynamic_cast<GLRecorder*>(s_InstalledLayer), arguments...);
    }

    static Result GL_APIENTRY Forwarded(Arguments... arguments)
    {
        {
            // Held only while recording and looking up a string; the driver call below runs
            // outside the lock, so a slow call does not hold up other threads.
            std::lock_guard<std::mutex> hold(s_InstalledLock);
            RecordLayerCall<Entry>(s_InstalledLayer, arguments...);
            // Must be decided at compile time, since only glGetString's single argument fits
            // FindString. The call is already recorded, rewritten or not.
            if constexpr (Entry == qf::gles::kEntryGetString) {
                const GLubyte* answer = nullptr;
                if (s_InstalledLayer != nullptr && s_InstalledLayer->FindString(arguments..., answer))
                    return answer;
            }
        }
        // Goes straight to the driver's table, so a layer standing behind this one does not see
        // the call.
        return (qf::gles::GetDriverTable().*Member)(arguments...);
    }
};

// A table of the layer's entries: scripted answers, or forwarded ones.
template <bool kForward>
qf::gles::DispatchTable MakeRecordingTable()
{
    qf::gles::DispatchTable table;
// Expanded once for each entry in QF_GLES_ENTRIES. Both functions are named in the choice, so both
// must compile for every entry whichever table is being made.
#define ZT_RECORDING_ENTRY(ret, name, params, args)                                                            \
    {                                                                                                          \
        using Entry = RecordingEntry<qf::gles::kEntry##name, decltype(table.name), &qf::gles::DispatchTable::name>; \
        table.name = kForward ? &Entry::Forwarded : &Entry::Scripted;                                          \
    }
    QF_GLES_ENTRIES(ZT_RECORDING_ENTRY)
#undef ZT_RECORDING_ENTRY
    return table;
}

// The stand-in context's identity: any address that no real context has.
const char kFakeGLContextToken = 0;

} // namespace

std::string FormatGLArgument(int64_t value)
{
    // Enumerants print in decimal too: GL_TEXTURE_2D, 0x0DE1, appears as 3553.
    return std::to_string(value);
}

std::string FormatGLArgument(double value)
{
    char text[32];
    // Six significant digits hide the noise of widening a float: 0.1f prints as 0.1. Values that
    // differ only beyond those digits print alike.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string FormatGLArgument(const char* text)
{
    // Null has no quotes, which keeps it apart from an empty string, printed as two quotes.
    return text != nullptr ? "\"" + std::string(text) + "\"" : "null";
}

std::string FormatGLArgument(const void* pointer)
{
    // An address changes from run to run, so the text says only whether there was one.
    return pointer != nullptr ? "ptr" : "null";
}

FakeGLContext::FakeGLContext()
    : m_Previous(qf::gles::GetCurrentContext())
{
    qf::gles::SetCurrentContext(&kFakeGLContextToken);
}

FakeGLContext::~FakeGLContext()
{
    // Restores what was current before, possibly null, so these objects can nest. Destroy it on
    // the thread that created it.
    qf::gles::SetCurrentContext(m_Previous);
}

GLRecordingLayer::GLRecordingLayer() = default;

GLRecordingLayer::~GLRecordingLayer()
{
    // Waits for a call that is recording or answering, so no entry is still using the layer once
    // it is gone.
    std::lock_guard<std::mutex> hold(s_InstalledLock);
    if (!m_Installed)
        return;
    // Only the front layer may put the previous table and layer back; any other reports a failure
    // and leaves both as they are.
    if (s_InstalledLayer != this) {
        ADD_FAILURE() << "GL recording layers must go in the reverse order they came";
        return;
    }
    qf::gles::SetOverrideTable(m_PreviousTable);
    s_InstalledLayer = m_PreviousLayer;
}

// Pushes this layer on the stack. Layer and table change under one lock, so a call arriving
// through the new table waits and then finds this layer. Derived constructors call it last, when
// their answers are ready.
void GLRecordingLayer::Install(const qf::gles::DispatchTable* table)
{
    std::lock_guard<std::mutex> hold(s_InstalledLock);
    m_PreviousLayer = s_InstalledLayer;
    s_InstalledLayer = this;
    m_PreviousTable = qf::gles::SetOverrideTable(table);
    m_Installed = true;
}

GLRecordingLayer* GLRecordingLayer::GetInstalled()
{
    std::lock_guard<std::mutex> hold(s_InstalledLock);
    return s_InstalledLayer;
}

void GLRecordingLayer::Record(uint32_t entry, std::string text)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Checked again under the lock, because recording may have been switched off since
    // RecordLayerCall looked.
    if (m_Recording)
        m_Calls.push_back(GLCall{entry, std::move(text)});
}

bool GLRecordingLayer::IsRecording() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Recording;
}

void GLRecordingLayer::SetRecording(bool recording)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Recording = recording;
}

std::vector<std::string> GLRecordingLayer::GetCalls() const
{
    return GetCalls(nullptr);
}

std::vector<std::string> GLRecordingLayer::GetCalls(const char* name) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<std::string> texts;
    for (const GLCall& call : m_Calls) {
        // Compares the entry's whole name rather than the text, so "glClear" does not also match
        // glClearColor. Null matches every call.
        if (name == nullptr || std::strcmp(qf::gles::GetEntryName(call.m_Entry), name) == 0)
            texts.push_back(call.m_Text);
    }
    return texts;
}

size_t GLRecordingLayer::CountCalls(const char* name) const
{
    return GetCalls(name).size();
}

std::vector<GLCall> GLRecordingLayer::GetRecords() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Calls;
}

void GLRecordingLayer::ClearCalls()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Calls.clear();
}

void GLRecordingLayer::SetString(GLenum name, const char* text)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Both maps get the key together, so a null answer can be told from an empty string or from no
    // entry at all.
    m_NullStrings[name] = text == nullptr;
    m_Strings[name] = text != nullptr ? text : "";
}

void GLRecordingLayer::ClearString(GLenum name)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_NullStrings.erase(name);
    m_Strings.erase(name);
}

bool GLRecordingLayer::FindString(GLenum name, const GLubyte*& answer) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_Strings.find(name);
    if (found == m_Strings.end())
        return false;
    // Points into the map's own string, so the caller may use it only until that name is set again
    // or cleared, or the layer is destroyed.
    answer = m_NullStrings.at(name) ? nullptr : reinterpret_cast<const GLubyte*>(found->second.c_str());
    return true;
}

GLRecorder::GLRecorder()
{
    // The strings are set before Install, so the first call through the table already finds them.
    SetString(GL_VENDOR, "Recorder");
    SetString(GL_RENDERER, "Recorder");
    SetString(GL_VERSION, "OpenGL ES 2.0 Recorder");
    SetString(GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 1.00 Recorder");
    SetString(GL_EXTENSIONS, "");
    // Built once and shared by all recorders, which works because the entries hold no layer of
    // their own.
    static const qf::gles::DispatchTable s_Table = MakeRecordingTable<false>();
    Install(&s_Table);
}

void GLRecorder::SetIntegers(GLenum pname, std::vector<GLint> values)
{
    m_Integers[pname] = std::move(values);
}

bool GLRecorder::FindIntegers(GLenum pname, std::vector<GLint>& values) const
{
    const auto found = m_Integers.find(pname);
    if (found == m_Integers.end())
        return false;
    values = found->second;
    return true;
}

GLint GLRecorder::FindUniformLocation(const char* name) const
{
    const auto found = name != nullptr ? m_UniformLocations.find(name) : m_UniformLocations.end();
    return found != m_UniformLocations.end() ? found->second : -1;
}

GLint GLRecorder::FindAttribLocation(const char* name) const
{
    const auto found = name != nullptr ? m_AttribLocations.find(name) : m_AttribLocations.end();
    return found != m_AttribLocations.end() ? found->second : -1;
}

GLuint GLRecorder::NextName(uint32_t entry)
{
    // A new counter starts at 0 and is raised first, so the first name is 1; 0 stays free, as GL
    // uses it for no object.
    return ++m_NextNames[entry];
}

GLPassThrough::GLPassThrough()
{
    static const qf::gles::DispatchTable s_Table = MakeRecordingTable<true>();
    Install(&s_Table);
}

} // namespace zt
