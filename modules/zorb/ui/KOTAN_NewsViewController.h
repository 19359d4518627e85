// The overlay's News screen (screen 1): its shell, with its layout and title, until the News screen's lists fill it.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

namespace zorb {

class KOTAN_NewsViewController : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_TabsAndTableViewController"; }
    void loadView() override;
    std::string getNavTitle() override;
    // The News screen fills these (its updates and invites tabs).
    void leftTabPressed(void* sender);
    void rightTabPressed(void* sender);
    void checkResetInvitesBadgeCount() {}
    // The invites tab's counter (the corner logo's badge clean-up sets it).
    void setRightTabNumber(int number) { mRightTabNumber = number; }
    int mRightTabNumber = 0;
    // 0 the updates tab, 1 the invites tab.
    int mFeedTab = 0;
};

} // namespace zorb
