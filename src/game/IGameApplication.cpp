// The registration of the game's application.
#include "game/IGameApplication.h"

#include <atomic>

namespace qf::app {

namespace {
std::atomic<IGameApplication*> s_GameApplication { nullptr };
} // namespace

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
