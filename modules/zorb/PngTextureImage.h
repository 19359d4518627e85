// PNG bytes, and the SDK's decoded pictures, made into engine images ready
// for a texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zorb {
struct PictureImage;
}

namespace qf {

class TextureImage;

namespace zorb {

// The picture on an RGBA level of power-of-two sides, premultiplied and
// upright for GL. Empty for bytes that are no PNG, a damaged one, or one
// whose sides exceed kLargestPictureSide.
inline constexpr uint32_t kLargestPictureSide = 2048;
std::shared_ptr<TextureImage> DecodePNGTextureImage(const uint8_t* bytes, size_t size);
// RGBA rows, top first, the same way; empty for sides of 0 or past
// kLargestPictureSide.
std::shared_ptr<TextureImage> TextureImageFromRgba(const uint8_t* pixels, int width, int height);
// A picture of the SDK's picture cache (opaque RGB) the same way; empty for
// one whose pixels do not fill its sides.
std::shared_ptr<TextureImage> UIImageToTextureImage(const ::zorb::PictureImage& picture);

} // namespace zorb
} // namespace qf
