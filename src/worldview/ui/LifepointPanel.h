// LifepointPanel: the HUD counter of the player's lifestyle points, read from the save game; a
// tap opens the currency store.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class LifepointPanel : public AnimatingNumberPanel {
public:
    explicit LifepointPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LifepointPanel() override;

    // The save game's value; 0 without a save.
    int GetValue() const override;
};

} // namespace qf::app
