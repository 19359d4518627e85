// The overlay's own profile screen (screen 3): its shell, with its layout and title, until the profile screen fills it.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"

namespace zorb {

class KOTAN_ProfileViewController : public KOTANUIViewController {
public:
    static const char* getNibName() { return "KOTAN_ProfileViewController"; }
    void loadView() override;
    std::string getNavTitle() override;

};

} // namespace zorb
