// What the renderer keeps with an image it uploaded: the GL texture, the
// sampling it applied, the texture's size and the renderer that owns it.
#pragma once

#include <cstdint>

namespace m3g {

class Image2D;
struct Image2DPlatformData;

// What an image gives its texture back through: the renderer that uploaded
// it. Images know only this, not the renderer, so the scene graph neither
// links the renderer nor needs its type.
class Image2DPlatformDataOwner {
public:
    virtual void DeleteImage2DPlatformData(Image2DPlatformData* data) = 0;

protected:
    ~Image2DPlatformDataOwner() = default;
};

struct Image2DPlatformData {
    uint32_t m_TextureName = 0;
    // The GL sampling parameters last sent for the texture.
    int32_t m_MagnificationFilter = 0;
    int32_t m_MinificationFilter = 0;
    int32_t m_WrapS = 0;
    int32_t m_WrapT = 0;
    // Estimated bytes on the GPU.
    int32_t m_ByteSize = 0;
    // The image that owns the record.
    Image2D* m_Image = nullptr;
    // The renderer whose list holds this record; null once it let go.
    Image2DPlatformDataOwner* m_Renderer = nullptr;
    // Links of that renderer's list of textures.
    Image2DPlatformData* m_Previous = nullptr;
    Image2DPlatformData* m_Next = nullptr;
};

} // namespace m3g
