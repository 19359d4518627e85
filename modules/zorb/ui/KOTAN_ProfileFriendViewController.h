// The overlay's friend profile screen (screen 4): its shell, with its layout and title, until the friend profile screen fills it.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

#include "zorb/core/SocialUser.h"

#include <optional>

namespace zorb {

class KOTAN_ProfileFriendViewController : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_ProfileViewController"; }
    void loadView() override;
    std::string getNavTitle() override;
    // The friend profile screen shows this user.
    void setMCurrentUser(const SocialUser& user) { mCurrentUser = user; }
    const std::optional<SocialUser>& mCurrentUserValue() const { return mCurrentUser; }

private:
    std::optional<SocialUser> mCurrentUser;
};

} // namespace zorb
