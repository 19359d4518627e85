// The OpenGL ES types and enumerants for code that talks to GL through
// qf::gles: the 1.1, 2.0 and 3.0 headers and the 2.0 extensions, without the
// 2.0 and 3.0 prototypes, since every call goes through the dispatch table.
#pragma once

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
// The fixed-function enumerants (fog, lighting, texture environments). Its
// prototypes are declared unconditionally, but no engine target links a GL
// library, so a direct call fails to link.
#include <GLES/gl.h>
