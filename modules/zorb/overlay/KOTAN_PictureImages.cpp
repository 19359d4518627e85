/*
 * Turns the cache's packed RGB pictures into images for the views by widening them to RGBA and
 * wrapping the pixels in a texture; the default avatar comes by name from the image pack instead.
 */
#include "zorb/overlay/KOTAN_PictureImages.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/scene2dnew/TextureImage.h"
#include "viewkit/ImageView.h"

#include <cstring>
#include <vector>

namespace zorb {

std::shared_ptr<qf::ui::Image> KOTAN_ImageOfPicture(const PictureRef& picture)
{
    if (!picture)
        return nullptr;
    const int width = picture->m_Width;
    const int height = picture->m_Height;
    // Negative sizes count as zero before the cast to size_t, which would otherwise make them
    // huge. A 2 by 2 picture gives 4 pixels and must bring exactly 12 bytes, so the copy below
    // stays inside both buffers.
    const size_t count = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    if (count == 0 || picture->m_Rgb.size() != count * 3)
        return nullptr;
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[i * 4], &picture->m_Rgb[i * 3], 3);
        // The source has no alpha, so each pixel is made opaque.
        rgba[i * 4 + 3] = 255;
    }
    // The image copies the pixels in.
    midp::ReferenceCountedPointer<::m3g::Image2D> image =
        new ::m3g::Image2D(::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, width, height);
    image->Commit(rgba.data(), false);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture = new ::m3g::Texture2D(image.get());
    const qf::BaseRectangle<int> rect{0, 0, width, height};
    return std::make_shared<qf::ui::Image>(
        std::make_shared<qf::TextureImage>(texture, width, height, rect, rect, false, 1));
}

std::shared_ptr<qf::ui::Image> KOTAN_DefaultAvatar()
{
    return qf::ui::Image::imageNamed(kKOTANDefaultAvatarImage);
}

} // namespace zorb
