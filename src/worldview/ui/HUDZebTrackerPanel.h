// HUDZebTrackerPanel: an info-panel page, from the world view and its HUD. So
// far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "worldview/ui/InfoPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class HUDZebTrackerPanel : public InfoPanel {
public:
    explicit HUDZebTrackerPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDZebTrackerPanel() override;

    // The tracker's tutorial dialog, while the goal keeper holds the
    // whistle tutorial goal; whether it was shown.
    static bool DoShowTutorialCheck();
};

} // namespace qf::app
