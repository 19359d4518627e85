// Any bytes as a downloaded picture: a decoded picture of the size it
// claims, or none, never a crash or an unbounded allocation; what decodes
// encodes again as the cache's JPEG file.
#include "zorb/core/PictureImageCache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zorb::PictureRef image = zorb::DecodePicture(data, size);
    if (!image)
        return 0;
    if (image->m_Width <= 0 || image->m_Height <= 0 || image->m_Width > 4096 || image->m_Height > 4096 ||
        image->m_Rgb.size() != size_t(image->m_Width) * size_t(image->m_Height) * 3)
        __builtin_trap();
    if (image->m_Width * image->m_Height <= 256 * 256 && zorb::EncodeJpeg(*image, 80).empty())
        __builtin_trap();
    return 0;
}
