/*
 * Turns names or encoded bytes into images and shows them through a sprite. Bytes are told apart
 * by their leading signature, decoded to RGBA, turned upside down for the texture and wrapped in a
 * TextureImage; names are looked up in one pack shared by the process and guarded by a lock. Both
 * paths end in an Image, or in null when anything fails. An ImageView keeps the Image it was given
 * and passes its texture to the sprite, which it adds once as its content node.
 */
#include "viewkit/ImageView.h"

#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/TextureImage.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "qf/PlatformImage.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

namespace qf::ui {

namespace {

// The pack is installed by the host and read by controllers, both on the
// main thread; the lock keeps a late installation safe all the same.
std::mutex s_PackLock;
// Read and replaced under s_PackLock only; readers take their own shared_ptr, so a pack in use
// outlives its replacement.
std::shared_ptr<TexturePack> s_Pack;

// RGBA pixels of a PNG picture, through libpng's simplified reader.
bool DecodePNG(const uint8_t* bytes, size_t size, int& width, int& height, std::vector<uint8_t>& rgba)
{
    // libpng's simplified reader wants the struct zeroed and its version filled in before the
    // first call.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return false;
    // At this point only the header has been read. Checking the sides before the resize below
    // bounds the pixel buffer at 4096 x 4096 x 4 bytes, which is 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > Image::kLargestSide ||
        image.height > Image::kLargestSide) {
        // A read that was begun and is then given up must release libpng's own state, or it leaks.
        png_image_free(&image);
        return false;
    }
    // The format has to be set between the two read calls: PNG_IMAGE_SIZE is computed from it, and
    // libpng converts grey, palette or 16-bit pictures to it.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, from the top down, which is the layout the
    // row swap in imageWithData counts on.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace

std::shared_ptr<Image> Image::imageWithData(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    static const uint8_t kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature alone decides the path: bytes that carry it and then fail to decode are
    // refused, not tried as JPEG.
    if (size >= sizeof(kPNGSignature) && std::memcmp(bytes, kPNGSignature, sizeof(kPNGSignature)) == 0) {
        if (!DecodePNG(bytes, size, width, height, rgba))
            return nullptr;
    } else {
        // The header's size is checked before any pixel is decoded.
        std::vector<uint8_t> rgb;
        // The length test comes first so that two bytes exist to be read; FF D8 is the marker that
        // starts a JPEG.
        if (size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8 ||
            !DecodeJpegRgb(bytes, size, kLargestSide, width, height, rgb))
            return nullptr;
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (width <= 0 || height <= 0 || rgb.size() < pixels * 3)
            return nullptr;
        // JPEG has no alpha, so each pixel grows from three bytes to four and is made opaque.
        // Pixel 1, for instance, moves from bytes 3-5 to bytes 4-6, and byte 7 becomes 255.
        rgba.resize(pixels * 4);
        for (size_t pixel = 0; pixel < pixels; ++pixel) {
            rgba[pixel * 4] = rgb[pixel * 3];
            rgba[pixel * 4 + 1] = rgb[pixel * 3 + 1];
            rgba[pixel * 4 + 2] = rgb[pixel * 3 + 2];
            rgba[pixel * 4 + 3] = 255;
        }
    }
    // Holds for both decoders: the swap below needs a height of at least 1, since it subtracts one
    // from an unsigned value, and a buffer that covers all rows.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    // Textures keep their rows from the bottom up (v runs upward), pictures
    // from the top down.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Swaps rows pairwise from the outside in. With a height of 3, rows 0 and 2 change places and
    // row 1 stays; with a height of 1 the loop does not run.
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                         rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                         rgba.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    // The image copies the pixels in.
    midp::ReferenceCountedPointer<::m3g::Image2D> picture =
        new ::m3g::Image2D(::m3g::Image2D::RGBA | ::m3g::Image2D::FLAG_BASE_LEVEL_ONLY, width, height);
    picture->Commit(rgba.data(), false);
    midp::ReferenceCountedPointer<::m3g::Texture2D> texture = new ::m3g::Texture2D(picture.get());
    const BaseRectangle<int> rect{0, 0, width, height};
    return std::make_shared<Image>(std::make_shared<TextureImage>(texture, width, height, rect, rect, false, 1));
}

Image::Image(const std::shared_ptr<TextureImage>& texture) : m_Texture(texture) {}

std::shared_ptr<Image> Image::imageNamed(const CString& name)
{
    std::shared_ptr<TexturePack> pack;
    {
        // The lock covers just the copying of the pointer, so the pack's own lookup runs without
        // it, and the copy keeps the pack alive if another is installed meanwhile.
        std::lock_guard<std::mutex> guard(s_PackLock);
        pack = s_Pack;
    }
    if (!pack)
        return nullptr;
    // Views ask by the picture's file name ("global_bg.png"); a pack built
    // from the pictures names each without its extension.
    const std::string asked(name.c_str());
    // The last dot counts, so "a.b.png" is cut to "a.b". The ending is compared exactly, so ".PNG"
    // is not taken for a picture's.
    const size_t dot = asked.rfind('.');
    const bool picture = dot != std::string::npos && (asked.compare(dot, std::string::npos, ".png") == 0 ||
                                                      asked.compare(dot, std::string::npos, ".jpg") == 0);
    // A miss on the full file name is expected when the pack names its pictures without
    // extensions, so that first ask is quiet. Any other name gets no second try and asks with
    // warnings on.
    auto texture = pack->GetImage(name, picture ? TexturePack::kImageWarningsQuiet : TexturePack::kImageWarningsOn);
    if (!texture && picture)
        texture = pack->GetImage(CString(asked.substr(0, dot).c_str()));
    return texture ? std::make_shared<Image>(texture) : nullptr;
}

void Image::setImagePack(const std::shared_ptr<TexturePack>& pack)
{
    std::lock_guard<std::mutex> guard(s_PackLock);
    s_Pack = pack;
}

std::shared_ptr<TexturePack> Image::imagePack()
{
    std::lock_guard<std::mutex> guard(s_PackLock);
    return s_Pack;
}

Size Image::size() const
{
    if (!m_Texture)
        return Size{};
    return Size{static_cast<float>(m_Texture->GetWidth()), static_cast<float>(m_Texture->GetHeight())};
}

// The other constructors delegate to this one, so the sprite exists before setImage or setFrame
// runs.
ImageView::ImageView() : m_Sprite(std::make_shared<scene2d_new::Sprite>())
{
    addContentNode(m_Sprite);
}

ImageView::ImageView(const std::shared_ptr<Image>& image) : ImageView()
{
    setImage(image);
    sizeToFit();
}

ImageView::ImageView(const Rect& frame) : ImageView()
{
    setFrame(frame);
}

ImageView::~ImageView() = default;

void ImageView::setImage(const std::shared_ptr<Image>& image)
{
    // The guard spans both assignments, so the image kept here and the texture on the sprite
    // change together.
    auto guard = lockForChange();
    m_Image = image;
    m_Sprite->SetImage(image ? image->texture() : nullptr);
}

void ImageView::sizeToFit()
{
    // Without an image the size becomes zero and the origin stays.
    setFrame(Rect{frame().origin, m_Image ? m_Image->size() : Size{}});
}

} // namespace qf::ui
