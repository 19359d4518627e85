// The pet shop screen with its 3D models, pushed over the game as a menu layer.
// So far an empty screen; the shops fill it in.
#pragma once

#include "toolkit/LayoutLayer.h"

namespace qf::app {

class PetShopLayer : public LayoutLayer {
public:
    PetShopLayer();
    ~PetShopLayer() override;
};

} // namespace qf::app
