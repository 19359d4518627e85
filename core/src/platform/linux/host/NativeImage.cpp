// PNG decoding with libpng's simplified reader over the bytes of a data
// provider.
#include "platform/linux/host/NativeImage.h"

#include "platform/linux/host/DataProvider.h"

#include <png.h>

#include <cstring>
#include <utility>

namespace qf {

namespace {

// A PNG of the largest picture at the worst compression stays well inside
// this; a provider that goes on beyond it is not a picture.
constexpr size_t kMaxEncodedBytes = size_t(256) << 20;

bool ReadAll(DataProvider& provider, std::vector<uint8_t>& bytes)
{
    constexpr size_t kChunk = 64 * 1024;
    size_t used = 0;
    for (;;) {
        if (used + kChunk > kMaxEncodedBytes)
            return false;
        bytes.resize(used + kChunk);
        const size_t got = provider.GetBytes(bytes.data() + used, kChunk);
        if (got == 0)
            break;
        // A callback claiming more than it was given room for is not believed.
        used += got < kChunk ? got : kChunk;
    }
    bytes.resize(used);
    return true;
}

} // namespace

NativeImage::NativeImage(int32_t width, int32_t height, std::vector<uint8_t> rgba)
    : m_Width(width), m_Height(height), m_RGBA(std::move(rgba))
{
}

std::shared_ptr<NativeImage> NativeImage::Create(int32_t width, int32_t height, std::vector<uint8_t> rgba)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() != size_t(width) * size_t(height) * 4)
        return nullptr;
    return std::shared_ptr<NativeImage>(new NativeImage(width, height, std::move(rgba)));
}

std::shared_ptr<NativeImage> NativeImage::CreateWithPNGDataProvider(DataProvider& provider)
{
    std::vector<uint8_t> encoded;
    if (!ReadAll(provider, encoded) || encoded.empty())
        return nullptr;

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size()))
        return nullptr;
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(kMaxSide) ||
        image.height > png_uint_32(kMaxSide)) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return Create(int32_t(image.width), int32_t(image.height), std::move(pixels));
}

} // namespace qf
