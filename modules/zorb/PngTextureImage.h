// PNG bytes decoded into an engine image ready for a texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf {

class TextureImage;

namespace zorb {

// The picture on an RGBA level of power-of-two sides, premultiplied and
// upright for GL. Empty for bytes that are no PNG, a damaged one, or one
// whose sides exceed kLargestPictureSide.
inline constexpr uint32_t kLargestPictureSide = 2048;
std::shared_ptr<TextureImage> DecodePNGTextureImage(const uint8_t* bytes, size_t size);

} // namespace zorb
} // namespace qf
