// NeighbourPanel: the HUD's counter of the player's friends; tapping it
// opens the neighbours summary.
#pragma once

#include "worldview/ui/AnimatingNumberPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class NeighbourPanel : public AnimatingNumberPanel {
public:
    explicit NeighbourPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~NeighbourPanel() override;

    // The friend count the online layer knows of.
    int GetValue() const override;
    // The button's click, then the neighbours summary queued.
    void OnClick() override;
};

} // namespace qf::app
