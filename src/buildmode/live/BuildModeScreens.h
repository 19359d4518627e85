// The build-mode screen the game layer makes when the scene enters build
// mode: the tablet screen when the device tier uses the tablet zoom levels,
// else the phone screen. Start-up installs the choice as the game layer's
// factory, so that the game layer, which sits below build mode, never names
// the screens.
#pragma once

#include <functional>
#include <memory>

namespace qf::app {

class BuildModeLayer;

// The one-panel screen of a tablet, over the scene's build mode.
std::shared_ptr<BuildModeLayer> CreateTabletBuildModeScreen();
// The sliding-panel screen of a phone, over the scene's build mode.
std::shared_ptr<BuildModeLayer> CreatePhoneBuildModeScreen();

// The game layer's factory from now on: the tablet screen while
// `usesTabletZoomLevels` answers true, else the phone screen. An empty
// function counts as a phone.
void InstallBuildModeScreens(std::function<bool()> usesTabletZoomLevels);

} // namespace qf::app
