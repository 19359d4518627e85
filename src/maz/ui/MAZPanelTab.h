// MAZPanelTab: a list entry, from character creation. So far only what layouts
// need of it: it is made from its layout entity; its subsystem fills it in.
#pragma once

#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZPanelTab : public UIListItem {
public:
    explicit MAZPanelTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZPanelTab() override;
};

} // namespace qf::app
