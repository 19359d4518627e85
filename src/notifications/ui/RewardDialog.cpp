// The reward dialog's text, picture and self-closing idle clip.
#include "notifications/ui/RewardDialog.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextureImage.h"

#include <algorithm>

namespace qf::app {

// Fills a queued reward notice with a text and a picture, and decides whether the end of its idle
// clip closes it. Setting an image by name looks it up in the layout cache and passes it to the
// other overload, which centres it on the dialog's box of that moment. SetupAnimated only stores
// the mode that SetIdleAnimation reads later, so it has to be called before the dialog is in.
RewardDialog::RewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_REWARD, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
}

RewardDialog::~RewardDialog() = default;

bool RewardDialog::OnEvent(const Event& event)
{
    return NotificationWidget::OnEvent(event);
}

void RewardDialog::SetText(const Symbol& textId)
{
    SetStringID("EVENT_TEXT", textId);
}

void RewardDialog::SetImage(const CString& imageName)
{
    const auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    // Without a cache the empty pointer goes on, and the other overload ignores it.
    SetImage(cache != nullptr ? cache->FindTextureImage(imageName) : std::shared_ptr<TextureImage>());
}

void RewardDialog::SetImage(const std::shared_ptr<TextureImage>& image)
{
    if (!image)
        return;
    // GetCastNode makes the node when the layout has none.
    const std::shared_ptr<scene2d_new::Sprite> icon = GetCastNode<scene2d_new::Sprite>(CString("ICON_REPLACE"));
    if (!icon)
        return;
    icon->SetImage(image);
    // The picture keeps its pixel size, whatever box the layout gave the
    // node, so that it never shows stretched.
    const float left = GetLeft();
    const float top = GetTop();
    const float right = GetRight();
    const float bottom = GetBottom();
    const float width = float(image->GetWidth());
    const float height = float(image->GetHeight());
    // A 40 by 20 picture in a 200 by 100 box at the origin lands at (200 - 40) * 0.5 = 80 and (100
    // - 20) * 0.5 = 40.
    icon->SetBox(std::min(left, right) + ((right - left) - width) * 0.5f,
                 std::min(top, bottom) + ((bottom - top) - height) * 0.5f, width, height, true);
}

void RewardDialog::SetupAnimated()
{
    m_DismissMode = DISMISS_MODE_AFTER_IDLE;
}

void RewardDialog::SetIdleAnimation()
{
    PlayIdleClip(m_DismissMode == DISMISS_MODE_AFTER_IDLE);
}

} // namespace qf::app
