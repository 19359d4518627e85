// The table of OpenGL ES entry points that every GL call of the engine goes
// through. Until a context fills it every entry is a harmless stub; tests put
// a recording layer in its place.
#pragma once

#include "platform/opengles/GLTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Each entry: X(return type, name without the "gl" prefix, parameters,
// arguments). The cached entries have wrappers with state of their own in
// qf::gles (see StateCache.h); the pass-through entries get a plain wrapper
// of the same name (see GLES.h).
#define QF_GLES_CACHED_ENTRIES(X)                                                                              \
    X(void, Enable, (GLenum cap), (cap))                                                                       \
    X(void, Disable, (GLenum cap), (cap))                                                                      \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                                  \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                                 \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                   \
    X(void, CullFace, (GLenum mode), (mode))                                                                   \
    X(void, FrontFace, (GLenum mode), (mode))                                                                  \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),                      \
      (red, green, blue, alpha))                                                                               \
    X(void, DepthMask, (GLboolean flag), (flag))                                                               \
    X(void, StencilMask, (GLuint mask), (mask))                                                                \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                        \
    X(void, ClientActiveTexture, (GLenum texture), (texture))                                                  \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                   \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))                       \
    X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))                     \
    X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))           \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                 \
    X(void, TexImage2D,                                                                                        \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,          \
       GLenum format, GLenum type, const void* pixels),                                                        \
      (target, level, internalformat, width, height, border, format, type, pixels))                            \
    X(void, TexSubImage2D,                                                                                     \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, \
       GLenum type, const void* pixels),                                                                       \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                  \
    X(void, CompressedTexImage2D,                                                                              \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,         \
       GLsizei imageSize, const void* data),                                                                   \
      (target, level, internalformat, width, height, border, imageSize, data))                                 \
    X(void, UseProgram, (GLuint program), (program))                                                           \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                      \
      (mode, count, type, indices))                                                                            \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                       \
    X(void, Clear, (GLbitfield mask), (mask))

// The parentheses around the parameters and the arguments keep their commas from splitting an
// entry, so X always receives four arguments; an entry without parameters passes () twice. The
// name must be GL's own spelling after "gl", because the loader asks for exactly that text: a
// misspelt one still compiles, but a loader that answers null for it leaves the stub in place. A
// name may stand only once in the two lists, since it becomes a struct member. Notes inside the
// list need the block form: a line comment would swallow the rest of the joined macro.
#define QF_GLES_PASS_THROUGH_ENTRIES(X)                                                                        \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                     \
      (size, type, stride, pointer))                                                                           \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer))        \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                      \
      (size, type, stride, pointer))                                                                           \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                   \
      (size, type, stride, pointer))                                                                           \
    X(void, EnableClientState, (GLenum array), (array))                                                        \
    X(void, DisableClientState, (GLenum array), (array))                                                       \
    X(void, VertexAttribPointer,                                                                               \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),      \
      (index, size, type, normalized, stride, pointer))                                                        \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                             \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0))                                           \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))                           \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))           \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))       \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))       \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),      \
      (location, count, transpose, value))                                                                     \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                        \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))    \
    X(GLuint, CreateShader, (GLenum type), (type))                                                             \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),    \
      (shader, count, string, length))                                                                         \
    X(void, CompileShader, (GLuint shader), (shader))                                                          \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint* params), (shader, pname, params))                \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog),             \
      (shader, bufSize, length, infoLog))                                                                      \
    X(void, GetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source),               \
      (shader, bufSize, length, source))                                                                       \
    X(void, DeleteShader, (GLuint shader), (shader))                                                           \
    X(GLuint, CreateProgram, (), ())                                                                           \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                                  \
    X(void, LinkProgram, (GLuint program), (program))                                                          \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint* params), (program, pname, params))             \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog),           \
      (program, bufSize, length, infoLog))                                                                     \
    X(void, DeleteProgram, (GLuint program), (program))                                                        \
    X(void, ShadeModel, (GLenum mode), (mode))                                                                 \
    X(void, MatrixMode, (GLenum mode), (mode))                                                                 \
    X(void, LoadMatrixf, (const GLfloat* m), (m))                                                              \
    X(void, LoadIdentity, (), ())                                                                              \
    X(void, LightModelfv, (GLenum pname, const GLfloat* params), (pname, params))                              \
    X(void, Fogf, (GLenum pname, GLfloat param), (pname, param))                                               \
    X(void, Fogfv, (GLenum pname, const GLfloat* params), (pname, params))                                     \
    X(void, Fogx, (GLenum pname, GLfixed param), (pname, param))                                               \
    X(void, Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))     \
    X(void, AlphaFunc, (GLenum func, GLfloat ref), (func, ref))                                                \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                   \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                          \
    X(void, ReadPixels,                                                                                        \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),             \
      (x, y, width, height, format, type, pixels))                                                             \
    X(void, GetIntegerv, (GLenum pname, GLint* data), (pname, data))                                           \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                        \
    X(void, GenTextures, (GLsizei n, GLuint* textures), (n, textures))                                         \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                \
    X(void, CompressedTexSubImage2D,                                                                           \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, \
       GLsizei imageSize, const void* data),                                                                   \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data))                               \
    X(void, GenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))                                            \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                      \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                      \
      (target, size, data, usage))                                                                             \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                   \
    X(void*, MapBufferOES, (GLenum target, GLenum access), (target, access))                                   \
    X(GLboolean, UnmapBufferOES, (GLenum target), (target))                                                    \
    X(void, GenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))                             \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                       \
    X(void, FramebufferTexture2D,                                                                              \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                       \
      (target, attachment, textarget, texture, level))                                                         \
    X(void, FramebufferRenderbuffer,                                                                           \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),                      \
      (target, attachment, renderbuffertarget, renderbuffer))                                                  \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                               \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                    \
    X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments),        \
      (target, numAttachments, attachments))                                                                   \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))                          \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                    \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),        \
      (target, internalformat, width, height))                                                                 \
    X(void, GetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params)) \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))                 \
    X(void, RenderbufferStorageMultisampleAPPLE,                                                               \
      (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height),                  \
      (target, samples, internalformat, width, height))                                                        \
    X(void, ResolveMultisampleFramebufferAPPLE, (), ())                                                        \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))  \
    X(void, ClearDepthf, (GLfloat d), (d))                                                                     \
    X(void, ClearStencil, (GLint s), (s))                                                                      \
    /* OpenGL ES 3 multisampling of the host's views */                                                        \
    X(void, BlitFramebuffer,                                                                                   \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, \
       GLbitfield mask, GLenum filter),                                                                        \
      (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))                                  \
    X(void, RenderbufferStorageMultisample,                                                                    \
      (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height),                  \
      (target, samples, internalformat, width, height))                                                        \
    X(void, InvalidateFramebuffer, (GLenum target, GLsizei numAttachments, const GLenum* attachments),        \
      (target, numAttachments, attachments))                                                                   \
    /* state the host's splash overlay saves and restores, and error checks */                                \
    X(GLenum, GetError, (), ())                                                                                \
    X(void, Finish, (), ())                                                                                    \
    X(void, GetBooleanv, (GLenum pname, GLboolean* data), (pname, data))                                       \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                               \
    X(void, BlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), \
      (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))                                                    \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                 \
    X(void, GetVertexAttribiv, (GLuint index, GLenum pname, GLint* params), (index, pname, params))            \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))

// The order is fixed here: the cached entries come first and take positions 0 (Enable) to 23
// (Clear), so the pass-through ones start at 24 with Viewport. A new cached entry therefore shifts
// the number of each pass-through entry, and code must use the kEntry names rather than stored
// numbers. Nothing separates the two lists or their entries, so the X handed in has to end its own
// output, with a semicolon for a declaration or a comma for an enumerator or array element. The
// table, the enum, the name array, the stubs and the loader all expand this one macro, which keeps
// them in step.
#define QF_GLES_ENTRIES(X) QF_GLES_CACHED_ENTRIES(X) QF_GLES_PASS_THROUGH_ENTRIES(X)

namespace qf::gles {

// One pointer per GL entry point, named as the entry point without "gl".
struct DispatchTable {
// For BindTexture this gives void(GL_APIENTRY* BindTexture)(GLenum target, GLuint texture) =
// nullptr. The declared type is what the stubs and the loader build on: both take decltype of the
// member, and the loader casts the driver's address to it with reinterpret_cast. The compiler
// can't compare that with the driver's real function, so a wrong parameter or return type in the
// list would show up only when the call is made. GL_APIENTRY belongs to the type because caller
// and driver must agree on the calling convention.
#define QF_GLES_TABLE_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    // A table declared on its own holds null in every member, not stubs, and calling through a
    // null member is undefined. Start from MakeStubTable or LoadDispatchTable, or copy a filled
    // table, before changing single entries; a recording layer that replaces only some members
    // needs this for the rest. The struct holds nothing but plain function pointers, so copying it
    // copies the whole set of entry points and leaves nothing to release. That is how
    // SetDriverTable takes its argument: the caller's table may go away afterwards.
    QF_GLES_ENTRIES(QF_GLES_TABLE_MEMBER)
#undef QF_GLES_TABLE_MEMBER
};

// The entries' positions in the table, in the order of the lists above.
enum DispatchEntry : uint32_t {
// Pasting the name onto kEntry gives kEntryEnable for Enable and kEntryBindTexture for
// BindTexture, which is 12 because twelve entries stand before it. No value is written out, so the
// enumerators count up from 0 in list order, the same order in which the struct declares its
// members and DispatchTable.cpp fills its array of names. That shared order is what lets
// GetEntryName use the number directly as an array index. Reordering the lists is fine as long as
// everything that uses these numbers is compiled again.
#define QF_GLES_ENTRY_INDEX(ret, name, params, args) kEntry##name,
    // kEntryCount has to stay behind the expansion: it takes the next value after the last entry
    // and so equals the number of entries, without being one itself. GetEntryName uses it as its
    // bound, so kEntryCount - 1 still has a name, while kEntryCount and anything above it get
    // null. A static_assert in DispatchTable.cpp compares it with the size of the name array. An
    // extra enumerator added after the expansion but before kEntryCount would break that equality
    // and stop the build.
    QF_GLES_ENTRIES(QF_GLES_ENTRY_INDEX)
#undef QF_GLES_ENTRY_INDEX
        kEntryCount
};

// The GL name of an entry ("glBindTexture"); null past the end.
const char* GetEntryName(uint32_t entry);

// A table whose every entry does nothing: no state, null or zero answers,
// output arguments left as they are.
DispatchTable MakeStubTable();

// What a context's loader answers for a GL name (eglGetProcAddress): a
// function, or null.
using GLProc = void (*)();
using GetProcAddressFunction = GLProc (*)(const char* name);

// A table of the entry points `getProcAddress` answers; entries it answers
// null for stay stubs. A non-null entry says nothing about whether the
// context supports it: ask the version and HasExtension.
DispatchTable LoadDispatchTable(GetProcAddressFunction getProcAddress);

// The driver's table: stubs until a context fills it (the host, once per
// process). Set before any thread calls GL through it.
void SetDriverTable(const DispatchTable& table);
// Gives the driver's table even while a replacement is in place, so a recording layer can pass
// calls on to the driver without coming back to itself through GetDispatchTable. The reference is
// to the one static table, not to a copy: SetDriverTable overwrites it in place, so a reference
// taken while it held stubs shows the driver's functions later. For the same reason, filling the
// table takes effect at once for GL calls when no replacement is set. The read takes no lock,
// which is why the table has to be set before other threads use it.
const DispatchTable& GetDriverTable();
// Becomes true with the first SetDriverTable call and is never set back. It tells that a table was
// handed over, not what is in it: LoadDispatchTable(nullptr) returns nothing but stubs, and
// passing that result to SetDriverTable still makes this true. A replacement table does not change
// the answer either, so a test that only calls SetOverrideTable leaves it false, although GL calls
// then reach the recording layer. The flag is read under the lock that SetDriverTable holds while
// it copies the table, so true means that the copy is complete.
bool IsDriverTableLoaded();

// A table that replaces the driver's (a test's recording layer); null goes
// back to the driver's. Returns the replacement that was in place. The
// table must outlive its use.
const DispatchTable* SetOverrideTable(const DispatchTable* table);

namespace detail {
// Never null: it starts at the driver's table, and SetOverrideTable, which alone stores to it,
// puts that address back when it is given null. The start value is a constant, set before any
// constructor of a static runs, so GL calls made from such constructors find the stubs. It only
// points at a table and owns none, so a replacement has to be taken out with SetOverrideTable
// before it is destroyed. It is declared in the header just so that GetDispatchTable can be
// inlined; other code should go through that function.
extern std::atomic<const DispatchTable*> s_ActiveTable;
}

// The table GL calls go through now.
inline const DispatchTable& GetDispatchTable()
{
    // The acquire pairs with the release in SetOverrideTable: a thread that sees a replacement's
    // address also sees the entries written to it before it was set. Filling the driver's table
    // stores no new address, so this pairing orders nothing for it. The pointer is loaded anew on
    // each call, so call this again for each GL call rather than keeping the reference: after
    // SetOverrideTable(&recorder) a kept one still leads to the driver's table, and after
    // SetOverrideTable(nullptr) one taken in between still leads to the recorder, which may be
    // gone.
    return *detail::s_ActiveTable.load(std::memory_order_acquire);
}

} // namespace qf::gles
