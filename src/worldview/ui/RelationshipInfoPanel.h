// RelationshipInfoPanel: an info-panel page, from the world view and its HUD.
// So far only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "worldview/ui/InfoPanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RelationshipInfoPanel : public InfoPanel {
public:
    explicit RelationshipInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipInfoPanel() override;
};

} // namespace qf::app
