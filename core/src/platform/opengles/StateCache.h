// The GL state cache: setters that only record into the pending snapshot,
// draws, clears and uploads that first send GL the differences from the
// applied snapshot, and uncached twins that call GL directly. Used on the
// thread that holds the GL context only; no locks.
#pragma once

#include "platform/opengles/GLESState.h"
#include "platform/opengles/GLTypes.h"

#include <cstdint>

namespace qf::gles {

// Cached setters: they write the pending state and make no GL call (a
// capability the word does not hold, and targets or parameters the cache
// does not keep, pass straight through).
void Enable(GLenum cap);
void Disable(GLenum cap);
void EnableVertexAttribArray(GLuint index);
void DisableVertexAttribArray(GLuint index);
void BlendFunc(GLenum sfactor, GLenum dfactor);
void CullFace(GLenum mode);
void FrontFace(GLenum mode);
void ColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void DepthMask(GLboolean flag);
void StencilMask(GLuint mask);
void ActiveTexture(GLenum texture);
void BindTexture(GLenum target, GLuint texture);
void TexEnvi(GLenum target, GLenum pname, GLint param);
void TexEnvf(GLenum target, GLenum pname, GLfloat param);
void TexEnvfv(GLenum target, GLenum pname, const GLfloat* params);
// Calls glUseProgram at once, only when the program differs.
void UseProgram(GLuint program);

// Calls that flush, then pass through.
void DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void DrawArrays(GLenum mode, GLint first, GLsizei count);
void Clear(GLbitfield mask);
void TexParameteri(GLenum target, GLenum pname, GLint param);
void TexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels);
void TexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                   GLenum format, GLenum type, const void* pixels);
void CompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                          GLint border, GLsizei imageSize, const void* data);
// Passes through at once and raises the flushed unit count.
void ClientActiveTexture(GLenum texture);

// Flushes, public so that a renderer can force them.
void FlushStateCache();
void FlushRasterState();
void FlushTextureUnit(GLenum target, int32_t unit);
void FlushTextureEnv(int32_t unit);

// The uncached twins: call GL directly and leave the cache alone.
void _Enable_Uncached(GLenum cap);
void _Disable_Uncached(GLenum cap);
void _EnableVertexAttribArray_Uncached(GLuint index);
void _DisableVertexAttribArray_Uncached(GLuint index);
void _BlendFunc_Uncached(GLenum sfactor, GLenum dfactor);
void _CullFace_Uncached(GLenum mode);
void _FrontFace_Uncached(GLenum mode);
void _ColorMask_Uncached(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void _DepthMask_Uncached(GLboolean flag);
void _StencilMask_Uncached(GLuint mask);
void _ActiveTexture_Uncached(GLenum texture);
void _ClientActiveTexture_Uncached(GLenum texture);
void _BindTexture_Uncached(GLenum target, GLuint texture);
void _TexEnvi_Uncached(GLenum target, GLenum pname, GLint param);
void _TexEnvf_Uncached(GLenum target, GLenum pname, GLfloat param);
void _TexEnvfv_Uncached(GLenum target, GLenum pname, const GLfloat* params);
void _TexParameteri_Uncached(GLenum target, GLenum pname, GLint param);
void _TexImage2D_Uncached(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                          GLint border, GLenum format, GLenum type, const void* pixels);
void _TexSubImage2D_Uncached(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                             GLsizei height, GLenum format, GLenum type, const void* pixels);
void _CompressedTexImage2D_Uncached(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                    GLsizei height, GLint border, GLsizei imageSize, const void* data);
void _UseProgram_Uncached(GLuint program);
void _DrawElements_Uncached(GLenum mode, GLsizei count, GLenum type, const void* indices);
void _DrawArrays_Uncached(GLenum mode, GLint first, GLsizei count);
void _Clear_Uncached(GLbitfield mask);

// The cache's own record, for the renderers' checks and the tests.
const GLESState& GetPendingState();
const GLESState& GetAppliedState();
GLuint GetCurrentProgram();
// How many texture units a flush visits (s_TextureUnitCount): 1 at first,
// raised by ActiveTexture and ClientActiveTexture, never lowered.
int32_t GetTextureUnitCount();
// Both snapshots, the current program and the unit count back to their
// starting belief: a new context knows nothing of the old one's state.
void ResetStateCache();

} // namespace qf::gles
