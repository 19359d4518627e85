// The game's widget class for a panel that opens and closes: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class ExpandablePanel : public LayoutWidget {
public:
    explicit ExpandablePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ExpandablePanel() override;
};

} // namespace qf::app
