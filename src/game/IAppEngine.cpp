// The game layer host's registration.
#include "game/IAppEngine.h"

#include <atomic>

namespace qf::app {

namespace {
// Keeps the most recently constructed host in one atomic pointer, which GetCanvas reads.
std::atomic<IAppEngine*> s_AppEngineInstance { nullptr };
} // namespace

IAppEngine::IAppEngine()
{
    s_AppEngineInstance.store(this);
}

IAppEngine::~IAppEngine()
{
    IAppEngine* self = this;
    // Clears the pointer only if a later host has not replaced this one.
    s_AppEngineInstance.compare_exchange_strong(self, nullptr);
}

IAppEngine* IAppEngine::GetCanvas()
{
    return s_AppEngineInstance.load();
}

} // namespace qf::app
