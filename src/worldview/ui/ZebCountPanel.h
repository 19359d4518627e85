// ZebCountPanel: the HUD counter of the Zebs in the town, read from the save game; a tap shows
// the Zeb-count dialog.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebCountPanel : public AnimatingNumberPanel {
public:
    explicit ZebCountPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebCountPanel() override;

    // The save game's value; 0 without a save.
    int GetValue() const override;
    // The button's own click handling, then the dialog and its sound.
    void OnClick() override;
};

} // namespace qf::app
