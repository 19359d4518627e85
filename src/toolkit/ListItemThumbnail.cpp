// A list item's own picture and its fitting.
#include "toolkit/ListItemThumbnail.h"

#include "toolkit/ImageFitting.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIListItem.h"
#include "qf/Platform.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"

namespace qf::app {

ListItemThumbnail::ListItemThumbnail()
{
    const Platform* platform = Platform::GetPlatform();
    // A missing platform object counts as a device that is not an iPad, so the flag is set then
    // too.
    if (platform == nullptr || !platform->IsTargetDeviceiPad())
        m_Flags |= Thumbnail::ScaleToFit;
}

// Only changes the flag; the sprite's box follows at the next UpdateIconPosition, which reads it.
void ListItemThumbnail::ScaleThumbnailToFit(bool scale)
{
    if (scale)
        m_Flags |= Thumbnail::ScaleToFit;
    else
        m_Flags &= ~static_cast<uint32_t>(Thumbnail::ScaleToFit);
}

void ListItemThumbnail::SetIcon(UIListItem* item, const std::shared_ptr<TextureImage>& image,
                                const std::shared_ptr<scene2d_new::Node>& frame)
{
    if (item == nullptr)
        return;
    // Later calls keep the sprite where it is and ignore the frame argument; only the picture
    // changes.
    if (!m_Icon) {
        m_Icon = std::make_shared<scene2d_new::Sprite>();
        m_Icon->SetBlending(Thumbnail::kIconBlending);
        // The frame passed in serves for placement alone and is not stored: fitting uses m_Frame,
        // which SetFrame sets.
        const std::shared_ptr<scene2d_new::Node>& below = frame ? frame : m_Frame;
        // Below the frame, so the frame draws over the picture; a frame that
        // is not the item's own child takes no picture.
        if (below && below->GetParent() == item)
            item->InsertChildBefore(below, m_Icon);
    }
    m_Icon->SetImage(image);
    // Without a picture the box keeps its last size, as the sprite is hidden below.
    if (image)
        m_Icon->SetBoxSize(static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight()), true);
    m_Icon->SetVisible(image != nullptr);
}

// Call it again after each SetIcon with a picture, since that sets the box size back to the
// picture's own.
void ListItemThumbnail::UpdateIconPosition()
{
    if (!m_Frame || !m_Icon || !m_Icon->GetImage())
        return;
    const TextureImage& image = *m_Icon->GetImage();
    const BaseRectangle<int> box =
        ImageFitting::Fit(m_Frame->GetBounds(), image.GetWidth(), image.GetHeight(), (m_Flags & Thumbnail::ScaleToFit) != 0);
    m_Icon->SetBox(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                   static_cast<float>(box.height), true);
}

} // namespace qf::app
