// The game's widget class for a widget that shows an icon: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class IconWidget : public LayoutWidget {
public:
    explicit IconWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~IconWidget() override;
};

} // namespace qf::app
