// Pictures for views: an image is one texture image of a pack, sized in
// points; an image view shows one as a sprite stretched over its box.
#pragma once

#include "viewkit/View.h"

#include "qf/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf {
class TexturePack;
class TextureImage;
}

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::ui {

class Image {
public:
    // The widest and highest picture decoded from bytes: pictures come from
    // servers, and a bigger one would cost its memory before it could be
    // refused.
    static constexpr int kLargestSide = 4096;

    explicit Image(const std::shared_ptr<TextureImage>& texture);

    // The image of that name in the pack installed for the view kit, a
    // picture's file name (".png", ".jpg") also found without its
    // extension; null when none is installed or it has no such image.
    static std::shared_ptr<Image> imageNamed(const CString& name);
    // A PNG or JPEG picture decoded from `bytes`; null for bytes that are
    // neither, are damaged, or hold a picture wider or higher than
    // kLargestSide.
    static std::shared_ptr<Image> imageWithData(const uint8_t* bytes, size_t size);
    // The pack imageNamed reads; null takes it away.
    static void setImagePack(const std::shared_ptr<TexturePack>& pack);
    static std::shared_ptr<TexturePack> imagePack();

    Size size() const;
    const std::shared_ptr<TextureImage>& texture() const { return m_Texture; }

private:
    std::shared_ptr<TextureImage> m_Texture;
};

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const std::shared_ptr<Image>& image);
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    // Null shows nothing.
    void setImage(const std::shared_ptr<Image>& image);
    const std::shared_ptr<Image>& image() const { return m_Image; }
    // Keeps the origin, takes the image's size.
    void sizeToFit();

    const std::shared_ptr<scene2d_new::Sprite>& spriteNode() const { return m_Sprite; }

private:
    std::shared_ptr<Image> m_Image;
    std::shared_ptr<scene2d_new::Sprite> m_Sprite;
};

} // namespace qf::ui
