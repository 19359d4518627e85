#include "viewkit/ImageView.h"

#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/scene2dnew/TextureImage.h"

#include <mutex>

namespace qf::ui {

namespace {

// The pack is installed by the host and read by controllers, both on the
// main thread; the lock keeps a late installation safe all the same.
std::mutex s_PackLock;
std::shared_ptr<TexturePack> s_Pack;

} // namespace

Image::Image(const std::shared_ptr<TextureImage>& texture) : m_Texture(texture) {}

std::shared_ptr<Image> Image::imageNamed(const CString& name)
{
    std::shared_ptr<TexturePack> pack;
    {
        std::lock_guard<std::mutex> guard(s_PackLock);
        pack = s_Pack;
    }
    if (!pack)
        return nullptr;
    auto texture = pack->GetImage(name);
    return texture ? std::make_shared<Image>(texture) : nullptr;
}

void Image::setImagePack(const std::shared_ptr<TexturePack>& pack)
{
    std::lock_guard<std::mutex> guard(s_PackLock);
    s_Pack = pack;
}

Size Image::size() const
{
    if (!m_Texture)
        return Size{};
    return Size{static_cast<float>(m_Texture->GetWidth()), static_cast<float>(m_Texture->GetHeight())};
}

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
    auto guard = lockForChange();
    m_Image = image;
    m_Sprite->SetImage(image ? image->texture() : nullptr);
}

void ImageView::sizeToFit()
{
    setFrame(Rect{frame().origin, m_Image ? m_Image->size() : Size{}});
}

} // namespace qf::ui
