// The base of the layers that show a 2D scene of interface elements. No
// scene is kept yet, so such a layer draws nothing of its own.
#pragma once

#include "qf/layer/Layer.h"

namespace qf::scene2d_new {

class Scene2DLayer : public Layer {
public:
    explicit Scene2DLayer(const char* name);
    ~Scene2DLayer() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
};

} // namespace qf::scene2d_new
