// The car yard screen with its 3D models, pushed over the game as a menu layer.
// So far an empty screen; the shops fill it in.
#pragma once

#include "toolkit/LayoutLayer.h"

namespace qf::app {

class CaryardLayer : public LayoutLayer {
public:
    CaryardLayer();
    ~CaryardLayer() override;
};

} // namespace qf::app
