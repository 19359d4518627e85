#include "zorb/ui/KOTAN_FriendsViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_FriendsViewController::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

std::string KOTAN_FriendsViewController::getNavTitle()
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(100);
}

} // namespace zorb
