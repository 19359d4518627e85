// ManagementMenu: an expandable panel, from the world view and its HUD. So far
// only what layouts need of it: it is made from its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/ExpandablePanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ManagementMenu : public ExpandablePanel {
public:
    explicit ManagementMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ManagementMenu() override;
};

} // namespace qf::app
