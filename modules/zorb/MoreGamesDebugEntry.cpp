// The entry may be chosen before the SDK has been told where the more-games
// service is (the direction's answer): the panel then opens once it has.
#include "zorb/MoreGamesDebugEntry.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/ServerAddresses.h"

#include "qf/MainThreadQueue.h"
#include "qf/debug/DebugMenu.h"

#include <functional>
#include <memory>

namespace qf::zorb {

namespace {

constexpr double kWaitStepSeconds = 0.25;
// The direction answers within a minute or not at all.
constexpr int kWaitSteps = 240;

bool MoreGamesServiceKnown()
{
    const std::string defaultBase = ::zorb::GetDefaultServerAddress(
        ::zorb::GetServerEnvironmentName(), ::zorb::GetServiceName(::zorb::ZorbService::Pvq));
    return ::zorb::GetMoreGamesServerAddress() != defaultBase;
}

void OpenWhenKnown(int stepsLeft)
{
    if (MoreGamesServiceKnown()) {
        // Opened as the SDK's own screens open it, from a context of its own.
        ::zorb::ShowMoreGames("debug");
        return;
    }
    if (stepsLeft <= 0) {
        ::zorb::PRINT_LOG("PVQ: the more-games service was never named; the panel is not opened");
        return;
    }
    MainThreadQueue::Get().AddTimer(kWaitStepSeconds, false, [stepsLeft] { OpenWhenKnown(stepsLeft - 1); });
}

} // namespace

void AddMoreGamesDebugEntry()
{
    debug::DebugMenu::Add(kMoreGamesDebugPath, std::function<void()>([] {
        MainThreadQueue::Get().Run([] { OpenWhenKnown(kWaitSteps); }, false);
    }));
}

void RemoveMoreGamesDebugEntry()
{
    debug::DebugMenu::Remove(kMoreGamesDebugPath);
}

} // namespace qf::zorb
