#include "zorb/ui/KOTAN_NewsViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_ScreenLayout.h"

namespace zorb {

void KOTAN_NewsViewController::loadView()
{
    setView(LoadKOTANScreenLayout(getNibName()));
}

std::string KOTAN_NewsViewController::getNavTitle()
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(154);
}

void KOTAN_NewsViewController::leftTabPressed(void*)
{
    mFeedTab = 0;
}

void KOTAN_NewsViewController::rightTabPressed(void*)
{
    mFeedTab = 1;
}

} // namespace zorb
