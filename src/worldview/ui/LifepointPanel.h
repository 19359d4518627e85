// LifepointPanel: a HUD counter panel, from the world view and its HUD. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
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
};

} // namespace qf::app
