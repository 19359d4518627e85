// TownValuePanel: the HUD counter of the town value, read from the save game; a tap shows
// the next town-value reward.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TownValuePanel : public AnimatingNumberPanel {
public:
    explicit TownValuePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownValuePanel() override;

    // The save game's value; 0 without a save.
    int GetValue() const override;
    // The button's own click handling, then the dialog and its sound.
    void OnClick() override;
};

} // namespace qf::app
