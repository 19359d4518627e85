// MagnifyWidget: the HUD's magnify control, from the world view. So far it is
// made from its layout entity and zooms in on the player's Zeb through the
// game scene; its subsystem fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MagnifyWidget : public LayoutWidget {
public:
    explicit MagnifyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MagnifyWidget() override;

    // Zooms the camera in on the player's Zeb (through the current game
    // scene; nothing without one).
    void ZoomIn();
};

} // namespace qf::app
