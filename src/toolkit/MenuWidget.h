// The base of the game's full-screen menus: so far only its construction
// from a layout entity, which the layout factory and the menus need.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class MenuWidget : public LayoutWidget {
public:
    explicit MenuWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MenuWidget() override;
};

} // namespace qf::app
