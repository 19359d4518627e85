#include "zorb/MoreGamesDebugEntry.h"

#include "zorb/core/PushTemplateEntries.h"

#include "qf/debug/DebugMenu.h"

#include <functional>

namespace qf::zorb {

void AddMoreGamesDebugEntry()
{
    // Opened as the SDK's own screens open it, from a context of its own.
    debug::DebugMenu::Add(kMoreGamesDebugPath, std::function<void()>([] { ::zorb::ShowMoreGames("debug"); }));
}

void RemoveMoreGamesDebugEntry()
{
    debug::DebugMenu::Remove(kMoreGamesDebugPath);
}

} // namespace qf::zorb
