// NotificationWidget's construction and its closing mark.
#include "notifications/ui/NotificationWidget.h"

#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"

namespace qf::app {

NotificationWidget::NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

NotificationWidget::NotificationWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity,
                                       NotificationType type, NotificationPriority priority, uint16_t flags)
    : LayoutWidget(entity)
    , m_Type(type)
    , m_Priority(priority)
    , m_Flags(flags)
{
}

NotificationWidget::~NotificationWidget() = default;

void NotificationWidget::CloseNotification()
{
    m_Closing = true;
}

void NotificationWidget::OnNotificationRemoved()
{
    std::function<void()> action = std::move(m_OnRemoved);
    m_OnRemoved = nullptr;
    if (action)
        action();
}

void NotificationWidget::AddTexturePack(const CString& pack)
{
    if (pack.empty())
        return;
    auto reference = std::make_unique<TexturePackCacheReference>();
    reference->SetPackID(pack);
    m_TexturePacks.push_back(std::move(reference));
}

void NotificationWidget::RefreshTexturePacks()
{
    std::vector<std::shared_ptr<TexturePack>> packs;
    if (const auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache()) {
        for (const auto& entry : cache->GetTexturePacks())
            packs.push_back(entry.second);
    }
    OnEvent(scene2d_new::layouts::TexturePackChangedLayoutEvent(std::move(packs), true));
}

} // namespace qf::app
