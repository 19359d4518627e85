// The game layer host's registration.
#include "game/AppEngine.h"

#include <atomic>

namespace qf::app {

namespace {
std::atomic<AppEngine*> s_AppEngineInstance { nullptr };
} // namespace

AppEngine::AppEngine()
{
    s_AppEngineInstance.store(this);
}

AppEngine::~AppEngine()
{
    AppEngine* self = this;
    s_AppEngineInstance.compare_exchange_strong(self, nullptr);
}

AppEngine* AppEngine::GetCanvas()
{
    return s_AppEngineInstance.load();
}

} // namespace qf::app
