// The shop browse screen until it is written: an empty layer whose type the
// game layer host tests, as no save may run while it is the active menu.
#pragma once

#include "qf/layer/Layer.h"

namespace qf::app {

class ShopBrowseLayer : public Layer {
public:
    ShopBrowseLayer();

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
};

} // namespace qf::app
