// Chooses the build-mode screen by the device and installs the choice.
#include "buildmode/live/BuildModeScreens.h"

#include "buildmode/live/BuildModeLayerIPad.h"
#include "buildmode/live/BuildModeLayerIPhone.h"
#include "notifications/ui/GameLayer.h"

#include <utility>

namespace qf::app {

std::shared_ptr<BuildModeLayer> CreateTabletBuildModeScreen()
{
    return std::make_shared<BuildModeLayerIPad>();
}

// ---- phone screen ----
std::shared_ptr<BuildModeLayer> CreatePhoneBuildModeScreen()
{
    return std::make_shared<BuildModeLayerIPhone>();
}
// ---- end phone screen ----

void InstallBuildModeScreens(std::function<bool()> usesTabletZoomLevels)
{
    GameLayer::SetBuildModeLayerFactory([tablet = std::move(usesTabletZoomLevels)]() -> std::shared_ptr<Layer> {
        if (tablet && tablet())
            return CreateTabletBuildModeScreen();
        return CreatePhoneBuildModeScreen();
    });
}

} // namespace qf::app
