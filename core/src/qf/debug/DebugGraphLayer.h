// The layer of the developer graphs, pushed by the application as an overlay
// below the developer menu. It is visible and draws nothing.
#pragma once

#include "qf/scene2dnew/Scene2DLayer.h"

namespace qf::debug {

class DebugGraphLayer : public scene2d_new::Scene2DLayer {
public:
    DebugGraphLayer();
    ~DebugGraphLayer() override;
};

} // namespace qf::debug
