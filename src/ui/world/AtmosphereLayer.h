// A layer that draws, after the world, the models of the placed objects
// whose type asks for the atmosphere layer, through a copy of the world's
// active camera and without clearing anything. The game scene makes it.
#pragma once

#include "qf/layer/Layer.h"

namespace qf::app {

class AtmosphereLayer : public Layer {
public:
    // Named "AtmosphereLayer".
    AtmosphereLayer();
    ~AtmosphereLayer() override;

    // Draws nothing while hidden or without a game scene, its world or the
    // world's camera.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
};

} // namespace qf::app
