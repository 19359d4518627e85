// A full-screen screen layer that, while shown, swallows the pointer input
// meant for the layers below it (a screen that must not be tapped through
// while it works). It starts hidden; its owner shows and hides it.
#pragma once

#include "toolkit/LayoutLayer.h"

#include <cstdint>

namespace qf::app {

class PointerBlockLayer : public LayoutLayer {
public:
    // Named "PointerBlock", holding the blocking region's layout; hidden.
    PointerBlockLayer();
    ~PointerBlockLayer() override;

    // The region follows the layer, so it always covers the whole of it.
    void SetSize(int32_t width, int32_t height) override;
};

} // namespace qf::app
