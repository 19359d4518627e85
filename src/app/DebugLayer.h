// The developer overlay the game layer host pushes. In this build it shows
// nothing and lets every event and update pass to the layers below.
#pragma once

#include "qf/layer/Layer.h"

namespace qf::app {

class DebugLayer : public Layer {
public:
    DebugLayer() : Layer("DebugLayer") {}

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) override {}
};

} // namespace qf::app
