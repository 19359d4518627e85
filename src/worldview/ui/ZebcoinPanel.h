// ZebcoinPanel: the HUD counter of the player's Zebcoins, read from the save game; a
// tap opens the currency store.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebcoinPanel : public AnimatingNumberPanel {
public:
    explicit ZebcoinPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ZebcoinPanel() override;

    // The save game's value; 0 without a save.
    int GetValue() const override;
};

} // namespace qf::app
