// NeighbourPanel: a HUD counter panel, from the social networks and sharing.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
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
};

} // namespace qf::app
