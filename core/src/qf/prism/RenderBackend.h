// The GL back end's state shared by its commands and frame steps: the
// buffers last bound, the shader bind counter and the first-level switch.
#pragma once

#include <cstdint>

namespace qf::prism {

// Shader binds so far; a system uniform changed at a later stamp is sent again.
extern uint32_t g_BindCount;
// When false, level 0 of a texture with two or more levels is not uploaded.
extern bool s_UploadFirstMipmapLevel;
// The buffers last bound to GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER;
// -1 at first, so that the first frame end unbinds both.
extern int32_t s_ArrayLastBound;
extern int32_t s_ElementLastBound;

namespace internal {

void CreateBackend();
void DestroyBackend();

// The system uniform value block and the Time declaration's stamp, as the
// frame begin left them.
float GetSystemTime();
uint32_t GetSystemUniformStamp(int uniform);

} // namespace internal
} // namespace qf::prism
