// The game's widget class for a widget that plays one clip of its layout: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class LayoutWidgetSingleAnimation : public LayoutWidget {
public:
    explicit LayoutWidgetSingleAnimation(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LayoutWidgetSingleAnimation() override;
};

} // namespace qf::app
