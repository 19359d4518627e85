// The account menu's hold on the notification queue.
#include "network/ui/AccountManagerLayer.h"

#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Event.h"

namespace qf::app {

namespace {

void SetMinimumNotificationPriority(NotificationPriority priority)
{
    IGameApplication* application = GetApplication();
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->SetMinimumPriority(priority);
}

} // namespace

AccountManagerLayer::AccountManagerLayer() : Layer("AccountManagerLayer") {}

bool AccountManagerLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert)
        SetMinimumNotificationPriority(NOTIFICATION_PRIORITY_TOP);
    else if (event.m_Type == EventLayerRemove)
        SetMinimumNotificationPriority(NOTIFICATION_PRIORITY_LOW);
    return false;
}

void AccountManagerLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

void AccountManagerLayer::ShowAccountManager(const UIButton* /*button*/, uint32_t /*pointer*/)
{
    if (GameLayer* game = GameLayer::GetInstance())
        game->AddMenuLayer(std::make_shared<AccountManagerLayer>());
}

} // namespace qf::app
