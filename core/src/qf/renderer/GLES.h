// The renderer's view of the OpenGL ES driver: the version in use, the
// driver's extension list, the plain render-buffer calls, and which GL
// context the calling thread has current, so that nothing issues GL calls
// without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qf::gles {

// GL_RENDERBUFFER, the only render-buffer target.
constexpr uint32_t kRenderbufferTarget = 0x8D41;

// Called once by a view right after its context was created and made
// current: records the OpenGL ES version in use (1 or 2) and reads the
// driver's extension string into the extension list. When the driver gives
// no string only the version is recorded.
void Init(int32_t version);
// The version Init recorded; 0 before.
int32_t GetVersion();
// Whether the extension list holds `name` exactly.
bool HasExtension(const char* name);
std::vector<std::string> GetExtensions();

void GenRenderbuffers(int32_t count, uint32_t* names);
void BindRenderbuffer(uint32_t target, uint32_t name);

// The GL context current on the calling thread, as the object that made it
// current recorded it; null when none is. The host's contexts set it
// whenever they make themselves current or let go.
const void* GetCurrentContext();
void SetCurrentContext(const void* context);
bool IsContextCurrent();

// The major version of the current context as the driver reports it (a
// context asked for 2.0 may well be 3.x); 0 without a context.
int32_t GetContextMajorVersion();

} // namespace qf::gles
