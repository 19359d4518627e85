// A picture of the game view that the player took: the thumbnail's texture
// image made from the rendered frame, the full-size picture that is shared
// and saved to the photo album, and a copy of the thumbnail on disc so that
// its texture can be freed while an upload runs and made again after. It is
// counted, so that the dialog showing it and the online actions sending it
// share one copy.
#pragma once

#include "qf/BaseRectangle.h"
#include "qf/RefCounted.h"
#include "qf/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace m3g {
class Image2D;
}

namespace qf {
class EmptyFuture;
class PlatformImage;
class TextureImage;
} // namespace qf

namespace qf::app {

class Screenshot : public RefCounted {
public:
    // The disc copy's header: fourteen little-endian 32-bit fields.
    static constexpr int kHeaderSize = 56;
    // The largest side a disc copy's image may have.
    static constexpr int kLargestSide = 4096;

    // Each screenshot has a disc copy of its own in the temporary folder.
    Screenshot();
    // Deletes the disc copy.
    ~Screenshot() override;

    // The frame as read back: `pixels` holds width x height RGBA pixels,
    // rows from the bottom of the screen up, rendered into a texture of
    // textureWidth x textureHeight. Both run on the conversion's thread.
    // The thumbnail: the frame in a texture of the target's size, halved when
    // square, shown upright; its disc copy is written too.
    void GenerateTextureImage(const std::vector<uint8_t>& pixels, int width, int height, int textureWidth,
                              int textureHeight, float contentScale);
    // The full-size picture, upright, through JPEG at quality 0.5.
    void GenerateUIImage(const std::vector<uint8_t>& pixels, int width, int height, float contentScale);

    // Writes the disc copy: the header, then the image's base level.
    void SaveToDisc(::m3g::Image2D* image, int width, int height, const BaseRectangle<int>& destination,
                    const BaseRectangle<int>& source, int contentScale);
    // Makes the texture image again from the disc copy; false (the texture
    // image unchanged) when there is none or it is damaged.
    bool LoadFromDisc();
    // Frees the texture image; the picture and the disc copy stay.
    void RemoveFromMemory() { m_TextureImage.reset(); }
    void DeleteUIImage() { m_UIImage.reset(); }
    // Saves the full-size picture to the device's photo album; the future
    // finishes once it is stored and fails when the album cannot store it.
    // Without a picture or an album nothing is saved and it stays pending.
    Ref<EmptyFuture> SaveScreenshotInPhotos() const;

    const std::shared_ptr<TextureImage>& GetTextureImage() const { return m_TextureImage; }
    // The picture at full size as it is shared; null until generated.
    const std::shared_ptr<const PlatformImage>& GetUIImage() const { return m_UIImage; }
    void SetUIImage(std::shared_ptr<const PlatformImage> image) { m_UIImage = std::move(image); }
    bool IsSavedOnDisc() const { return m_IsSavedOnDisc; }
    const CString& GetDiscCopyPath() const { return m_DiscCopyPath; }

private:
    bool m_IsSavedOnDisc = false;
    std::shared_ptr<TextureImage> m_TextureImage;
    std::shared_ptr<const PlatformImage> m_UIImage;
    CString m_DiscCopyPath;
};

} // namespace qf::app
