// The game's widget class for the animated sign that something is loading: so far only its
// construction from a layout entity, which the layout factory needs.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::app {

class AnimatedLoadingWidget : public LayoutWidget {
public:
    explicit AnimatedLoadingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AnimatedLoadingWidget() override;
};

} // namespace qf::app
