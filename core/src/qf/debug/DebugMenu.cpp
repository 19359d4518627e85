// The developer menu's registration points and its layer.
#include "qf/debug/DebugMenu.h"

#include <atomic>
#include <mutex>

namespace qf {
namespace debug {

namespace {

std::atomic<DebugMenuLayer*> s_Layer{nullptr};
// Set on the run-loop thread at start-up; read by whoever asks.
std::mutex s_RegionMutex;
DebugMenu::Region s_ActivationRegion;

} // namespace

void DebugMenu::Add(const char*, void (*)(void*), void*) {}

void DebugMenu::Add(const char*, int*, int, int) {}

void DebugMenu::Add(const char*, void (*)()) {}

void DebugMenu::Add(const char*, bool*) {}

void DebugMenu::Add(const char*, float*, float, float) {}

void DebugMenu::Add(const char*, std::function<bool()>, std::function<void(bool)>) {}

void DebugMenu::Add(const char*, std::unique_ptr<Action>) {}

void DebugMenu::Remove(const char*) {}

void DebugMenu::SetActivationRegion(const Region& region)
{
    std::lock_guard<std::mutex> hold(s_RegionMutex);
    s_ActivationRegion = region;
}

DebugMenu::Region DebugMenu::GetActivationRegion()
{
    std::lock_guard<std::mutex> hold(s_RegionMutex);
    return s_ActivationRegion;
}

void DebugMenu::Load(const char*) {}

void DebugMenu::SaveAllAutosaveItems() {}

void DebugMenu::SetDebugMenuLayer(DebugMenuLayer* layer)
{
    s_Layer.store(layer);
}

DebugMenuLayer* DebugMenu::GetDebugMenuLayer()
{
    return s_Layer.load();
}

void DebugMenu::ReleaseDebugMenuLayer()
{
    s_Layer.store(nullptr);
}

} // namespace debug
} // namespace qf
