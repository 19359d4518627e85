// The appearance shop's data as the character-creation and salon screens
// read it: so far only the camera transitions of the shop, of which there
// are none yet; the salon and edit-Zeb screens' work fills in the shops.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class ICameraTransitionController;

class EditZebLayerData {
public:
    explicit EditZebLayerData(const Symbol& shop) : m_Shop(shop) {}

    // Gives `controller` the shop's camera transitions.
    void LoadCameraTransitions(ICameraTransitionController& controller) const;

    const Symbol& GetShop() const { return m_Shop; }

private:
    Symbol m_Shop;
};

} // namespace qf::app
