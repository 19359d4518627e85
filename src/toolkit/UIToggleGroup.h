// The game's widget class for a group of switches of which one is on: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class UIToggleGroup : public LayoutWidget {
public:
    explicit UIToggleGroup(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIToggleGroup() override;
};

} // namespace qf::app
