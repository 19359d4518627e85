// PNG files through libpng's simplified interface, converted to 8-bit RGBA.
#include "PngReader.h"

#include <png.h>

namespace ztexpack {

// Reads in two steps: the header first, which gives the size, then the pixels. `picture` is
// assigned only after both succeed, so a failed read leaves the caller's picture as it was.
bool ReadPng(const std::string& path, RgbaPicture& picture, std::string& reason)
{
    png_image image{};
    // libpng refuses the structure unless the version is set and the rest is zero before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        reason = std::string("cannot be read as a PNG (") + (image.message[0] ? image.message : "no reason given") + ")";
        png_image_free(&image);
        return false;
    }
    // Checked between the two steps, since the header alone decides how much is allocated. A side
    // of exactly 16384 still passes.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
        reason = "a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 " pixels is not accepted";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first. On success libpng releases its own
    // state, so only the failure paths free the image.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        reason = std::string("cannot be decoded as a PNG (") + (image.message[0] ? image.message : "no reason given") + ")";
        png_image_free(&image);
        return false;
    }
    picture.m_Width = static_cast<int>(image.width);
    picture.m_Height = static_cast<int>(image.height);
    picture.m_Pixels = std::move(pixels);
    return true;
}

} // namespace ztexpack
