// The developer menu's way into the more-games panel ("SDK/More games"),
// which nothing in the game opens: registered while the bridge runs, and only
// when the developer switch has the menu on.
#pragma once

namespace qf::zorb {

inline constexpr const char* kMoreGamesDebugPath = "SDK/More games";

void AddMoreGamesDebugEntry();
void RemoveMoreGamesDebugEntry();

} // namespace qf::zorb
