#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_ProfileSettingsViewController::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

std::string KOTAN_ProfileSettingsViewController::getNavTitle()
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(206);
}

} // namespace zorb
