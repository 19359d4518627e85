// The game's widget class for a switch with an on and an off look: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class UIToggle : public LayoutWidget {
public:
    explicit UIToggle(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIToggle() override;
};

} // namespace qf::app
