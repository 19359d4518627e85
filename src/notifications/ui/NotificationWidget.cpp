// NotificationWidget's construction and its closing mark.
#include "notifications/ui/NotificationWidget.h"

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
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

void NotificationWidget::NotificationDisplaying()
{
    if (m_TransitionState != TRANSITION_STATE_NONE)
        return;
    m_Displayed = true;
    m_TransitionState = TRANSITION_STATE_SHOWN;
}

void NotificationWidget::CloseNotification()
{
    if (m_TransitionState != TRANSITION_STATE_IN && m_TransitionState != TRANSITION_STATE_SHOWN) {
        m_Closing = true;
        return;
    }
    m_Closing = true;
    m_TransitionState = TRANSITION_STATE_OUT;
    OnTransitionOutEnded();
}

void NotificationWidget::OnTransitionOutEnded()
{
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->RemoveNotification(this);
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
