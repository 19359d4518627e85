// Decoding of downloaded pictures (JPEG through the core's codec, PNG with
// libpng) and the JPEG encoding of the pictures the cache keeps on disk.
// Every error of either library ends in a null or empty result.
#include "zorb/core/PictureImageCache.h"

#include <png.h>

#include "qf/PlatformImage.h"

#include <cstring>

namespace zorb {

namespace {

constexpr int kLargestSide = 4096;

// Through the core's codec, with the cache's own size limit.
bool DecodeJpegInto(const uint8_t* bytes, size_t size, PictureImage& image, std::vector<uint8_t>& pixels)
{
    return qf::DecodeJpegRgb(bytes, size, kLargestSide, image.m_Width, image.m_Height, pixels);
}

PictureRef DecodePng(const uint8_t* bytes, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size))
        return nullptr;
    if (png.width == 0 || png.height == 0 || png.width > kLargestSide || png.height > kLargestSide) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGB;
    auto image = std::make_shared<PictureImage>();
    image->m_Width = int(png.width);
    image->m_Height = int(png.height);
    image->m_Rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->m_Rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    return image;
}


} // namespace

PictureRef DecodePicture(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 8)
        return nullptr;
    if (bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0)
        return DecodePng(bytes, size);
    if (bytes[0] != 0xFF || bytes[1] != 0xD8)
        return nullptr;
    auto image = std::make_shared<PictureImage>();
    std::vector<uint8_t> pixels;
    if (!DecodeJpegInto(bytes, size, *image, pixels))
        return nullptr;
    image->m_Rgb = std::move(pixels);
    return image;
}

std::vector<uint8_t> EncodeJpeg(const PictureImage& image, int quality)
{
    std::vector<uint8_t> result;
    if (image.m_Width <= 0 || image.m_Height <= 0 || image.m_Width > kLargestSide || image.m_Height > kLargestSide ||
        image.m_Rgb.size() != size_t(image.m_Width) * size_t(image.m_Height) * 3)
        return result;
    return qf::EncodeJpegRgb(image.m_Rgb.data(), image.m_Width, image.m_Height, quality);
}

} // namespace zorb
