// The process's portrait manager.
#include "world/live/PortraitManager.h"

namespace qf::app {

PortraitManager* PortraitManager::GetInstance()
{
    static PortraitManager s_Instance;
    return &s_Instance;
}

void* PortraitManager::GetPortrait(const Symbol& zebId, const Symbol& portraitType)
{
    m_Requested.emplace_back(zebId, portraitType);
    return nullptr;
}

} // namespace qf::app
