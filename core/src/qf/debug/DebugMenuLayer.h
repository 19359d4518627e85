// The developer menu's layer, pushed by the application as the top overlay.
// It starts hidden, registers itself with the menu and shows no entries.
#pragma once

#include "qf/scene2dnew/Scene2DLayer.h"

namespace qf::debug {

class DebugMenuLayer : public scene2d_new::Scene2DLayer {
public:
    DebugMenuLayer();
    // Forgets the registration when it still names this layer.
    ~DebugMenuLayer() override;
};

} // namespace qf::debug
