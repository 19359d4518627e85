// The thumbnail's picture and its fitting.
#include "toolkit/Thumbnail.h"

#include "toolkit/ImageFitting.h"
#include "game/TextureUtil.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

Thumbnail::Thumbnail(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
    const Platform* platform = Platform::GetPlatform();
    // Without a platform the picture is fitted, as on a phone.
    if (platform == nullptr || !platform->IsTargetDeviceiPad())
        m_Flags |= ScaleToFit;
}

Thumbnail::~Thumbnail() = default;

void Thumbnail::AppendChild(const NodePtr& child)
{
    // A later IMAGE child replaces the icon. One that is not a Sprite leaves it null, and the
    // setters then do nothing.
    if (child && Symbol(child->GetIdentifier()) == Symbol(IMAGE))
        m_Icon = std::dynamic_pointer_cast<scene2d_new::Sprite>(child);
    LayoutWidget::AppendChild(child);
}

bool Thumbnail::OnEvent(const Event& event)
{
    if (m_Icon && event.m_Type == EventTexturePackChangedLayout)
        return false;
    return LayoutWidget::OnEvent(event);
}

std::shared_ptr<TextureImage> Thumbnail::FindTextureImage(const CString& name)
{
    if (name.empty())
        return {};
    // The packs are asked first, so a picture in one of them hides a loose file of the same name.
    if (auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        if (std::shared_ptr<TextureImage> image = cache->FindTextureImage(name))
            return image;
    }
    return TextureUtil::LoadLooseTexture(Path::Join(CString("/published/textures"), name));
}

bool Thumbnail::CanLoadImage(const CString& name)
{
    // This runs the whole search, loading a loose file if it comes to that, and keeps only the yes
    // or no.
    return FindTextureImage(name) != nullptr;
}

void Thumbnail::SetIcon(const std::shared_ptr<TextureImage>& image)
{
    if (!m_Icon)
        return;
    // Set with every picture, so a blending given through SetIconBlending lasts until the next
    // SetIcon.
    m_Icon->SetBlending(kIconBlending);
    m_Icon->SetImage(image);
    if (image)
        m_Icon->SetBoxSize(static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight()), true);
    m_Icon->SetVisible(image != nullptr);
}

void Thumbnail::SetIcon(const CString& name)
{
    SetIcon(FindTextureImage(name));
}

void Thumbnail::SetIconBlending(int blending)
{
    if (m_Icon)
        m_Icon->SetBlending(blending);
}

void Thumbnail::OnEvaluateLayout()
{
    // The base layout goes first, so the bounds set below have the last word.
    LayoutWidget::OnEvaluateLayout();
    if (!m_Icon || !m_Icon->GetImage())
        return;
    const TextureImage& image = *m_Icon->GetImage();
    // Without ScaleToFit a picture may reach past the box: one 200 wide in a box of 100 starts 50
    // to its left.
    m_Icon->SetBounds(ImageFitting::Fit(GetBounds(), image.GetWidth(), image.GetHeight(), (m_Flags & ScaleToFit) != 0));
}

} // namespace qf::app
