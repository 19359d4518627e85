// Decoding of downloaded pictures (JPEG with libjpeg, PNG with libpng) and
// the JPEG encoding of the pictures the cache keeps on disk. Every error of
// either library ends in a null or empty result.
#include "zorb/core/PictureImageCache.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace zorb {

namespace {

constexpr int kLargestSide = 4096;

struct JpegError {
    jpeg_error_mgr m_Manager;
    std::jmp_buf m_Jump;
};

void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->m_Jump, 1);
}

void JpegSilence(j_common_ptr, int) {}
void JpegSilentOutput(j_common_ptr) {}

// libjpeg's errors jump back to the caller's set-up point; its messages
// are not printed.
jpeg_error_mgr* SilentErrors(JpegError& error)
{
    jpeg_error_mgr* manager = jpeg_std_error(&error.m_Manager);
    manager->error_exit = JpegFail;
    manager->emit_message = JpegSilence;
    manager->output_message = JpegSilentOutput;
    return manager;
}

// Only plain data crosses the jump: the picture is built in memory the
// caller owns, never by objects with destructors inside this frame.
bool DecodeJpegInto(const uint8_t* bytes, size_t size, PictureImage& image, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = SilentErrors(error);
    if (setjmp(error.m_Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kLargestSide || info.image_height > kLargestSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.m_Width = int(info.output_width);
    image.m_Height = int(info.output_height);
    const size_t row = size_t(info.output_width) * 3;
    pixels.resize(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = pixels.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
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
    jpeg_compress_struct info;
    JpegError error;
    info.err = SilentErrors(error);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(error.m_Jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return result;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(image.m_Width);
    info.image_height = JDIMENSION(image.m_Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = size_t(image.m_Width) * 3;
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uint8_t*>(image.m_Rgb.data()) + row * info.next_scanline;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    result.assign(buffer, buffer + length);
    std::free(buffer);
    return result;
}

} // namespace zorb
