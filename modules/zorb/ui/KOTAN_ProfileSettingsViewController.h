// The overlay's profile settings screen (screen 5): its shell, with its layout and title, until the settings screen fills it.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

#include "zorb/overlay/KOTAN_MyProfile.h"

#include <optional>

namespace zorb {

class KOTAN_ProfileSettingsViewController : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_ProfileSettingsViewController"; }
    void loadView() override;
    std::string getNavTitle() override;
    // The settings screen edits a copy of this profile.
    void setMMyProfile(const KOTAN_MyProfile* profile) { mMyProfile = profile ? std::optional<KOTAN_MyProfile>(*profile) : std::nullopt; }
    const std::optional<KOTAN_MyProfile>& mMyProfileValue() const { return mMyProfile; }

private:
    std::optional<KOTAN_MyProfile> mMyProfile;
};

} // namespace zorb
