// JPEG encoding and decoding of platform images with libjpeg. Every error
// of the library ends in an empty or null result.
#include "qf/PlatformImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace qf {

namespace {

// Wraps libjpeg so that a failure comes back as a return value, where the library's default
// handler would end the process. Encode and Decode each set a jump point on their own stack, and
// JpegFail jumps back to it from inside the library. EncodeJpegRgb and DecodeJpegRgb check their
// arguments and call these two with plain RGB rows. PlatformImage sits on top and converts between
// RGBA and RGB, since the codec carries no alpha.
struct JpegError {
    jpeg_error_mgr m_Manager;
    std::jmp_buf m_Jump;
};

void JpegFail(j_common_ptr info)
{
    // The cast holds only while m_Manager is the first member: info->err points at it, so the same
    // address is the whole JpegError. libjpeg requires error_exit not to return, hence the jump.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->m_Jump, 1);
}
void JpegSilence(j_common_ptr, int) {}
// Replaces the default that prints to stderr.
void JpegSilentOutput(j_common_ptr) {}

jpeg_error_mgr* SilentErrors(JpegError& error)
{
    // jpeg_std_error fills every callback with its default, so the replacements must come after
    // it.
    jpeg_error_mgr* manager = jpeg_std_error(&error.m_Manager);
    manager->error_exit = JpegFail;
    manager->emit_message = JpegSilence;
    manager->output_message = JpegSilentOutput;
    return manager;
}

// Only plain data crosses the jump: the output buffers belong to the caller.
bool Encode(const uint8_t* rgb, int width, int height, int quality, unsigned char** buffer, unsigned long* length)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = SilentErrors(error);
    // The jump point must exist before the first libjpeg call, because creating the object can
    // already fail.
    if (setjmp(error.m_Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and include a quality, so the colour space is set
    // before this call and the quality after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t row = size_t(width) * 3;
    // jpeg_write_scanlines advances next_scanline itself. At width 16 a row is 48 bytes, so
    // scanline 2 starts at byte 96.
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uint8_t*>(rgb) + row * info.next_scanline;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool Decode(const uint8_t* bytes, size_t size, int largestSide, int* width, int* height, std::vector<uint8_t>* rgb)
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
    // The size is checked from the header alone, before any pixel memory is reserved.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0
        || info.image_width > JDIMENSION(largestSide) || info.image_height > JDIMENSION(largestSide)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Reading the header resets this field, so it is set between the header and the start. libjpeg
    // cannot turn CMYK into RGB, so such a file ends in false.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = int(info.output_width);
    *height = int(info.output_height);
    const size_t row = size_t(info.output_width) * 3;
    // The output size is known only once decompression has started. A later error leaves width,
    // height and rgb already changed, so callers go by the return value.
    rgb->resize(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW line = rgb->data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> EncodeJpegRgb(const uint8_t* rgb, int width, int height, int quality)
{
    std::vector<uint8_t> result;
    if (!rgb || width <= 0 || height <= 0)
        return result;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (Encode(rgb, width, height, quality, &buffer, &length))
        result.assign(buffer, buffer + length);
    // jpeg_mem_dest got a null buffer and so allocated with malloc, which calls for free rather
    // than delete.
    std::free(buffer);
    return result;
}

bool DecodeJpegRgb(const uint8_t* bytes, size_t size, int largestSide, int& width, int& height,
                   std::vector<uint8_t>& rgb)
{
    return bytes && Decode(bytes, size, largestSide, &width, &height, &rgb);
}

// Pixels that do not fit leave a 0 by 0 image that still keeps its scale. A non-zero size
// therefore implies a matching buffer, which ToJPEG relies on when it indexes.
PlatformImage::PlatformImage(int width, int height, std::vector<uint8_t> rgba, float scale)
    : m_Scale(scale)
{
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide
        || rgba.size() != size_t(width) * size_t(height) * 4)
        return;
    m_Width = width;
    m_Height = height;
    m_Rgba = std::move(rgba);
}

std::vector<uint8_t> PlatformImage::ToJPEG(float quality) const
{
    std::vector<uint8_t> result;
    if (IsEmpty())
        return result;
    std::vector<uint8_t> rgb(size_t(m_Width) * size_t(m_Height) * 3);
    for (size_t pixel = 0, count = size_t(m_Width) * size_t(m_Height); pixel < count; ++pixel) {
        rgb[pixel * 3] = m_Rgba[pixel * 4];
        rgb[pixel * 3 + 1] = m_Rgba[pixel * 4 + 1];
        rgb[pixel * 3 + 2] = m_Rgba[pixel * 4 + 2];
    }
    const float clamped = quality < 0.0f ? 0.0f : (quality > 1.0f ? 1.0f : quality);
    // Adding 0.5 rounds to the nearest step: 0.876 becomes 88, and 1.5 is first clamped to 1 and
    // becomes 100.
    result = EncodeJpegRgb(rgb.data(), m_Width, m_Height, int(clamped * 100.0f + 0.5f));
    return result;
}

std::shared_ptr<PlatformImage> PlatformImage::FromJPEG(const uint8_t* bytes, size_t size)
{
    // Every JPEG stream starts with FF D8; the size test comes first so that these reads stay
    // within the buffer.
    if (!bytes || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    if (!DecodeJpegRgb(bytes, size, kLargestSide, width, height, rgb))
        return nullptr;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t pixel = 0, count = size_t(width) * size_t(height); pixel < count; ++pixel) {
        rgba[pixel * 4] = rgb[pixel * 3];
        rgba[pixel * 4 + 1] = rgb[pixel * 3 + 1];
        rgba[pixel * 4 + 2] = rgb[pixel * 3 + 2];
        rgba[pixel * 4 + 3] = 255;
    }
    // JPEG data gives no content scale here, so the image gets the default of 1 whatever the scale
    // of the one encoded.
    return std::make_shared<PlatformImage>(width, height, std::move(rgba));
}

} // namespace qf
