// Decoding goes through libpng's simplified reader, which refuses damaged
// data with an error rather than a jump out of our code.
#include "zorb/PngTextureImage.h"

#include "zorb/core/PictureImageCache.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/scene2dnew/TextureImage.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qf::zorb {

namespace {

// Rounds up to a power of two: 3 gives 4, 4 stays 4 and 0 gives 1. The caller bounds the side at
// 2048 first; for a value above 2^31 the shift would reach 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

} // namespace

std::shared_ptr<TextureImage> DecodePNGTextureImage(const uint8_t* bytes, size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return nullptr;
    // Only the header has been read here, so the sides are checked before pixel memory is set
    // aside. At the limit of 2048 by 2048 the RGBA buffer takes 16 MiB.
    if (image.width == 0 || image.height == 0 || image.width > kLargestPictureSide ||
        image.height > kLargestPictureSide) {
        png_image_free(&image);
        return nullptr;
    }
    // The format is set before PNG_IMAGE_SIZE, which depends on it. libpng converts other pixel
    // layouts to these four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    const int width = int(image.width);
    const int height = int(image.height);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }

    return TextureImageFromRgba(pixels.data(), width, height);
}

std::shared_ptr<TextureImage> TextureImageFromRgba(const uint8_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0 || uint32_t(width) > kLargestPictureSide ||
        uint32_t(height) > kLargestPictureSide)
        return nullptr;
    const int levelWidth = int(NextPowerOfTwo(uint32_t(width)));
    const int levelHeight = int(NextPowerOfTwo(uint32_t(height)));
    midp::ReferenceCountedPointer<::m3g::Image2D> level(
        new ::m3g::Image2D(::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, levelWidth, levelHeight));
    uint8_t* texels = reinterpret_cast<uint8_t*>(level->GetMipMapData(0));
    if (!texels || level->GetWidth() != levelWidth || level->GetHeight() != levelHeight)
        return nullptr;
    const size_t levelRow = size_t(levelWidth) * 4;
    // A picture of 3 by 5 lies on a level of 4 by 8; the texels it does not cover stay
    // transparent.
    std::memset(texels, 0, levelRow * size_t(levelHeight));
    // GL's rows start at the bottom: the picture's last row goes first.
    for (int row = 0; row < height; ++row) {
        // With a height of 2, row 0 reads picture row 1. The strides differ: at a width of 3 the
        // source steps 12 bytes a row and the target 16.
        const uint8_t* source = pixels + size_t(height - 1 - row) * size_t(width) * 4;
        uint8_t* target = texels + size_t(row) * levelRow;
        for (int x = 0; x < width; ++x, source += 4, target += 4) {
            const unsigned alpha = source[3];
            // Premultiplies, with 127 added to round to the nearest: 200 at alpha 130 is 26127 /
            // 255, so 102, where plain division gives 101. At alpha 255 a colour is unchanged.
            for (int channel = 0; channel < 3; ++channel)
                target[channel] = uint8_t((source[channel] * alpha + 127) / 255);
            target[3] = uint8_t(alpha);
        }
    }
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture(new ::m3g::Texture2D(level.get()));
    texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
    // The picture fills the level's first rows, which are the bottom ones, so counted from the top
    // it starts at levelHeight - height: 3 for 5 rows on a level of 8.
    return std::make_shared<TextureImage>(texture, width, height, BaseRectangle<int> {0, 0, width, height},
                                          BaseRectangle<int> {0, levelHeight - height, width, height}, true, 1);
}

std::shared_ptr<TextureImage> UIImageToTextureImage(const ::zorb::PictureImage& picture)
{
    // Negative sides become 0 before the cast to size_t, which would otherwise turn them into huge
    // numbers.
    const size_t count = size_t(std::max(picture.m_Width, 0)) * size_t(std::max(picture.m_Height, 0));
    if (count == 0 || picture.m_Rgb.size() != count * 3)
        return nullptr;
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[i * 4], &picture.m_Rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    return TextureImageFromRgba(rgba.data(), picture.m_Width, picture.m_Height);
}

} // namespace qf::zorb
