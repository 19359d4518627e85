// The registration of the game's application.
#include "game/IGameApplication.h"

#include <atomic>

namespace qf::app {

namespace {
// Holds the registered application in an atomic pointer and supplies the empty defaults of the
// getters that return references.
std::atomic<IGameApplication*> s_GameApplication { nullptr };
} // namespace

const std::shared_ptr<NotificationDirector>& IGameApplication::GetNotificationDirector() const
{
    // The getter returns a reference, so the empty pointer must outlive the call; a static one
    // does.
    static const std::shared_ptr<NotificationDirector> s_NoDirector;
    return s_NoDirector;
}

const std::shared_ptr<FadeLayer>& IGameApplication::GetFadeLayer() const
{
    static const std::shared_ptr<FadeLayer> s_NoFadeLayer;
    return s_NoFadeLayer;
}

const std::shared_ptr<NotificationLayer>& IGameApplication::GetNotificationLayer() const
{
    static const std::shared_ptr<NotificationLayer> s_NoNotificationLayer;
    return s_NoNotificationLayer;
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
    // On a mismatch the exchange writes the registered pointer into the local parameter only, and
    // the registration stays.
    s_GameApplication.compare_exchange_strong(application, nullptr);
}

} // namespace qf::app
