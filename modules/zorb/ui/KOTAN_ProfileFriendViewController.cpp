#include "zorb/ui/KOTAN_ProfileFriendViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_ProfileFriendViewController::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

std::string KOTAN_ProfileFriendViewController::getNavTitle()
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(100);
}

} // namespace zorb
