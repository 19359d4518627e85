// The base of every screen of the social overlay: the hooks the main
// controller calls as it switches screens, pauses and resumes, and the root
// controller (the main controller) through which a screen navigates, opens
// popups and asks for geometry.
#pragma once

#include "viewkit/ViewController.h"

#include <string>

namespace zorb {

class KOTANUIRootControllerDelegate;

class KOTANUIViewController : public qf::ui::ViewController {
public:
    // Each time the screen becomes the current one. Not owned.
    virtual void setRootControllerDelegate(KOTANUIRootControllerDelegate* root) { mRootControllerDelegate = root; }
    KOTANUIRootControllerDelegate* rootControllerDelegate() const { return mRootControllerDelegate; }

    // The navigation bar's title when the overlay reappears on this screen.
    virtual std::string getNavTitle() { return {}; }
    // After the screen's view was placed and told viewWillAppear.
    virtual void openingView() {}
    // The main controller switches away: by default the view leaves the
    // overlay.
    virtual void closingView();
    virtual void pausingView() {}
    virtual void resumingView() {}
    // Avatars were loaded.
    virtual void updateView() {}
    virtual void reloadData() {}
    // The overlay's layout changed with the orientation.
    virtual void orientationChanged() {}
    // False while a popup is up, true once it closed.
    virtual void setButtonInteractionState(bool) {}

protected:
    KOTANUIRootControllerDelegate* mRootControllerDelegate = nullptr;
};

} // namespace zorb
