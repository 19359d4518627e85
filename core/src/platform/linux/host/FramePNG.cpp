// PNG files of read-back frames, through libpng's simplified interface.
#include "platform/linux/host/FramePNG.h"

#include "qf/renderer/FramePixels.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace qf {

// Moves frames between memory and PNG files, checking dimensions before pixels are handled. The
// writer takes a frame whose buffer is exactly width * height * 4 bytes and builds the file under
// a ".part" name before renaming it. The reader decodes into its own buffer and changes the
// caller's frame once everything has succeeded.
bool WriteFramePNG(const char* path, const m3g::FramePixels& frame)
{
    if (path == nullptr || *path == '\0' || frame.m_Width <= 0 || frame.m_Height <= 0)
        return false;
    // Four bytes a pixel in rows libpng indexes with a signed stride.
    if (frame.m_Width > std::numeric_limits<int32_t>::max() / 4)
        return false;
    size_t bytes = static_cast<size_t>(frame.m_Width) * static_cast<size_t>(frame.m_Height) * 4;
    if (frame.m_RGBA.size() != bytes)
        return false;

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.m_Width);
    image.height = static_cast<png_uint_32>(frame.m_Height);
    image.format = PNG_FORMAT_RGBA;
    std::string temporary = std::string(path) + ".part";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, frame.m_RGBA.data(), 0, nullptr)) {
        png_image_free(&image);
        std::remove(temporary.c_str());
        return false;
    }
    // Both names are in one directory, so the rename replaces an existing file in a single step.
    if (std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadFramePNG(const char* path, m3g::FramePixels& frame)
{
    if (path == nullptr)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // A frame never approaches this; a damaged header might claim it.
    const png_uint_32 limit = 16384;
    // The limit also bounds the buffer below at 16384 * 16384 * 4 bytes, 1 GiB.
    if (image.width == 0 || image.height == 0 || image.width > limit || image.height > limit) {
        png_image_free(&image);
        return false;
    }
    // Set after the header is read, this asks libpng to convert whatever the file holds to four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    frame.m_Width = static_cast<int32_t>(image.width);
    frame.m_Height = static_cast<int32_t>(image.height);
    frame.m_RGBA.swap(pixels);
    return true;
}

} // namespace qf
