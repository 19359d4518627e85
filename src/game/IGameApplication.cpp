// The registration of the game's application.
#include "game/IGameApplication.h"

#include <atomic>

namespace qf::app {

namespace {
std::atomic<IGameApplication*> s_GameApplication { nullptr };
} // namespace

const std::shared_ptr<NotificationDirector>& IGameApplication::GetNotificationDirector() const
{
    static const std::shared_ptr<NotificationDirector> s_NoDirector;
    return s_NoDirector;
}

IGameApplication* GetApplication()
{
    return s_GameApplication.load();
}

void RegisterApplication(IGameApplication* application)
{
    s_GameApplication.store(application);
}

void DeregisterApplication(IGameApplication* application)
{
    s_GameApplication.compare_exchange_strong(application, nullptr);
}

} // namespace qf::app
