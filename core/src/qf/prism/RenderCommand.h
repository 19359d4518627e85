// The render framework's GL commands, run on its render thread with the
// context current.
#pragma once

#include "qf/BaseRectangle.h"

#include <cstdint>

namespace qf::prism {

class Image;
class Texture;
class TextureCube;

// Uploads one whole image to a GL target and level. False, sending
// nothing, for a format GL cannot take here or an uncompressed image whose
// data holds fewer bytes than its size needs (both logged).
bool UploadImage(uint32_t target, int level, const Image& image, const void* data);

// The GL texture names handed out so far from the pool of 32 (for tests).
extern uint32_t* g_TexturePool;
extern int32_t g_TexturePoolIndex;

class RenderCommand {
public:
    // Delete one GL object; 0 names nothing. The texture's byte size is
    // carried for accounting only.
    static void DeleteRenderBuffer(uint32_t name);
    static void DeleteTexture(uint32_t name, int32_t byteSize);
    static void DeleteVertexBuffer(uint32_t name);
    static void DeleteIndexBuffer(uint32_t name);

    // Creates or updates the GL texture of a 2D texture: on its first upload
    // every level is sent (levels too large for GL are skipped, and skipped
    // levels do not use up a GL level); later, only the rows of each level's
    // rectangle (one per level, or the images' own dirty regions when null).
    static void UpdateTexture(Texture& texture, const BaseRectangle<int32_t>* rectangles);
    // The same for a cube texture, face by face, without level compaction.
    static void UpdateTextureCube(TextureCube& cube);

    // Clears the selected buffers of the bound frame buffer: colour to
    // `argb` (0xAARRGGBB), depth to 0.0, stencil to `stencil` with every
    // stencil bit writable; colour writes are switched on for the clear.
    // Selecting nothing sets the values asked for and clears nothing.
    static void Clear(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb, int32_t stencil);

    // The same clear for a context that others draw into afterwards: the
    // clear depth is left at 1.0, GL's default, because later depth clears
    // of the 3D renderer do not set it and its depth test is GL_LESS.
    static void ClearSharedContext(bool clearColor, bool clearDepth, bool clearStencil, uint32_t argb,
                                   int32_t stencil);
};

} // namespace qf::prism
