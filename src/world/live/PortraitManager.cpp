// The process's portrait manager.
#include "world/live/PortraitManager.h"

namespace qf::app {

namespace {
PortraitManager* s_InstalledPortraits = nullptr;
}

PortraitManager* PortraitManager::GetInstance()
{
    struct GamePortraitManager final : PortraitManager {};
    static GamePortraitManager s_GamePortraits;
    return s_InstalledPortraits ? s_InstalledPortraits : &s_GamePortraits;
}

void PortraitManager::Install(PortraitManager* manager)
{
    s_InstalledPortraits = manager;
}

void* PortraitManager::GetPortrait(const Symbol& zebId, const Symbol& portraitType)
{
    (void)zebId;
    (void)portraitType;
    return nullptr;
}

} // namespace qf::app
