// The overlay's Friends screen (screen 2): its shell, with its layout and title, until the Friends screen's lists fill it.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

namespace zorb {

class KOTAN_FriendsViewController : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_TabsAndTableViewController"; }
    void loadView() override;
    std::string getNavTitle() override;
    // The Friends screen fills these (its friend list and friend finder).
    void leftTabPressed(void* sender) { (void)sender; }
    void showFriendFinder() {}
    void resetInfoForPrivacy() {}
    void fetchPermissionTemplates() {}
    void hideCellFriendsBlank() {}
    // The friend list tab's button.
    void* mLeftTabBtnView = nullptr;
};

} // namespace zorb
