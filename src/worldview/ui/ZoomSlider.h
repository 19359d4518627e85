// ZoomSlider: a widget, from the world view and its HUD. So far only what
// layouts need of it: it is made from its layout entity; its subsystem fills
// it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZoomSlider : public LayoutWidget {
public:
    explicit ZoomSlider(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZoomSlider() override;
};

} // namespace qf::app
