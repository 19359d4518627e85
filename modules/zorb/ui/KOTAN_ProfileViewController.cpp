#include "zorb/ui/KOTAN_ProfileViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_ProfileViewController::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

std::string KOTAN_ProfileViewController::getNavTitle()
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(206);
}

} // namespace zorb
