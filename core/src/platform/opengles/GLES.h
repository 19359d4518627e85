// qf::gles, the engine's only way to OpenGL ES: the version and extensions of
// the context, which context the calling thread has current, the state cache
// (StateCache.h) and one plain wrapper per other GL entry point, each passing
// its arguments through the dispatch table unchanged.
#pragma once

#include "platform/opengles/DispatchTable.h"
#include "platform/opengles/GLTypes.h"
#include "platform/opengles/StateCache.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf::gles {

// 1: OpenGL ES 1.1 (fixed function); 2: OpenGL ES 2.0 (programmable).
using GLESVersion = int32_t;

// GL_RENDERBUFFER, the only render-buffer target.
constexpr uint32_t kRenderbufferTarget = 0x8D41;

// Called by a view once its new context is current: records the version,
// keeps a copy of the driver's GL_EXTENSIONS (a null answer keeps the old
// copy), and starts the state cache, the current program, the flushed unit
// count and the texture-name pool afresh, dropping the names still queued
// for deletion (they belonged to a context that is gone).
void Init(GLESVersion version);
// The version Init recorded; 0 before.
GLESVersion GetVersion();
// Counts the calls of Init: GL objects kept for a process's life (rather
// than a scene's) compare it to learn that their names belong to a context
// that is gone. 0 before the first Init.
uint32_t GetContextGeneration();
// Whether the extension list holds `name` as a whole token; false for an
// empty or null name.
bool HasExtension(const char* name);
// The extension list's tokens, in the driver's order.
std::vector<std::string> GetExtensions();

// The GL context current on the calling thread, as the object that made it
// current recorded it; null when none is. The host's contexts set it
// whenever they make themselves current or let go.
const void* GetCurrentContext();
void SetCurrentContext(const void* context);
bool IsContextCurrent();

// The major version of the current context as the driver reports it (a
// context asked for 2.0 may well be 3.x); 0 without a context.
int32_t GetContextMajorVersion();

// The pass-through wrappers: same arguments and result as the GL entry point
// named "gl" + the wrapper's name.
#define QF_GLES_PASS_THROUGH_WRAPPER(ret, name, params, args)                                                  \
    inline ret name params                                                                                     \
    {                                                                                                          \
        return GetDispatchTable().name args;                                                                   \
    }
QF_GLES_PASS_THROUGH_ENTRIES(QF_GLES_PASS_THROUGH_WRAPPER)
#undef QF_GLES_PASS_THROUGH_WRAPPER

} // namespace qf::gles
